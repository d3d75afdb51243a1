function report = calibrate_stereo_report (estimate, covariance, pose_covariance, board_R, ...
                                           board_t, residual, inlier, solver, camera_of, ...
                                           view_of, kept, nviews, N)
% report = calibrate_stereo_report (...)
%
% The report of CataCamera.calibrate_stereo from the module's outputs: one
% block of N rows of RESIDUAL and INLIER per camera CAMERA_OF(b) and view
% KEPT(VIEW_OF(b)) of the NVIEWS given; views no camera kept are NaN.

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  for c = 1:2
    k = sprintf ('%d', c);
    sigma = sqrt (max (diag (covariance(:, :, c)), 0));
    report.(['parameters' k]) = cell2struct (num2cell (estimate(:, c)), names(:), 1);
    report.(['sigma' k]) = cell2struct (num2cell (sigma), names(:), 1);
    report.(['covariance' k]) = covariance(:, :, c);
  end
  s = sqrt (max (diag (pose_covariance), 0));
  report.sigma_rotation = s(1:3);
  report.sigma_t = s(4:6);
  report.pose_covariance = pose_covariance;
  report.board_R = NaN (3, 3, nviews);
  report.board_t = NaN (3, nviews);
  report.board_R(:, :, kept) = board_R;
  report.board_t(:, kept) = board_t;
  report.residuals = repmat ({NaN(N, 2)}, nviews, 2);
  report.inliers = repmat ({false(N, 1)}, nviews, 2);
  report.view_rms = NaN (nviews, 2);
  all_in = logical (inlier);
  for b = 1:numel (camera_of)
    rows_b = (b - 1) * N + (1:N);
    v = kept(view_of(b));
    c = camera_of(b);
    report.residuals{v, c} = residual(rows_b, :);
    report.inliers{v, c} = all_in(rows_b);
    r = residual(rows_b(all_in(rows_b)), :);
    report.view_rms(v, c) = sqrt (mean (sum (r .^ 2, 2)));
  end
  r = residual(all_in, :);
  report.rms = sqrt (sum (r(:) .^ 2) / size (r, 1));
  seen = residual(~isnan (residual(:, 1)), :);
  report.rms_all = sqrt (mean (sum (seen .^ 2, 2)));
  report.iterations = solver(1);
  reasons = {'the cost no longer changed (function tolerance)', ...
             'the gradient vanished (gradient tolerance)', ...
             'the step no longer changed the parameters (parameter tolerance)', ...
             'the iteration limit was reached before an optimum'};
  report.converged = solver(2) <= 3;
  report.termination = reasons{solver(2)};
end
