function [cam, report] = calibrate_camera (points, board, image_size, file, varargin)
% [cam, report] = calibrate_camera (POINTS, BOARD, IMAGE_SIZE, FILE, ...)
%
% CataCamera.calibrate (see its help): checks the arguments and the corners
% against the image, runs the module camera_calibration on the views with
% at least four corners seen, writes the calibration file, builds the
% camera from it and says when the answer is weak.  Nothing is written
% when anything fails.

  if (nargin < 4)
    error ('catadioptric:calibrate:arguments', ...
           'CataCamera.calibrate expects points, board, image_size and file, then options');
  end
  [fixed, initial, robust, verbose, quiet] = calibration_options (varargin);
  [pixels, board, nviews] = checked_views (points, board);
  image_size = checked_image_size (image_size);
  check_inside_image (pixels, image_size);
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
  warn_view_count (pixels, kept);

  N = size (board, 1);
  uv = vertcat (pixels{kept});
  view_index = kron ((1:numel (kept)).', ones (N, 1));
  corner_index = repmat ((1:N).', numel (kept), 1);
  try
    id = UnifiedSphereCamera.FunctionIDs.camera_calibration.calibrate;
    [estimate, covariance, R, t, residual, inlier, solver] = camera_calibration (id, ...
        uv, view_index, corner_index, board, image_size, double (fixed), initial, ...
        double ([robust, verbose]));
  catch err
    rethrow_module_error (err);
  end

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  params = cell2struct (num2cell (estimate(:)), names(:), 1);
  params.image_size = image_size;
  write_calibration_file (file, params, 'CataCamera.calibrate');
  cam = CataCamera (file, 'Quiet', quiet);

  report = calibration_report (estimate, covariance, names, R, t, residual, inlier, ...
                               solver, kept, nviews, N, fixed);
  report.points = pixels(:);
  report.board = board;
  report.image_size = image_size;
  report = CalibrationReport (report);
  if (verbose)
    print_report (report, names);
  end
  warn_weak_answer (report, names, fixed, image_size);
  warn_initial (solver(13:15), initial, fixed, names, report);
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
           'image_size must be [rows cols], two positive whole numbers');
  end
  image_size = double (image_size(:).');
  if (any (image_size > 1e9))
    error ('catadioptric:calibrate:imageSize', ...
           'image_size [%.6g %.6g] is larger than any image: rows and cols are at most 1e9', ...
           image_size);
  end
end

% Every corner seen must lie on the image: pixel centres count from 0, so u
% is in [-0.5, cols - 0.5] and v in [-0.5, rows - 0.5].
function check_inside_image (pixels, image_size)
  inside = @(uv, rows, cols) isnan (uv(:, 1)) | (uv(:, 1) >= -0.5 & uv(:, 1) <= cols - 0.5 ...
                                                 & uv(:, 2) >= -0.5 & uv(:, 2) <= rows - 0.5);
  for v = 1:numel (pixels)
    out = find (~inside (pixels{v}, image_size(1), image_size(2)), 1);
    if (~isempty (out))
      message = sprintf (['View %d, corner %d at (u, v) = (%.6g, %.6g) lies outside the ' ...
                          'image of %d rows and %d cols (image_size [rows cols] = [%d %d]: ' ...
                          'u from -0.5 to %.1f, v from -0.5 to %.1f)'], v, out, ...
                         pixels{v}(out, 1), pixels{v}(out, 2), image_size, image_size, ...
                         image_size(2) - 0.5, image_size(1) - 0.5);
      swapped = true;
      for w = 1:numel (pixels)
        swapped = swapped && all (inside (pixels{w}, image_size(2), image_size(1)));
      end
      if (swapped)
        message = sprintf (['%s; every corner lies inside an image of %d rows and %d cols: ' ...
                            'is image_size given as [cols rows]?'], message, image_size([2 1]));
      end
      error ('catadioptric:calibrate:outsideImage', '%s', message);
    end
  end
end

% One view, or views given more than once, calibrate with sigma that look
% better than the data are.
function warn_view_count (pixels, kept)
  if (numel (kept) == 1)
    warning ('catadioptric:calibrate:oneView', ...
             ['One view is calibrated: its sigma hold for this view only; views of the ' ...
              'board in several poses determine the camera']);
  end
  % Views compared whole only where a summary of them agrees.
  summary = cellfun (@(uv) sum (uv(~isnan (uv))), pixels(kept));
  copy_of = zeros (1, numel (kept));
  for a = 1:numel (kept)
    for b = a+1:numel (kept)
      if (copy_of(b) == 0 && summary(a) == summary(b) ...
          && isequaln (pixels{kept(a)}, pixels{kept(b)}))
        copy_of(b) = kept(a);
      end
    end
  end
  if (any (copy_of))
    originals = unique (copy_of(copy_of > 0));
    parts = cell (1, numel (originals));
    for k = 1:numel (originals)
      parts{k} = sprintf ('view %d is repeated as view(s) %s', originals(k), ...
                          strjoin (arrayfun (@num2str, kept(copy_of == originals(k)), ...
                                             'UniformOutput', false), ', '));
    end
    warning ('catadioptric:calibrate:duplicateViews', ...
             ['The same view is given more than once (%s): copies add no information ' ...
              'but shrink every sigma; give each view once'], strjoin (parts, '; '));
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
                                      solver, kept, nviews, N, fixed)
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
  sse = sum (r(:) .^ 2);
  report.rms = sqrt (sse / size (r, 1));
  seen = residual(~isnan (residual(:, 1)), :);
  report.rms_all = sqrt (mean (sum (seen .^ 2, 2)));
  report.iterations = solver(1);
  reasons = {'the cost no longer changed (function tolerance)', ...
             'the gradient vanished (gradient tolerance)', ...
             'the step no longer changed the parameters (parameter tolerance)', ...
             'the iteration limit was reached before an optimum'};
  report.converged = solver(2) <= 3;
  report.termination = reasons{solver(2)};

  % The other finalist's minimum, when it lies apart by more than a sigma.
  report.alternative = [];
  other = solver(4:12);
  if (~isnan (solver(3)) && any (abs (other - estimate(:).') > sigma & ~fixed))
    unknowns = sum (~fixed) + 6 * numel (kept);
    report.alternative = struct ('parameters', ...
        cell2struct (num2cell (other(:)), names(:), 1), 'sse', solver(3), ...
        'rms', sqrt (solver(3) / size (r, 1)), 'sse_best', sse, ...
        'variance', sse / max (2 * size (r, 1) - unknowns, 1));
  end
end

% The Initial values of free parameters make one start beside the
% calibration's own: when it places no view, or fits worse than the best by
% more than the chi-square margin of warn_weak_answer, the values are
% named as the problem (the result comes from the other starts).
function warn_initial (outcome, initial, fixed, names, report)
  given = find (~isnan (initial) & ~fixed);
  if (outcome(1) == 0 || isempty (given))
    return;
  end
  values = strjoin (arrayfun (@(k) sprintf ('%s = %g', names{k}, initial(k)), given, ...
                              'UniformOutput', false), ', ');
  unknowns = sum (~fixed) + 6 * sum (isfinite (squeeze (report.R(1, 1, :))));
  corners = sum (cellfun (@sum, report.inliers));
  variance = report.rms ^ 2 * corners / max (2 * corners - unknowns, 1);
  if (outcome(1) == 2)
    warning ('catadioptric:calibrate:initial', ...
             ['The start from the Initial values (%s) placed no view: the initial values ' ...
              'are the problem; the result comes from the calibration''s own starts'], values);
  elseif (~(outcome(2) <= outcome(3) + 3.84 * variance))
    warning ('catadioptric:calibrate:initial', ...
             ['The start from the Initial values (%s) fits worse (capped sum of squares ' ...
              '%.6g against %.6g): the initial values are the problem; the result comes ' ...
              'from the calibration''s own starts'], values, outcome(2), outcome(3));
  end
end

% Warnings for answers that look better than they are: a principal point
% off the image, parameters the views barely determine, and two minima the
% corners cannot tell apart.
function warn_weak_answer (report, names, fixed, image_size)
  p = report.parameters;
  if (p.u0 < -0.5 || p.u0 > image_size(2) - 0.5 || p.v0 < -0.5 || p.v0 > image_size(1) - 0.5)
    warning ('catadioptric:calibrate:principalPoint', ...
             ['The principal point (u0, v0) = (%.6g, %.6g) lies outside the image of ' ...
              '%d rows and %d cols: are the corners'' pixels shifted, or image_size wrong?'], ...
             p.u0, p.v0, image_size);
  end

  % A parameter is weak when its sigma exceeds its magnitude and moves the
  % corners by more than half a pixel: xi and the distortion terms act on
  % pixels through the focal length (a corner at unit normalised radius
  % moves by gamma times their change), u0, v0 and gamma directly.  Below
  % half a pixel, well under any detector's noise, the data pin the value
  % down even when it is near zero.
  value = cellfun (@(n) p.(n), names);
  sigma = cellfun (@(n) report.sigma.(n), names);
  scale = [repmat((p.gamma1 + p.gamma2) / 2, 1, 5), 1 1 1 1];
  weak = ~fixed & sigma > abs (value) & sigma .* abs (scale) > 0.5;
  if (any (weak))
    parts = arrayfun (@(k) sprintf ('%s = %.4g +- %.3g', names{k}, value(k), sigma(k)), ...
                      find (weak), 'UniformOutput', false);
    warning ('catadioptric:calibrate:weak', ...
             ['The views barely determine %s (sigma above the value): hold them with ' ...
              '''Fix'' (and ''Initial''), or add views whose board reaches toward the ' ...
              'image''s edge'], strjoin (parts, ', '));
  end

  % Two minima are one answer to the data when their sums of squares differ
  % by less than 3.84 residual variances: the likelihood-ratio statistic
  % dSSE / s^2 is chi-square with one degree of freedom, 3.84 its 95 % point.
  a = report.alternative;
  if (~isempty (a) && abs (a.sse - a.sse_best) < 3.84 * a.variance)
    warning ('catadioptric:calibrate:ambiguous', ...
             ['Two minima fit the corners about equally: sum of squares %.6g at xi = %.4g ' ...
              'and %.6g at xi = %.4g (closer than the chi-square margin 3.84 s^2 = %.3g ' ...
              'px^2); the sigma understate the uncertainty; report.alternative holds the ' ...
              'other: ''Fix'' xi or add views toward the image''s edge'], a.sse_best, p.xi, ...
             a.sse, a.parameters.xi, 3.84 * a.variance);
  end
end

function print_report (report, names)
  fprintf ('rms %.4f px over %d inlier corners (%.4f px over all), %d iterations, %s\n', ...
          report.rms, sum (cellfun (@sum, report.inliers)), report.rms_all, ...
          report.iterations, report.termination);
  for k = 1:numel (names)
    fprintf ('  %-7s %14.8g +- %.3g\n', names{k}, report.parameters.(names{k}), ...
            report.sigma.(names{k}));
  end
end
