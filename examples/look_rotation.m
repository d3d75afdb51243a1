function R = look_rotation (azimuth, elevation)
% R = look_rotation (AZIMUTH, ELEVATION)
%
% The rotation of a perspective view that looks along the direction of
% AZIMUTH about the mirror's axis and ELEVATION above the plane z = 0 (in
% degrees), upright: the top of the view towards +z.  The view's direction
% t becomes P = R' * t = R \ t in the camera's frame.

  d = [cosd(elevation) * cosd(azimuth); cosd(elevation) * sind(azimuth); sind(elevation)];
  up = [0; 0; 1] - sind (elevation) * d;
  down = -up / norm (up);
  R = [cross(down, d).'; down.'; d.'];
end
