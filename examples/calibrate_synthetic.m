% calibrate_synthetic  Calibrate a camera from synthetic checkerboard views.
%
%   Renders the corners of a 9 x 7 checkerboard (30 mm squares) in 20 views
%   with a known wide-angle camera (xi = 1.4, 960 rows x 1280 cols), partly outside
%   the image, adds Gaussian corner noise of 0.5 px and ten gross errors,
%   and calibrates with CataCamera.calibrate.  Prints the estimate with its
%   standard deviation beside the truth, the RMS of the fit against that of
%   the true camera and the corners found to be wrong, and draws the
%   residuals of every view into a PNG.
%
%   Files go to the folder named by the variable output_dir when it is set
%   before the script runs, otherwise to the current folder:
%   calibrate_synthetic.dat (the calibration written by calibrate) and
%   calibrate_synthetic.png.  `make demo` runs it with octave-cli in
%   build/demo.

here = fileparts (mfilename ('fullpath'));
if (isempty (which ('CataCamera')))
  addpath (fullfile (here, '..', 'matlab'));
end
if (exist ('camera_calibration') ~= 3)
  addpath (fullfile (here, '..', 'build', 'octave'));
end
if (~exist ('output_dir', 'var'))
  output_dir = pwd ();
end

% The true camera, as a calibration file, renders the corners.
names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
truth = [1.4 -0.12 0.03 8e-4 -5e-4 560 565 645 478];
image_size = [960 1280];   % [rows cols]
truth_file = [tempname() '.dat'];
fid = fopen (truth_file, 'w');
fwrite (fid, [truth(1:5) 0 truth(6:9) 0 0 0 image_size([2 1])], 'double', 0, 'ieee-le');
fclose (fid);
true_cam = CataCamera (truth_file);

[bx, by] = meshgrid (0:8, 0:6);
board = 0.03 * [bx(:) - 4, by(:) - 3, zeros(numel (bx), 1)];
N = size (board, 1);
rand ('seed', 1);
randn ('seed', 1);
views = 20;
points = cell (1, views);
clean = cell (1, views);
v = 0;
while (v < views)
  % A board 0.25 to 0.6 m away, up to 100 degrees off the axis, facing the
  % camera with a random tilt.
  off = 100 * pi / 180 * sqrt (rand ());
  az = 2 * pi * rand ();
  z = [sin(off) * cos(az); sin(off) * sin(az); cos(off)];
  x = cross ([0; 1; 0], z);
  x = x / norm (x);
  w = 0.3 * randn (3, 1);
  a = norm (w);
  K = [0 -w(3) w(2); w(3) 0 -w(1); -w(2) w(1) 0] / a;
  R = [x, cross(z, x), z] * (eye (3) + sin (a) * K + (1 - cos (a)) * K * K);
  P = R * board.' + (0.25 + 0.35 * rand ()) * z;
  [u, vv] = true_cam.space2plane (P(1, :), P(2, :), P(3, :));
  uv = [u(:), vv(:)];
  inside = uv(:, 1) >= 0 & uv(:, 1) <= image_size(2) - 1 & ...
           uv(:, 2) >= 0 & uv(:, 2) <= image_size(1) - 1 & (1 + truth(1) * P(3, :).' ./ sqrt (sum (P .^ 2, 1)).' > 0.05);
  if (sum (inside) < 12)
    continue;
  end
  v = v + 1;
  uv(~inside, :) = NaN;
  clean{v} = uv;
  points{v} = uv + 0.5 * randn (N, 2);
end
clear true_cam;
delete (truth_file);

% Ten gross errors of 10 to 30 px, as a detector makes them, on the image.
all_seen = find (~isnan (vertcat (points{:})));
all_seen = all_seen(all_seen <= views * N);
wrong = all_seen(randperm (numel (all_seen), 10));
for k = wrong.'
  view_k = ceil (k / N);
  row_k = k - (view_k - 1) * N;
  moved = [-1 -1];
  while (any (moved < 0 | moved > image_size([2 1]) - 1))
    a = 2 * pi * rand ();
    moved = points{view_k}(row_k, :) + (10 + 20 * rand ()) * [cos(a) sin(a)];
  end
  points{view_k}(row_k, :) = moved;
end

calib_file = fullfile (output_dir, 'calibrate_synthetic.dat');
t0 = tic ();
[cam, report] = CataCamera.calibrate (points, board, image_size, calib_file);
elapsed = toc (t0);

fprintf ('Calibrated %d views, %d corners seen, in %.2f s (%d solver iterations)\n', views, ...
         sum (cellfun (@(p) sum (~isnan (p(:, 1))), points)), elapsed, report.iterations);
fprintf ('%-8s %14s %12s %14s %8s\n', 'param', 'estimate', 'sigma', 'truth', 'z');
for k = 1:9
  e = report.parameters.(names{k});
  s = report.sigma.(names{k});
  fprintf ('%-8s %14.6g %12.3g %14.6g %8.2f\n', names{k}, e, s, truth(k), (e - truth(k)) / s);
end
observed = vertcat (points{:});
inlier = vertcat (report.inliers{:});
true_residual = observed - vertcat (clean{:});
fprintf ('RMS over the inliers: %.4f px (the true camera: %.4f px)\n', report.rms, ...
         sqrt (mean (sum (true_residual(inlier, :) .^ 2, 2))));
flagged = find (~inlier & ~isnan (observed(:, 1)));
fprintf ('Corners found wrong: %d of the 10 made wrong, %d others\n', ...
         numel (intersect (flagged, wrong)), numel (setdiff (flagged, wrong)));
fprintf ('Calibration written to %s\n', calib_file);

% The residuals of every view: the inliers' distances and the view's RMS;
% the wrong corners lie far above.
if (exist ('OCTAVE_VERSION', 'builtin') && ~isguirunning ())
  warning ('off', 'Octave:gnuplot-graphics');
  graphics_toolkit ('gnuplot');
end
fig = figure ('visible', 'off');
set (fig, 'paperunits', 'inches', 'paperposition', [0 0 10 4.5]);
hold on;
for k = 1:views
  d = sqrt (sum (report.residuals{k} .^ 2, 2));
  in = report.inliers{k};
  plot (k + 0.25 * (rand (sum (in), 1) - 0.5), d(in), '.', 'color', [0.3 0.45 0.8]);
  plot (k + zeros (sum (~in & ~isnan (d)), 1), d(~in & ~isnan (d)), 'rx');
end
plot (1:views, report.view_rms, 'k-o');
hold off;
set (gca, 'yscale', 'log');
xlim ([0 views + 1]);
xlabel ('view');
ylabel ('|observed - projected| (px)');
title (sprintf ('Residuals per view: inliers (dots), outliers (x), view RMS (line); RMS %.3f px', report.rms));
png_file = fullfile (output_dir, 'calibrate_synthetic.png');
print (fig, '-dpng', '-r100', png_file);
close (fig);
clear cam;
fprintf ('Figure written to %s\n', png_file);
