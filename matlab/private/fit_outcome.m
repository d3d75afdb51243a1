function report = fit_outcome (report, residual, inlier, solver, N, place, layout)
% report = fit_outcome (REPORT, RESIDUAL, INLIER, SOLVER, N, PLACE, LAYOUT)
%
% Adds to a calibration's REPORT what the fit left: block b of N rows of
% RESIDUAL and INLIER fills cell PLACE(b) (a linear index) of the
% residuals, inliers and view_rms of size LAYOUT (views x cameras; cells no
% block fills stay NaN and false), then the RMS over the inliers and over
% every corner seen, and how the solver ended from SOLVER(1:2).

  report.residuals = repmat ({NaN(N, 2)}, layout);
  report.inliers = repmat ({false(N, 1)}, layout);
  report.view_rms = NaN (layout);
  all_in = logical (inlier);
  for b = 1:numel (place)
    rows_b = (b - 1) * N + (1:N);
    report.residuals{place(b)} = residual(rows_b, :);
    report.inliers{place(b)} = all_in(rows_b);
    r = residual(rows_b(all_in(rows_b)), :);
    report.view_rms(place(b)) = sqrt (sum (sum (r .^ 2, 2)) / size (r, 1));
  end
  r = residual(all_in, :);
  report.rms = sqrt (sum (r(:) .^ 2) / size (r, 1));
  seen = residual(~isnan (residual(:, 1)), :);
  report.rms_all = sqrt (sum (sum (seen .^ 2, 2)) / size (seen, 1));
  report.iterations = solver(1);
  reasons = {'the cost no longer changed (function tolerance)', ...
             'the gradient vanished (gradient tolerance)', ...
             'the step no longer changed the parameters (parameter tolerance)', ...
             'the iteration limit was reached before an optimum'};
  report.converged = solver(2) <= 3;
  report.termination = reasons{solver(2)};
end
