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
  view = kept(view_of);
  place = sub2ind ([nviews 2], view(:), camera_of(:));
  report = fit_outcome (report, residual, inlier, solver, N, place, [nviews 2]);
end
