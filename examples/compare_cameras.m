function [worst, average] = compare_cameras (calib_a, calib_b, step)
% compare_cameras  How far apart two calibrations put the pixels of an image.
%
%   [WORST, AVERAGE] = compare_cameras (CALIB_A, CALIB_B) lifts every 10th
%   pixel in u and v of camera A's image (its region of interest, from the
%   calibration file) with camera A and with camera B,
%   and measures with reprojectionDist, in camera B's pixels, how far from
%   each other B projects the two rays of a pixel: the worst and the average
%   distance.  Two calibrations of the same camera that agree give distances
%   near 0.  compare_cameras (CALIB_A, CALIB_B, STEP) sets the grid spacing.
%
%   Example:
%       [worst, average] = compare_cameras ('monday.dat', 'friday.dat')

  if (nargin < 3)
    step = 10;
  end
  a = CataCamera (calib_a);
  b = CataCamera (calib_b);
  [u, v] = meshgrid (a.roi(1):step:a.roi(3)-1, a.roi(2):step:a.roi(4)-1);
  uv = [u(:) v(:)];
  d = b.reprojectionDist (a.lift_sphere (uv), b.lift_sphere (uv));
  worst = max (d(:));
  average = mean (d(:));
  fprintf ('%s against %s: %.3g px at worst, %.3g px on average over %d pixels\n', ...
          calib_a, calib_b, worst, average, numel (d));
end
