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
  [fixed, initial, robust, verbose, quiet] = calibration_options (varargin, 'CataCamera.calibrate', 1);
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
  report = fit_outcome (report, residual, inlier, solver, N, kept, [nviews 1]);

  % The other finalist's minimum, when it lies apart by more than a sigma.
  report.alternative = [];
  r = residual(logical (inlier), :);
  sse = sum (r(:) .^ 2);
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

function print_report (report, names)
  fprintf ('rms %.4f px over %d inlier corners (%.4f px over all), %d iterations, %s\n', ...
          report.rms, sum (cellfun (@sum, report.inliers)), report.rms_all, ...
          report.iterations, report.termination);
  for k = 1:numel (names)
    fprintf ('  %-7s %14.8g +- %.3g\n', names{k}, report.parameters.(names{k}), ...
            report.sigma.(names{k}));
  end
end
