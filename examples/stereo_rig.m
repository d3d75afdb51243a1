function result = stereo_rig (output_dir)
% result = stereo_rig (OUTPUT_DIR)
%
% A rig of two known catadioptric cameras looking at a checkerboard: camera
% 2 (mirror parameter 1.2) stands 0.3 m to the right of camera 1 (0.9) and
% turned by a few degrees.  Both images are rendered by lifting every pixel
% to its ray and colouring it by the board square it meets.  The pair is
% rectified to longitude-latitude views with the rotations of
% CataCamera.stereo_rectify, and the board's inner corners, projected into
% both cameras, are triangulated back with CataCamera.triangulate: exactly,
% and with 0.25 px of noise on every pixel.  The rig is also calibrated
% with CataCamera.calibrate_stereo from 20 views of a smaller board (its
% corners projected by both cameras with 0.3 px of noise, two views seen by
% one camera only), and the noisy corners triangulated through the
% calibrated rig.  Prints how far apart the corners' rows of the two
% rectified views are, the calibration's errors against the truth and the
% triangulation errors against the true corners, writes the rectified pair
% side by side, a dark line every 20 rows, to OUTPUT_DIR/stereo_rig.png, and
% returns the figures in RESULT (row_error in pixels, exact_error,
% noisy_error and calibrated_error relative to each corner's distance,
% reprojection in pixels, calibration: the largest |z| of the cameras'
% parameters and of t against the truth, rotation_error in degrees, png).

  here = fileparts (mfilename ('fullpath'));
  if (isempty (which ('CataCamera')))
    addpath (fullfile (here, '..', 'matlab'));
  end
  if (exist ('camera_kernels') ~= 3)
    addpath (fullfile (here, '..', 'build', 'octave'));
  end
  if (nargin < 1)
    output_dir = pwd ();
  end

  rows = 480;
  cols = 640;
  cam1 = camera (output_dir, 'stereo_rig_1.dat', [0.9 -0.05 0.01 1e-3 -1e-3 180 180 320 240]);
  cam2 = camera (output_dir, 'stereo_rig_2.dat', [1.2 -0.03 0.005 0 1e-3 230 230 318 242]);
  R = rotation ([0.02 -0.08 0.03]);      % X2 = R * X1 + t
  t = [-0.3; 0.01; 0.02];

  % The board, in camera 1's frame: 9 x 6 squares of 12 cm, 1.2 m ahead.
  square = 0.12;
  board_R = rotation ([0.25 -0.2 0.05]);
  board_origin = [-0.5; -0.35; 1.2];
  [a, b] = meshgrid (1:8, 1:5);
  corners = ([a(:) b(:)] * square) * board_R(:, 1:2).' + board_origin.';

  img1 = render_board (cam1, rows, cols, eye (3), zeros (3, 1), board_R, board_origin, square);
  img2 = render_board (cam2, rows, cols, R, t, board_R, board_origin, square);

  % The rectified pair: the angle from the baseline across the columns, 30
  % to 150 degrees, the epipolar plane's angle down the rows, 45 to 135
  % degrees (90 is the plane of the baseline and the views' z axis).
  [R1, R2] = CataCamera.stereo_rectify (R, t);
  out_size = [300 600];
  fx = out_size(2) / (2 * pi / 3);
  fy = out_size(1) / (pi / 2);
  Knew = [fx 0 -fx * pi / 6; 0 fy -fy * pi / 4; 0 0 1];
  rect1 = cam1.rectify (img1, 'longlat', Knew, out_size, R1);
  rect2 = cam2.rectify (img2, 'longlat', Knew, out_size, R2);
  % A corner's row in each view, from its rectified direction.
  row_of = @(d) Knew(2, 2) * atan2 (d(:, 3), -d(:, 2)) + Knew(2, 3);
  rows1 = row_of (corners * R1.');
  rows2 = row_of ((corners * R.' + t.') * R2.');
  result.row_error = max (abs (rows1 - rows2));

  % The corners back from their pixels, exact and with noise.
  uv1 = cam1.space2plane (corners);
  uv2 = cam2.space2plane (corners * R.' + t.');
  distance = sqrt (sum (corners .^ 2, 2));
  P = CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2);
  result.exact_error = max (sqrt (sum ((P - corners) .^ 2, 2)) ./ distance);
  randn ('state', 0);
  noise = 0.25;
  [P, err] = CataCamera.triangulate (cam1, cam2, R, t, uv1 + noise * randn (size (uv1)), ...
                                     uv2 + noise * randn (size (uv2)));
  result.noisy_error = sqrt (mean (sum ((P - corners) .^ 2, 2) ./ distance .^ 2));
  result.reprojection = sqrt (mean (err(:) .^ 2));

  % The rig calibrated from board views, and the noisy corners through it.
  calibration = calibrate_rig (cam1, cam2, R, t, output_dir);
  result.calibration = calibration;
  P = CataCamera.triangulate (calibration.cam1, calibration.cam2, calibration.R, ...
                              calibration.t, uv1 + noise * randn (size (uv1)), ...
                              uv2 + noise * randn (size (uv2)));
  result.calibrated_error = sqrt (mean (sum ((P - corners) .^ 2, 2) ./ distance .^ 2));

  fprintf ('Stereo rig: baseline %.2f m, %d board corners at %.1f to %.1f m\n', norm (t), ...
           size (corners, 1), min (distance), max (distance));
  fprintf ('  rectified longlat pair %d x %d: the corners'' rows agree to %.2g px\n', ...
           out_size(2), out_size(1), result.row_error);
  fprintf ('  triangulated from exact pixels: within %.2g of their distance\n', result.exact_error);
  fprintf ('  with %.2f px noise: %.2g of their distance (RMS), reprojection RMS %.3f px\n', ...
           noise, result.noisy_error, result.reprojection);

  fprintf (['  calibrated from %d views (%d seen by one camera): parameters within %.2f sigma ' ...
            'of the truth, t within %.2f sigma (%.2g m off), R within %.3f degrees\n'], ...
           calibration.views, calibration.one_camera, calibration.z_parameters, ...
           calibration.z_t, calibration.t_error, calibration.rotation_error);
  fprintf ('  RMS over the inliers %.3f px (the true rig: %.3f px)\n', calibration.rms, ...
           calibration.rms_true);
  fprintf ('  triangulated through the calibrated rig, %.2f px noise: %.2g of their distance (RMS)\n', ...
           noise, result.calibrated_error);

  pair = [rect1 rect2];
  pair(1:20:end, :) = pair(1:20:end, :) / 3;
  result.png = fullfile (output_dir, 'stereo_rig.png');
  imwrite (pair, result.png);
  fprintf ('  rectified pair written to %s\n', result.png);
end

% The rig of CAM1 and CAM2 (X2 = R * X1 + T) calibrated from 20 views of a
% 9 x 7 board of 5 cm squares, 0.3 to 0.5 m from the point between the
% cameras, up to 90 degrees aside and 60 up or down (boards that reach
% toward the images' edges tell xi from the distortion): its corners
% projected by both cameras with 0.3 px of noise, those off an image or
% more than 110 degrees off a camera's axis unseen;
% view 5 seen by camera 1 only, view 12 by camera 2 only.  The calibrated
% cameras are written to OUTPUT_DIR/stereo_rig_calibrated_1.dat and _2.dat.
function c = calibrate_rig (cam1, cam2, R, t, output_dir)
  [a, b] = meshgrid (0:8, 0:6);
  board = [a(:) - 4, b(:) - 3, zeros(63, 1)] * 0.05;
  nviews = 20;
  rand ('state', 1);
  randn ('state', 1);
  points1 = cell (nviews, 1);
  points2 = cell (nviews, 1);
  clean = cell (nviews, 2);
  cams = {cam1, cam2};
  v = 0;
  while (v < nviews)
    az = (2 * rand () - 1) * pi / 2;
    el = (2 * rand () - 1) * pi / 3;
    centre = [0.15; 0; 0] + (0.3 + 0.2 * rand ()) * [sin(az) * cos(el); sin(el); cos(az) * cos(el)];
    z = (centre - [0.15; 0; 0]) / norm (centre - [0.15; 0; 0]);
    x = cross ([0; 1; 0], z);
    x = x / norm (x);
    Rv = [x, cross(z, x), z] * rotation (0.3 * (2 * rand (1, 3) - 1));
    P1 = board * Rv.' + centre.';
    P = {P1, P1 * R.' + t.'};
    uv = cell (1, 2);
    for k = 1:2
      exact = cams{k}.space2plane (P{k});
      seen = P{k}(:, 3) ./ sqrt (sum (P{k} .^ 2, 2)) > cosd (110) ...
             & all (exact >= 0 & exact <= [639 479], 2);
      uv{k} = exact + 0.3 * randn (size (exact));
      uv{k}(~seen, :) = NaN;
      exact(~seen, :) = NaN;
      clean{v + 1, k} = exact;
    end
    if (sum (isfinite (uv{1}(:, 1))) < 20 || sum (isfinite (uv{2}(:, 1))) < 20)
      continue;
    end
    v = v + 1;
    points1{v} = uv{1};
    points2{v} = uv{2};
  end
  points1{5}(:) = NaN;
  clean{5, 1}(:) = NaN;
  points2{12}(:) = NaN;
  clean{12, 2}(:) = NaN;

  files = {fullfile(output_dir, 'stereo_rig_calibrated_1.dat'), ...
           fullfile(output_dir, 'stereo_rig_calibrated_2.dat')};
  % A weakly determined parameter is said in one line, without the stack.
  backtrace = warning ('query', 'backtrace');
  warning ('off', 'backtrace');
  [c.cam1, c.cam2, c.R, c.t, report] = CataCamera.calibrate_stereo (points1, points2, board, ...
      [480 640], [480 640], files{:}, 'Quiet', true);
  warning (backtrace.state, 'backtrace');
  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  z = [];
  for k = 1:2
    truth = cams{k}.parameters ();
    estimate = report.(sprintf ('parameters%d', k));
    sigma = report.(sprintf ('sigma%d', k));
    z = [z, cellfun(@(n) (estimate.(n) - truth.(n)) / sigma.(n), names)];
  end
  c.views = nviews;
  c.one_camera = 2;
  c.z_parameters = max (abs (z));
  c.z_t = max (abs ((c.t - t) ./ report.sigma_t));
  c.t_error = norm (c.t - t);
  c.rotation_error = acosd (min (1, (trace (c.R * R.') - 1) / 2));
  c.rms = report.rms;
  % The true rig's RMS over the same corners.
  points = [points1, points2];
  sq = [];
  for v = 1:nviews
    for k = 1:2
      in = report.inliers{v, k};
      sq = [sq; sum((points{v, k}(in, :) - clean{v, k}(in, :)) .^ 2, 2)];
    end
  end
  c.rms_true = sqrt (mean (sq));
end

% A camera of the nine parameters P, through its calibration file NAME in
% FOLDER, which is gone once the camera has read it.
function cam = camera (folder, name, p)
  file = fullfile (folder, name);
  CataCamera.write_calibration (file, 'xi', p(1), 'k1', p(2), 'k2', p(3), 'p1', p(4), ...
                                'p2', p(5), 'gamma1', p(6), 'gamma2', p(7), 'u0', p(8), ...
                                'v0', p(9), 'roi', [0 0 640 480]);
  cam = CataCamera (file);
  delete (file);
end

% What camera CAM, with X = R * X1 + t, sees of the board (rotation BOARD_R
% and origin BOARD_ORIGIN in camera 1's frame, 9 x 6 squares of SQUARE):
% every pixel's ray meets the board's plane in front of the camera or not;
% black and white squares on a grey background, uint8.
function img = render_board (cam, rows, cols, R, t, board_R, board_origin, square)
  [u, v] = meshgrid (0:cols-1, 0:rows-1);
  [X, Y, Z] = cam.lift_sphere (u, v);
  d = [X(:) Y(:) Z(:)] * R;              % the rays in camera 1's frame
  centre = -R.' * t;
  normal = board_R(:, 3);
  lambda = ((board_origin - centre).' * normal) ./ (d * normal);
  hit = (centre.' + lambda .* d - board_origin.') * board_R(:, 1:2);
  squares = floor (hit / square);
  on_board = lambda > 0 & all (squares >= 0, 2) & squares(:, 1) < 9 & squares(:, 2) < 6;
  value = 128 * ones (rows * cols, 1);
  value(on_board) = 255 * mod (sum (squares(on_board, :), 2), 2);
  img = uint8 (reshape (value, rows, cols));
end

% The rotation by the angle norm (w) about the axis w.
function R = rotation (w)
  a = norm (w);
  k = w / a;
  K = [0 -k(3) k(2); k(3) 0 -k(1); -k(2) k(1) 0];
  R = eye (3) + sin (a) * K + (1 - cos (a)) * K * K;
end
