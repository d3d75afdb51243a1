function result = calibrate_from_images (output_dir)
% result = calibrate_from_images (OUTPUT_DIR)
%
% A camera calibrated from pictures of a checkerboard.  Fourteen views of a
% 9 x 6 checkerboard (30 mm squares) are rendered through a known,
% strongly bent catadioptric camera (mirror parameter 1.6, 480 rows x 640
% cols): every pixel sampled at 3 x 3 points on its ray, a blur of 0.8 px,
% noise of 2 grey levels, and written as JPEG files (quality 90) to
% OUTPUT_DIR/board_images.  CataCamera.calibrate_images finds the board in
% them, calibrates, looks again through the calibrated camera for the
% boards near the mirror's rim that the detectors miss, and calibrates
% again.  Prints the views found by each pass, the corners' error against
% the rendered truth, the time per image, the report's summary and the
% estimate beside the truth; writes the calibration to
% OUTPUT_DIR/calibrate_from_images.dat and the report's figures to
% OUTPUT_DIR/calibrate_from_images_report.png and
% OUTPUT_DIR/calibrate_from_images_poses.png.  RESULT holds the numbers
% printed (found, recovered, corner_rms, corner_max, seconds_per_image, z:
% each parameter's error in sigma) and the files (report_png, poses_png).

  here = fileparts (mfilename ('fullpath'));
  if (isempty (which ('CataCamera')))
    addpath (fullfile (here, '..', 'matlab'));
  end
  if (exist ('camera_detection') ~= 3)
    addpath (fullfile (here, '..', 'build', 'octave'));
  end
  if (nargin < 1)
    output_dir = pwd ();
  end

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  truth = [1.6 -0.25 0.08 1e-3 1e-3 264 265 318 242];
  image_size = [480 640];
  truth_file = [tempname() '.dat'];
  params = cell2struct (num2cell (truth(:)), names(:), 1);
  params.image_size = image_size;
  CataCamera.write_calibration (truth_file, params);
  true_cam = CataCamera (truth_file, 'Quiet', true);
  delete (truth_file);

  % Off-axis angle and azimuth (degrees), distance (m), tilt (rad); the
  % last four lie near the rim, where the mirror bends the board most.
  board = CataCamera.checkerboard ([9 6], 0.03);
  poses = [0 0 0.3 0.2 -0.3 0.3;  30 30 0.25 0.4 -0.3 0.3;  40 200 0.3 0.2 -0.3 0.3;
           45 300 0.3 0.2 -0.3 0.3;  50 90 0.3 -0.3 0.2 0.5;  55 135 0.3 0.3 0.1 -0.2;
           60 0 0.3 0.2 -0.3 0.3;  65 240 0.3 -0.2 0.2 0.1;  70 150 0.3 0.2 0.3 0.3;
           75 250 0.3 0.2 -0.3 0.3;  95 0 0.3 0.1 -0.1 0.1;  95 180 0.3 0.1 -0.1 0.1;
           90 20 0.3 -0.1 0.1 0.1;  92 160 0.3 -0.1 0.1 0.2];
  folder = fullfile (output_dir, 'board_images');
  if (exist (folder, 'dir') ~= 7)
    mkdir (folder);
  end
  views = size (poses, 1);
  truths = cell (views, 1);
  for k = 1:views
    [R, t] = board_pose (board, poses(k, :));
    [img, truths{k}] = render_board (true_cam, board, R, t, image_size, k);
    imwrite (img, fullfile (folder, sprintf ('view_%02d.jpg', k)), 'Quality', 90);
  end
  clear true_cam;

  calib_file = fullfile (output_dir, 'calibrate_from_images.dat');
  started = tic ();
  [cam, report] = CataCamera.calibrate_images (fullfile (folder, '*.jpg'), board, calib_file, ...
                                               'Quiet', true);
  result.seconds_per_image = toc (started) / views;
  result.found = nnz (report.found);
  result.recovered = nnz (cellfun (@any, report.recovered));

  errors = [];
  for k = 1:views
    seen = isfinite (report.points{k}(:, 1));
    errors = [errors; sqrt(sum ((report.points{k}(seen, :) - truths{k}(seen, :)) .^ 2, 2))];
  end
  result.corner_rms = sqrt (mean (errors .^ 2));
  result.corner_max = max (errors);

  fprintf ('Calibration from %d rendered JPEG images of a 9 x 6 checkerboard, %d x %d, xi = %g:\n', ...
           views, image_size, truth(1));
  fprintf ('  board found in %d by the detectors, %d more through the first calibration, %d not found\n', ...
           result.found - result.recovered, result.recovered, views - result.found);
  fprintf ('  corners against the truth: RMS %.3f px, max %.3f px over %d corners\n', ...
           result.corner_rms, result.corner_max, numel (errors));
  fprintf ('  %.0f ms per image (both detections and calibrations)\n', 1e3 * result.seconds_per_image);
  disp (report);
  fprintf ('  param      estimate      sigma      truth       z\n');
  result.z = zeros (1, 9);
  for k = 1:9
    e = report.parameters.(names{k});
    s = report.sigma.(names{k});
    result.z(k) = (e - truth(k)) / s;
    fprintf ('  %-7s %12.6g %10.3g %10.6g %7.2f\n', names{k}, e, s, truth(k), result.z(k));
  end
  clear cam;

  h = CataCamera.plot_report (report);
  result.report_png = fullfile (output_dir, 'calibrate_from_images_report.png');
  print (h, '-dpng', '-r100', result.report_png);
  close (h);
  h = CataCamera.plot_extrinsics (report);
  result.poses_png = fullfile (output_dir, 'calibrate_from_images_poses.png');
  print (h, '-dpng', '-r100', result.poses_png);
  close (h);
  fprintf ('  report figures written to %s and %s\n', result.report_png, result.poses_png);
end

% The pose of BOARD facing the camera, X_camera = R * X_board + t: its
% centre POSE(3) away, POSE(1) degrees off the optical axis at azimuth
% POSE(2) degrees, then turned by the rotation vector POSE(4:6).
function [R, t] = board_pose (board, pose)
  d = [sind(pose(1)) * cosd(pose(2)); sind(pose(1)) * sind(pose(2)); cosd(pose(1))];
  x = cross ([0; 1; 0], d);
  if (norm (x) < 1e-6)
    x = [1; 0; 0];
  end
  x = x / norm (x);
  R = [x, cross(d, x), d] * rotation (pose(4:6));
  t = pose(3) * d - R * mean (board.points, 1).';
end

% The grey uint8 image of BOARD, with its white margin of one square, seen
% by CAM: each pixel the mean of 3 x 3 samples whose rays meet the board's
% plane, then blurred (0.8 px) and noisy (2 grey levels, seeded by SEED).
% TRUTH: the corners' pixels, NaN off the image.
function [img, truth] = render_board (cam, board, R, t, image_size, seed)
  rows = image_size(1);
  cols = image_size(2);
  [u, v] = meshgrid (0:cols - 1, 0:rows - 1);
  s = board.square;
  total = zeros (rows, cols);
  for du = [-1 0 1] / 3
    for dv = [-1 0 1] / 3
      [X, Y, Z] = cam.lift_sphere (u + du, v + dv, 'Refine', true);
      d = [X(:), Y(:), Z(:)];
      lambda = (R(:, 3).' * t) ./ (d * R(:, 3));
      xy = (lambda .* d - t.') * R(:, 1:2);
      i = floor (xy(:, 1) / s) + 1;
      j = floor (xy(:, 2) / s) + 1;
      value = 255 * ones (rows * cols, 1);
      value(mod (i + j, 2) == 0 & i >= 0 & i <= board.size(1) & j >= 0 & j <= board.size(2)) = 0;
      value(i < 0 | i > board.size(1) + 1 | j < 0 | j > board.size(2) + 1) = 128;
      value(~(lambda > 0) | any (~isfinite (xy), 2)) = 128;
      total = total + reshape (value, rows, cols);
    end
  end
  g = exp (-(-3:3) .^ 2 / (2 * 0.8 ^ 2));
  g = g / sum (g);
  randn ('state', seed);
  img = uint8 (conv2 (g, g, total / 9, 'same') + 2 * randn (rows, cols));
  P = R * board.points.' + t;
  [pu, pv] = cam.space2plane (P(1, :).', P(2, :).', P(3, :).');
  truth = [pu, pv];
  truth(~(pu >= 0 & pu <= cols - 1 & pv >= 0 & pv <= rows - 1), :) = NaN;
end

% The rotation by the angle norm (w) about the axis w.
function R = rotation (w)
  a = norm (w);
  if (a == 0)
    R = eye (3);
    return;
  end
  k = w / a;
  K = [0 -k(3) k(2); k(3) 0 -k(1); -k(2) k(1) 0];
  R = eye (3) + sin (a) * K + (1 - cos (a)) * K * K;
end
