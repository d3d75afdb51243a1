function varargout = camera_calibration (varargin)
% camera_calibration  The calibration module: the camera from views of a board.
%
%   [PARAMS, COVARIANCE, R, T, RESIDUALS, INLIERS, SOLVER] =
%   camera_calibration (0, PIXELS, VIEWS, CORNERS, BOARD, IMAGE_SIZE, FIXED,
%   INITIAL, OPTIONS) fits the nine parameters xi k1 k2 p1 p2 gamma1 gamma2
%   u0 v0 of the unified sphere camera and one pose per view to the corners
%   of a board; CataCamera.calibrate calls it (see help CataCamera) and is
%   what most users want.  Every argument is a real double matrix:
%     PIXELS      M x 2, 0-based pixels; a row with a NaN: not seen
%     VIEWS       M values, the view of each row (1 to V, each view seen)
%     CORNERS     M values, the board corner of each row (1 to N)
%     BOARD       N x 3 corner coordinates, any unit
%     IMAGE_SIZE  [rows cols]
%     FIXED       9 values of 0 and 1: parameters held at their start
%     INITIAL     9 start values, NaN where none is given
%     OPTIONS     [robust verbose]
%   BOARD has a row at least; VIEWS, CORNERS, IMAGE_SIZE, FIXED, INITIAL and
%   OPTIONS may be rows or columns.  The shapes are tested first, argument by
%   argument in this order: a wrong shape is "Error in dimension of argument
%   NAME", a wrong class "Expecting real double matrix for argument NAME";
%   the values are tested once every argument has passed.
%   Outputs: PARAMS 1 x 9; COVARIANCE 9 x 9 (0 where fixed); R 3 x 3 x V and
%   T 3 x V with X_camera = R*X_board + T; RESIDUALS M x 2, observed minus
%   projected (NaN where not seen); INLIERS M x 1 of 0 and 1; SOLVER 1 x 15:
%   the solver's iterations, why its last run ended (1 the cost, 2 the
%   gradient, 3 the step no longer changed: converged; 4 the iteration
%   limit), the other finalist start's minimum over the same inliers, its
%   sum of squares then its nine parameters (NaN when the finalists end in
%   one minimum), and the start from the INITIAL values of free parameters
%   (one beside the module's own starts, which hold only fixed values): 0
%   none, 1 placed, 2 placed no view, then its capped sum of squares and
%   the best one's at the stage it reached.  The board is centred before use; the solver's own
%   log goes to the progress lines of OPTIONS' verbose and nowhere else.
%
%   [PARAMS, COVARIANCE, R, T, POSE_COVARIANCE, BOARD_R, BOARD_T, RESIDUALS,
%   INLIERS, SOLVER] = camera_calibration (1, PIXELS, VIEWS, CORNERS, CAMERAS,
%   BOARD, IMAGE_SIZES, FIXED, INITIAL, OPTIONS) fits a rig of two cameras
%   in one least-squares fit: both cameras' nine parameters, camera 2's pose
%   in camera 1's frame (X2 = R*X1 + T) and one board pose per view in camera
%   1's frame, started from each camera's own calibration over the views it
%   sees; CataCamera.calibrate_stereo calls it.  The arguments are those of
%   function 0 with:
%     CAMERAS      M values, the camera of each row (1 or 2)
%     IMAGE_SIZES  [rows1 cols1 rows2 cols2]
%     FIXED        18 values: camera 1's nine, then camera 2's
%     INITIAL      18 start values, likewise
%   Every view has a corner seen by one camera at least, each camera a
%   corner, and one view is seen by both.  Outputs: PARAMS 9 x 2 (a column
%   per camera); COVARIANCE 9 x 9 x 2; R 3 x 3; T 3 x 1; POSE_COVARIANCE
%   6 x 6, of the rotation vector of R (radians) then T; BOARD_R 3 x 3 x V
%   and BOARD_T 3 x V in camera 1's frame; RESIDUALS and INLIERS as
%   function 0's, each row in its own camera; SOLVER 1 x 2: the joint fit's
%   iterations and why its last run ended.  The covariances count every
%   view's pose.
%
%   ID  function          arguments after the ID                 outputs
%    0  calibrate         pixels, views, corners, board,         the seven above
%                         image_size, fixed, initial, options
%    1  calibrate_stereo  pixels, views, corners, cameras,       the ten above
%                         board, image_sizes, fixed, initial,
%                         options
%
%   A failure is an error: "Degenerate calibration: ..." when the data leave
%   parameters undetermined, "Calibration failed: ..." when no fit describes
%   the corners.  The same input gives the same bits.
%
%   This file holds the module's help; the module itself is the compiled
%   camera_calibration.mex beside it, which Octave and MATLAB call in its
%   place.
%
%   See also CataCamera, dioptre.

  error ('camera_calibration: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% The corners of a 9 x 7 board in six views, projected by a known camera
% through the module dioptre's CataCamera, with 0.2 px of noise.
%!function [pixels, views, corners, board, truth] = board_views ()
%!  truth = [0.9 -0.1 0.02 0 0 350 352 320 240];
%!  file = [tempname() ".dat"];
%!  fid = fopen (file, "w");
%!  fwrite (fid, [truth(1:5) 0 truth(6:9) 0 0 0 640 480], "double", 0, "ieee-le");
%!  fclose (fid);
%!  cam = CataCamera (file);
%!  delete (file);
%!  [bx, by] = meshgrid (0:8, 0:6);
%!  board = 0.03 * [bx(:) - 4, by(:) - 3, zeros(63, 1)];
%!  turns = [0 0 0; 0.5 0 0; -0.5 0.2 0; 0 0.6 0.3; 0.3 -0.5 -0.2; -0.3 -0.4 0.8];
%!  places = [0 0 0.35; 0.1 0 0.3; -0.1 0.05 0.3; 0.05 -0.1 0.32; -0.08 0.1 0.28; 0.12 0.1 0.3];
%!  randn ("seed", 1);
%!  pixels = [];
%!  for v = 1:6
%!    w = turns(v, :).';
%!    a = norm (w);
%!    R = eye (3);
%!    if (a > 0)
%!      K = [0 -w(3) w(2); w(3) 0 -w(1); -w(2) w(1) 0] / a;
%!      R = eye (3) + sin (a) * K + (1 - cos (a)) * K * K;
%!    endif
%!    P = R * board.' + places(v, :).';
%!    [u, w] = cam.space2plane (P(1, :), P(2, :), P(3, :));
%!    pixels = [pixels; [u(:), w(:)] + 0.2 * randn(63, 2)];
%!  endfor
%!  views = kron ((1:6).', ones (63, 1));
%!  corners = repmat ((1:63).', 6, 1);
%!endfunction

% The compiled module runs, not this file.
%!assert (regexp (which ("camera_calibration"), "camera_calibration\\.mex$") > 0)

% The fit covers the truth within four standard deviations, and every
% corner is an inlier.
%!test
%! [pixels, views, corners, board, truth] = board_views ();
%! out = cell (1, 7);
%! [out{:}] = camera_calibration (0, pixels, views, corners, board, [480 640], zeros (1, 9), NaN (1, 9), [1 0]);
%! [params, covariance, R, t, residuals, inliers] = out{1:6};
%! assert (all (abs (params - truth) <= 4 * sqrt (diag (covariance)).'));
%! assert (size (R), [3 3 6]);
%! assert (size (t), [3 6]);
%! assert (all (inliers));
%! assert (sqrt (mean (sum (residuals .^ 2, 2))) < 0.4);

% Bad arguments are refused with the module's messages.
%!error <camera_calibration: Error in dimension of argument pixels>
%! [a, b, c, d, e, f, g] = camera_calibration (0, single (1), 1, 1, 1, 1, 1, 1, 1);
%!error <camera_calibration: Expecting real double matrix for argument pixels>
%! [a, b, c, d, e, f, g] = camera_calibration (0, single ([1 2]), 1, 1, 1, 1, 1, 1, 1);
%!error <camera_calibration: Error in dimension of argument views>
%! [a, b, c, d, e, f, g] = camera_calibration (0, [1 2; 3 4], 1, 1, 1, 1, 1, 1, 1);
%!error <camera_calibration: Degenerate calibration: the board's corners are collinear>
%! [pixels, views, corners, board] = board_views ();
%! board(:, 2) = 0;
%! [a, b, c, d, e, f, g] = camera_calibration (0, pixels, views, corners, board, [480 640], zeros (1, 9), NaN (1, 9), [1 0]);

% The table above names the module's functions by their IDs: each ID called
% with too many arguments names its function.
%!test
%! rows = regexp (get_help_text ("camera_calibration"), '^ +(\d+)  +(\w+)  ', "tokens", "lineanchors");
%! assert (numel (rows), 2);
%! for k = 1:numel (rows)
%!   [id, name] = deal (str2double (rows{k}{1}), rows{k}{2});
%!   assert (id, k - 1);
%!   try
%!     camera_calibration (id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
%!     error ("no error for ID %d", id);
%!   catch err
%!     assert (err.message, ["camera_calibration: Wrong number of arguments to function " name]);
%!   end_try_catch
%! endfor
%! fail ("camera_calibration (numel (rows))", "camera_calibration: Illegal function ID parameter");

% A rig whose second camera sees nothing is refused before any fit.
%!error <camera_calibration: camera 2 has no corner seen>
%! [pixels, views, corners, board] = board_views ();
%! out = cell (1, 10);
%! [out{:}] = camera_calibration (1, pixels, views, corners, ones (size (views)), board, ...
%!                                [480 640 480 640], zeros (1, 18), NaN (1, 18), [1 0]);
%!error <camera_calibration: cameras must be 1 or 2>
%! [pixels, views, corners, board] = board_views ();
%! out = cell (1, 10);
%! [out{:}] = camera_calibration (1, pixels, views, corners, 3 * ones (size (views)), board, ...
%!                                [480 640 480 640], zeros (1, 18), NaN (1, 18), [1 0]);
