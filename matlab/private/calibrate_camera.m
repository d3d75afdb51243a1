function [cam, report] = calibrate_camera (points, board, image_size, file, varargin)
% [cam, report] = calibrate_camera (POINTS, BOARD, IMAGE_SIZE, FILE, ...)
%
% CataCamera.calibrate (see its help): checks the arguments, runs the
% module camera_calibration on the views with at least four corners seen,
% writes the calibration file and builds the camera from it.  Nothing is
% written when anything fails.

  if (nargin < 4)
    error ('catadioptric:calibrate:arguments', ...
           'CataCamera.calibrate expects points, board, image_size and file, then options');
  end
  [fixed, initial, robust, verbose] = calibration_options (varargin);
  [pixels, board, nviews] = checked_views (points, board);
  image_size = checked_image_size (image_size);
  file = checked_file (file);

  % Views with fewer than four corners seen cannot place their pose.
  seen = cellfun (@(uv) sum (all (isfinite (uv), 2)), pixels);
  if (sum (seen) == 0)
    error ('catadioptric:calibrate:noCorners', 'No corner is seen in any view');
  end
  kept = find (seen >= 4);
  skipped = find (seen < 4);
  if (~isempty (skipped))
    warning ('catadioptric:calibrate:viewSkipped', ...
             'Skipping view(s) %s: fewer than four corners seen', ...
             strjoin (arrayfun (@num2str, skipped, 'UniformOutput', false), ', '));
  end
  if (isempty (kept))
    error ('catadioptric:calibrate:noCorners', 'No view has four corners seen');
  end

  N = size (board, 1);
  uv = vertcat (pixels{kept});
  view_index = kron ((1:numel (kept)).', ones (N, 1));
  corner_index = repmat ((1:N).', numel (kept), 1);
  try
    id = UnifiedSphereCamera.FunctionIDs.camera_calibration.calibrate;
    [estimate, covariance, R, t, residual, inlier, iterations] = camera_calibration (id, ...
        uv, view_index, corner_index, board, image_size, double (fixed), initial, ...
        double ([robust, verbose]));
  catch err
    rethrow_module_error (err);
  end

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  params = cell2struct (num2cell (estimate(:)), names(:), 1);
  params.roi = [0 0 image_size];   % image_size [width height] until calibrate takes [rows cols]
  write_calibration_file (file, params, 'CataCamera.calibrate');
  cam = CataCamera (file);

  report = calibration_report (estimate, covariance, names, R, t, residual, inlier, ...
                               iterations, kept, nviews, N);
  if (verbose)
    print_report (report, names);
  end
end

% Views as one double matrix each (N x 2, the board's N rows; any row with
% a NaN is a corner not seen) and the board as N x 3.
function [pixels, board, nviews] = checked_views (points, board)
  if (~iscell (points) || isempty (points))
    error ('catadioptric:calibrate:noViews', ...
           'points must be a non-empty cell array with one N x 2 matrix per view');
  end
  if (~isnumeric (board) || ~isreal (board) || ~ismatrix (board) ...
      || ~any (size (board, 2) == [2 3]) || size (board, 1) < 1)
    error ('catadioptric:calibrate:board', 'board must be a real N x 2 or N x 3 matrix');
  end
  board = double (board);
  if (~all (isfinite (board(:))))
    error ('catadioptric:calibrate:board', 'board coordinates must be finite');
  end
  if (size (board, 2) == 2)
    board(:, 3) = 0;
  end
  N = size (board, 1);
  nviews = numel (points);
  pixels = cell (1, nviews);
  for v = 1:nviews
    uv = points{v};
    if (~isnumeric (uv) || ~isreal (uv) || ~ismatrix (uv) || size (uv, 2) ~= 2)
      error ('catadioptric:calibrate:viewShape', ...
             'View %d is not an N x 2 matrix of real pixel coordinates', v);
    end
    if (size (uv, 1) ~= N)
      error ('catadioptric:calibrate:countMismatch', ...
             'View %d has %d rows but the board has %d corners', v, size (uv, 1), N);
    end
    uv = double (uv);
    if (any (isinf (uv(:))))
      error ('catadioptric:calibrate:viewShape', ...
             'View %d has infinite pixel coordinates (a corner not seen is a row of NaN)', v);
    end
    uv(any (isnan (uv), 2), :) = NaN;
    pixels{v} = uv;
  end
end

function image_size = checked_image_size (image_size)
  if (~isnumeric (image_size) || ~isreal (image_size) || numel (image_size) ~= 2 ...
      || ~all (isfinite (image_size)) || any (image_size < 1) ...
      || any (image_size ~= fix (image_size)))
    error ('catadioptric:calibrate:imageSize', ...
           'image_size must be [width height], two positive whole numbers');
  end
  image_size = double (image_size(:).');
end

% The file must be writable now, so that a long fit does not end in an
% error; a file made by this test is removed again.
function file = checked_file (file)
  if (isstring (file) && isscalar (file))
    file = char (file);
  end
  if (~ischar (file) || ~isrow (file))
    error ('catadioptric:calibrate:file', 'file must be a file name');
  end
  existed = exist (file, 'file') == 2;
  fid = fopen (file, 'a');
  if (fid < 0)
    error ('catadioptric:calibrate:file', 'Cannot write the calibration file ''%s''', file);
  end
  fclose (fid);
  if (~existed)
    delete (file);
  end
end

% The module's failures keep their text and get an identifier.
function rethrow_module_error (err)
  message = regexprep (err.message, '^camera_calibration: ', '');
  if (strncmp (message, 'Degenerate calibration: ', 24))
    error ('catadioptric:calibrate:degenerate', '%s', message);
  end
  error ('catadioptric:calibrate:failed', '%s', message);
end

function report = calibration_report (estimate, covariance, names, R, t, residual, inlier, ...
                                      iterations, kept, nviews, N)
  sigma = sqrt (max (diag (covariance), 0)).';
  report.parameters = cell2struct (num2cell (estimate(:)), names(:), 1);
  report.sigma = cell2struct (num2cell (sigma(:)), names(:), 1);
  report.covariance = covariance;
  s = sigma(:);
  correlation = covariance ./ (s * s.');
  correlation(s == 0, :) = 0;
  correlation(:, s == 0) = 0;
  correlation(1:10:end) = 1;
  report.correlation = correlation;
  report.R = NaN (3, 3, nviews);
  report.t = NaN (3, nviews);
  report.R(:, :, kept) = R;
  report.t(:, kept) = t;
  report.residuals = repmat ({NaN(N, 2)}, nviews, 1);
  report.inliers = repmat ({false(N, 1)}, nviews, 1);
  report.view_rms = NaN (nviews, 1);
  all_in = logical (inlier);
  for k = 1:numel (kept)
    rows_k = (k - 1) * N + (1:N);
    report.residuals{kept(k)} = residual(rows_k, :);
    report.inliers{kept(k)} = all_in(rows_k);
    r = residual(rows_k(all_in(rows_k)), :);
    report.view_rms(kept(k)) = sqrt (mean (sum (r .^ 2, 2)));
  end
  r = residual(all_in, :);
  report.rms = sqrt (mean (sum (r .^ 2, 2)));
  report.iterations = iterations;
end

function print_report (report, names)
  fprintf ('rms %.4f px over %d inlier corners, %d iterations\n', report.rms, ...
          sum (cellfun (@sum, report.inliers)), report.iterations);
  for k = 1:numel (names)
    fprintf ('  %-7s %14.8g +- %.3g\n', names{k}, report.parameters.(names{k}), ...
            report.sigma.(names{k}));
  end
end
