function [cam1, cam2, R, t, report] = calibrate_stereo_rig (points1, points2, board, image_size1, ...
                                                            image_size2, file1, file2, varargin)
% [cam1, cam2, R, t, report] = calibrate_stereo_rig (POINTS1, POINTS2, BOARD,
%     IMAGE_SIZE1, IMAGE_SIZE2, FILE1, FILE2, ...)
%
% CataCamera.calibrate_stereo (see its help): checks the arguments and each
% camera's corners against its image as calibrate does, runs the module
% camera_calibration's rig fit on the views with four corners seen by
% either camera, writes both calibration files, builds the cameras from
% them and says when an answer is weak.  Nothing is written when anything
% fails.

  if (nargin < 7)
    error ('catadioptric:calibrate:arguments', ...
           ['CataCamera.calibrate_stereo expects points1, points2, board, image_size1, ' ...
            'image_size2, file1 and file2, then options']);
  end
  [fixed, initial, robust, verbose, quiet] = calibration_options (varargin, 'CataCamera.calibrate_stereo', 2);
  pixels = cell (1, 2);
  [pixels{1}, board, nviews] = checked_views (points1, board, 'points1');
  [pixels{2}, ~, nviews2] = checked_views (points2, board, 'points2');
  if (nviews2 ~= nviews)
    error ('catadioptric:calibrate:viewCount', ...
           ['points1 has %d views and points2 %d: view k of both is one pose of the ' ...
            'board (a view one camera does not see is all NaN)'], nviews, nviews2);
  end
  image_size = {checked_image_size(image_size1, 'image_size1'), ...
                checked_image_size(image_size2, 'image_size2')};
  for c = 1:2
    check_inside_image (pixels{c}, image_size{c}, sprintf ('points%d: ', c));
  end
  file1 = checked_file (file1, 'file1');
  file2 = checked_file (file2, 'file2');
  if (strcmp (file1, file2))
    error ('catadioptric:calibrate:file', ...
           'file1 and file2 must be two files: ''%s'' is given for both', file1);
  end

  % A camera's view with fewer than four corners seen cannot place its
  % pose: that camera does not see it.
  N = size (board, 1);
  usable = false (2, nviews);
  for c = 1:2
    seen = cellfun (@(uv) sum (all (isfinite (uv), 2)), pixels{c});
    usable(c, :) = seen >= 4;
    skipped = find (seen > 0 & seen < 4);
    if (~isempty (skipped))
      warning ('catadioptric:calibrate:viewSkipped', ...
               'Camera %d: skipping view(s) %s: fewer than four corners seen', c, ...
               strjoin (arrayfun (@num2str, skipped, 'UniformOutput', false), ', '));
    end
    if (~any (usable(c, :)))
      error ('catadioptric:calibrate:noViews', ...
             'Camera %d sees no view with four corners: each camera needs views of its own', c);
    end
  end
  if (~any (all (usable, 1)))
    error ('catadioptric:calibrate:noCommonView', ...
           ['No view is seen by both cameras with four corners: the pose of camera 2 ' ...
            'in camera 1''s frame needs one']);
  end
  kept = find (any (usable, 1));
  for c = 1:2
    warn_view_count (pixels{c}, find (usable(c, :)), sprintf ('Camera %d: ', c));
  end

  % One block of N rows per camera and view it sees.
  [camera_of, view_of] = find (usable(:, kept));
  blocks = numel (camera_of);
  uv = zeros (blocks * N, 2);
  for b = 1:blocks
    uv((b - 1) * N + (1:N), :) = pixels{camera_of(b)}{kept(view_of(b))};
  end
  view_index = kron (view_of(:), ones (N, 1));
  corner_index = repmat ((1:N).', blocks, 1);
  camera_index = kron (camera_of(:), ones (N, 1));
  try
    id = UnifiedSphereCamera.FunctionIDs.camera_calibration.calibrate_stereo;
    [estimate, covariance, R, t, pose_covariance, board_R, board_t, residual, inlier, solver] = ...
        camera_calibration (id, uv, view_index, corner_index, camera_index, board, ...
                            [image_size{:}], double ([fixed(1, :) fixed(2, :)]), ...
                            [initial(1, :) initial(2, :)], double ([robust, verbose]));
  catch err
    rethrow_module_error (err);
  end

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  files = {file1, file2};
  for c = 1:2
    params = cell2struct (num2cell (estimate(:, c)), names(:), 1);
    params.image_size = image_size{c};
    write_calibration_file (files{c}, params, 'CataCamera.calibrate_stereo');
  end
  cam1 = CataCamera (file1, 'Quiet', quiet);
  cam2 = CataCamera (file2, 'Quiet', quiet);

  report = calibrate_stereo_report (estimate, covariance, pose_covariance, board_R, board_t, ...
                                    residual, inlier, solver, camera_of, view_of, kept, nviews, N);
  if (verbose)
    calibrate_stereo_print (report, names);
  end
  for c = 1:2
    k = sprintf ('%d', c);
    weak.parameters = report.(['parameters' k]);
    weak.sigma = report.(['sigma' k]);
    weak.alternative = [];
    warn_weak_answer (weak, names, fixed(c, :), image_size{c}, sprintf ('Camera %d: ', c));
  end
end
