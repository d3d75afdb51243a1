## [R, t] = board_pose (board, off, azimuth, distance, tilt)
## A pose of BOARD facing the camera (its z axis pointing away from it,
## X_camera = R * X_board + t): its centre DISTANCE away in the direction
## OFF degrees from the optical axis, at AZIMUTH degrees about it (0 along
## u, 90 along v), the board then turned by the rotation vector TILT
## (radians) about its centre.
function [R, t] = board_pose (board, off, azimuth, distance, tilt)
  dir = [sind(off) * cosd(azimuth); sind(off) * sind(azimuth); cosd(off)];
  z = dir;
  x = cross ([0; 1; 0], z);
  if (norm (x) < 1e-6)
    x = [1; 0; 0];
  endif
  x /= norm (x);
  y = cross (z, x);
  R = [x y z] * rotation_matrix (tilt(:));
  centre = mean (board.points, 1)';
  t = distance * dir - R * centre;
endfunction
