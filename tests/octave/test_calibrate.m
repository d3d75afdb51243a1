## CataCamera.calibrate on synthetic views rendered here from the model's
## formulas (synthetic_views, with wrong corners from outlier_views): the fit
## reaches the optimum, its standard deviations cover the truth, wrong
## corners are found, the file and the camera hold the estimate; options,
## determinism and bad input.

%!function values = file_values (file)
%!  fid = fopen (file, "r");
%!  values = fread (fid, Inf, "double", 0, "ieee-le").';
%!  fclose (fid);
%!endfunction

%!function v = as_vector (s)
%!  v = [s.xi s.k1 s.k2 s.p1 s.p2 s.gamma1 s.gamma2 s.u0 s.v0];
%!endfunction

## The sets: narrow and wide fields of view, xi below, at and above 1, 5 to
## 25 views, partial views (corners outside the image are NaN), 2 % gross
## outliers in two of them.
%!test
%! sets = {
%!   "narrow, xi 0.8",       [0.8 -0.05 0.01 1e-3 -1e-3 720 725 320 240],      [480 640],   15, 0.3, 30,  0,    1
%!   "xi 1",                 [1.0 -0.1 0.02 1e-3 5e-4 400 402 512 384],        [768 1024],  15, 0.5, 70,  0,    2
%!   "wide, xi 1.7",         [1.7 -0.1 0.03 -1e-3 1e-3 700 700 640 512],       [1024 1280], 25, 0.5, 95,  0,    3
%!   "wide, xi 2.4",         [2.4 -0.05 0.01 1e-3 1e-3 1000 1000 1224 1024],   [2048 2448], 20, 1.0, 100, 0,    4
%!   "five views",           [0.9 -0.15 0.03 0 0 350 350 320 240],             [480 640],   5,  0.3, 80,  0,    8
%!   "outliers, xi 1.2",     [1.2 -0.1 0.02 1e-3 -1e-3 500 505 640 480],       [960 1280],  15, 0.5, 80,  0.02, 6
%!   "outliers, xi 0.9",     [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240],      [480 640],   12, 0.3, 70,  0.02, 7
%! };
%! for k = 1:rows (sets)
%!   [name, p, image_size, nviews, noise, field, fraction, seed] = sets{k, :};
%!   [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction);
%!   file = [tempname() ".dat"];
%!   [cam, report] = CataCamera.calibrate (points, board, image_size, file);
%!   estimate = as_vector (report.parameters);
%!   sigma = as_vector (report.sigma);
%!
%!   observed = vertcat (points{:});
%!   seen = ! isnan (observed(:, 1));
%!   wrong = vertcat (outlier{:});
%!   inlier = vertcat (report.inliers{:});
%!   assert (isequal (inlier, seen & ! wrong), "%s: the flagged corners are the wrong ones", name);
%!
%!   ## The true parameters and poses are a feasible point.
%!   residual = vertcat (report.residuals{:});
%!   truth = observed - vertcat (clean{:});
%!   sse = sum (sum (residual(inlier, :) .^ 2));
%!   sse_true = sum (sum (truth(inlier, :) .^ 2));
%!   assert (sse <= sse_true * (1 + 1e-12), "%s: sum of squares %.9g above the truth's %.9g", name, sse, sse_true);
%!   assert (report.rms, sqrt (sse / nnz (inlier)), 1e-12);
%!
%!   z = (estimate - p) ./ sigma;
%!   assert (all (abs (z) <= 4), "%s: |estimate - truth| / sigma = %s", name, mat2str (z, 3));
%!
%!   ## The file holds the estimate, the camera is the one read from it.
%!   assert (file_values (file), [estimate(1:5) 0 estimate(6:9) 0 0 0 image_size([2 1])]);
%!   assert (cam.getV (), [estimate(1:5) 0 0 estimate(6:9)]);
%!   assert (cam.file, file);
%!
%!   ## Residuals and poses against the module dioptre's projection.
%!   for v = 1:nviews
%!     R = report.R(:, :, v);
%!     assert (R.' * R, eye (3), 1e-12);
%!     assert (det (R), 1, 1e-12);
%!     P = R * board.' + report.t(:, v);
%!     [u, w] = cam.space2plane (P(1, :), P(2, :), P(3, :));
%!     assert (report.residuals{v}, points{v} - [u.', w.'], 1e-7);
%!     in = report.inliers{v};
%!     assert (report.view_rms(v), sqrt (mean (sum (report.residuals{v}(in, :) .^ 2, 2))), 1e-12);
%!   endfor
%!   assert (diag (report.correlation), ones (9, 1), 1e-12);
%!   assert (report.correlation, report.covariance ./ (sigma.' * sigma), 1e-12);
%!   assert (report.iterations > 0);
%!   clear cam;
%!   delete (file);
%! endfor

## Robust on clean data is the plain least-squares optimum (to the solver's
## convergence, far below sigma); with outliers
## and Robust off every seen corner is an inlier and the fit is dragged.
%!test
%! p = [1.2 -0.1 0.02 1e-3 -1e-3 500 505 640 480];
%! [points, board] = outlier_views (p, [960 1280], 12, 0.5, 11, 80, 0);
%! f1 = [tempname() ".dat"];
%! f2 = [tempname() ".dat"];
%! [~, robust] = CataCamera.calibrate (points, board, [960 1280], f1);
%! [~, plain] = CataCamera.calibrate (points, board, [960 1280], f2, "Robust", false);
%! assert (all (vertcat (robust.inliers{:}) == ! isnan (vertcat (points{:})(:, 1))));
%! assert (as_vector (robust.parameters), as_vector (plain.parameters), 1e-4 * as_vector (plain.sigma));
%! [points, board, outlier] = outlier_views (p, [960 1280], 12, 0.5, 11, 80, 0.02);
%! [~, dragged] = CataCamera.calibrate (points, board, [960 1280], f2, "robust", 0);
%! assert (isequal (vertcat (dragged.inliers{:}), ! isnan (vertcat (points{:})(:, 1))));
%! assert (dragged.rms > 2 * robust.rms);
%! delete (f1);
%! delete (f2);

## Fix holds values exactly, with sigma 0; Initial sets the start.
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = outlier_views (p, [480 640], 8, 0.3, 12, 70, 0);
%! file = [tempname() ".dat"];
%! cases = {
%!   {"Fix", {"p1", "p2"}},                                        [4 5],   [0 0]
%!   {"Fix", {"xi", "K2"}, "Initial", struct("xi", 0.9, "k2", 0.02)}, [1 3], [0.9 0.02]
%!   {"Fix", "u0", "Initial", struct("u0", 321.25)},               8,      321.25
%! };
%! for k = 1:rows (cases)
%!   [options, at, values] = cases{k, :};
%!   [cam, report] = CataCamera.calibrate (points, board, [480 640], file, options{:});
%!   estimate = as_vector (report.parameters);
%!   sigma = as_vector (report.sigma);
%!   assert (estimate(at), values);
%!   assert (sigma(at), zeros (size (at)));
%!   free = setdiff (1:9, at);
%!   assert (all (sigma(free) > 0));
%!   assert (all (abs (estimate(free) - p(free)) <= 4 * sigma(free)));
%!   assert (cam.getV ()([1:5 8:11])(at), values);
%!   assert (report.correlation(at, free), zeros (numel (at), numel (free)));
%!   clear cam;
%! endfor
%! delete (file);

## The same input gives the same bytes.
%!test
%! p = [1.7 -0.1 0.03 -1e-3 1e-3 700 700 640 512];
%! [points, board] = outlier_views (p, [1024 1280], 10, 0.5, 13, 95, 0.02);
%! f1 = [tempname() ".dat"];
%! f2 = [tempname() ".dat"];
%! [~, r1] = CataCamera.calibrate (points, board, [1024 1280], f1);
%! [~, r2] = CataCamera.calibrate (points, board, [1024 1280], f2);
%! assert (isequaln (r1, r2));
%! assert (isequal (fileread (f1), fileread (f2)));
%! delete (f1);
%! delete (f2);

## A view with fewer than four corners seen is skipped with a warning that
## names it; the others are calibrated.
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = outlier_views (p, [480 640], 8, 0.3, 12, 70, 0);
%! seen = find (! isnan (points{3}(:, 1)));
%! points{3}(seen(4:end), :) = NaN;
%! points{6}(:) = NaN;
%! file = [tempname() ".dat"];
%! lastwarn ("");
%! [cam, report] = CataCamera.calibrate (points, board, [480 640], file);
%! [message, id] = lastwarn ();
%! assert (id, "catadioptric:calibrate:viewSkipped");
%! assert (message, "Skipping view(s) 3, 6: fewer than four corners seen");
%! assert (all (isnan (report.R(:, :, 3)(:))) && all (isnan (report.t(:, 6))));
%! assert (! any (report.inliers{3}) && isnan (report.view_rms(6)));
%! assert (all (isfinite (report.view_rms([1 2 4 5 7 8]))));
%! clear cam;
%! delete (file);

## Bad input: an error with its identifier, and no file left behind (an
## existing file keeps its bytes).
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = outlier_views (p, [480 640], 6, 0.3, 14, 70, 0);
%! narrow_p = [0.8 -0.05 0.01 1e-3 -1e-3 1800 1810 320 240];
%! [narrow, narrow_board] = outlier_views (narrow_p, [480 640], 15, 0.3, 1, 12, 0);
%! three = cellfun (@(x) [x, x(:, 1)], points, "UniformOutput", false);
%! short = points;
%! short{2} = short{2}(1:end-1, :);
%! infinite = points;
%! infinite{4}(find (! isnan (infinite{4}(:, 1)), 1), 1) = Inf;
%! unseen = cellfun (@(x) NaN (size (x)), points, "UniformOutput", false);
%! line = board;
%! line(:, 2) = 0;
%! missing_dir = fullfile (tempname (), "calib.dat");
%! S = [480 640];
%! cases = {
%!   {5, board, S},                      "noViews"
%!   {{}, board, S},                     "noViews"
%!   {three, board, S},                  "viewShape"
%!   {[points(1:2), {"abc"}], board, S}, "viewShape"
%!   {infinite, board, S},               "viewShape"
%!   {short, board, S},                  "countMismatch"
%!   {points, board(:, [1 2 3 3]), S},   "board"
%!   {points, [board(1:end-1, :); NaN 0 0], S}, "board"
%!   {points, board, 640},               "imageSize"
%!   {points, board, [0 640]},           "imageSize"
%!   {points, board, [480.5 640]},       "imageSize"
%!   {points, board, [NaN 640]},         "imageSize"
%!   {unseen, board, S},                 "noCorners"
%!   {points, line, S},                  "degenerate"
%!   {narrow, narrow_board, S},          "degenerate"
%!   {points, board, S, "Fix", {"zeta"}},    "options"
%!   {points, board, S, "Fix", {"xi"}},      "options"
%!   {points, board, S, "Robust", 2},        "options"
%!   {points, board, S, "Initial"},          "options"
%!   {points, board, S, "Initial", struct("gamma", 3)}, "options"
%!   {points, board, S, "Speed", 1},         "options"
%!   {points, board},                    "arguments"
%! };
%! existing = [tempname() ".dat"];
%! fid = fopen (existing, "w");
%! fwrite (fid, "keep");
%! fclose (fid);
%! for k = 1:rows (cases)
%!   [args, id] = cases{k, :};
%!   for target = {[tempname() ".dat"], existing}
%!     call = args;
%!     if (numel (call) >= 3)
%!       call = [call(1:3), target, call(4:end)];
%!     endif
%!     try
%!       CataCamera.calibrate (call{:});
%!       error ("case %d (%s) did not fail", k, id);
%!     catch err
%!       assert (strcmp (err.identifier, ["catadioptric:calibrate:" id]), "case %d: %s %s", k, ...
%!               err.identifier, err.message);
%!     end_try_catch
%!     if (strcmp (target{1}, existing))
%!       assert (fileread (existing), "keep");
%!     else
%!       assert (! exist (target{1}, "file"), "case %d left a file", k);
%!     endif
%!   endfor
%! endfor
%! try
%!   CataCamera.calibrate (points, board, S, missing_dir);
%!   error ("an unwritable file did not fail");
%! catch err
%!   assert (err.identifier, "catadioptric:calibrate:file");
%!   assert (err.message, sprintf ("Cannot write the calibration file '%s'", missing_dir));
%! end_try_catch
%! delete (existing);

## Messages that say what is wrong.
%!error <View 2 has 62 rows but the board has 63 corners>
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 3, 0.3, 14, 70);
%! points{2}(end, :) = [];
%! CataCamera.calibrate (points, board, [480 640], [tempname() ".dat"]);
%!error <Degenerate calibration: the board's corners are collinear>
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 3, 0.3, 14, 70);
%! board(:, 1) = 0;
%! CataCamera.calibrate (points, board, [480 640], [tempname() ".dat"]);
%!error <Calibration failed: the corners do not fit the camera model>
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 6, 0.3, 14, 70);
%! rand ("seed", 3);
%! points = cellfun (@(x) rand (size (x)) .* [639 479], points, "UniformOutput", false);
%! CataCamera.calibrate (points, board, [480 640], [tempname() ".dat"]);

## The example behind `make demo`: the estimate within 4 sigma of the truth,
## the fit at most the true camera's RMS, the ten wrong corners found and
## nothing else, its two files where it says.
%!test
%! out_dir = tempname ();
%! mkdir (out_dir);
%! example = fullfile (getenv ("SOURCE_DIR"), "examples", "calibrate_synthetic.m");
%! [out, err, status] = octave_child (sprintf ("addpath ('%s'); cd ('%s'); output_dir = '%s'; source ('%s');", ...
%!                                             fullfile (getenv ("SOURCE_DIR"), "matlab"), ...
%!                                             out_dir, out_dir, example));
%! assert (status, 0, err);
%! number = "[-+0-9.e]+";
%! z = regexp (out, sprintf ("^(?:xi|k1|k2|p1|p2|gamma1|gamma2|u0|v0) +%s +%s +%s +(%s)$", ...
%!                          number, number, number, number), "tokens", "lineanchors");
%! z = cellfun (@(t) str2double (t{1}), z);
%! assert (numel (z), 9);
%! assert (all (abs (z) <= 4));
%! rms = str2double (regexp (out, "RMS over the inliers: (\\S+) px \\(the true camera: (\\S+) px\\)", "tokens", "once"));
%! assert (rms(1) <= rms(2));
%! assert (! isempty (strfind (out, "Corners found wrong: 10 of the 10 made wrong, 0 others")));
%! for f = {"calibrate_synthetic.dat", "calibrate_synthetic.png"}
%!   file = fullfile (out_dir, f{1});
%!   assert (! isempty (strfind (out, file)));
%!   info = dir (file);
%!   assert (info.bytes >= 120);
%!   delete (file);
%! endfor
%! rmdir (out_dir);

## The module called directly: every malformed argument is an error with its
## message, never a crash (the suite runs under the sanitizers too).
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 4, 0.3, 15, 70);
%! N = rows (board);
%! uv = vertcat (points{:});
%! views = kron ((1:4).', ones (N, 1));
%! corners = repmat ((1:N).', 4, 1);
%! ok = {uv, views, corners, board, [480 640], zeros(1, 9), NaN(1, 9), [1 0]};
%! id = function_ids ();
%! with = @(k, value) [ok(1:k-1), {value}, ok(k+1:end)];
%! gap = views;
%! gap(views == 2) = 3;
%! cases = {
%!   {},                                   "Wrong number of arguments to function calibrate"
%!   ok(1:7),                              "Wrong number of arguments to function calibrate"
%!   with(1, single(uv)),                  "Expecting real double matrix for argument pixels"
%!   with(1, complex(uv)),                 "Expecting real double matrix for argument pixels"
%!   with(1, reshape(uv, [], 2, 1, 1) + zeros(1, 1, 2)), "Error in dimension of argument pixels"
%!   with(1, [uv, uv(:, 1)]),              "Error in dimension of argument pixels"
%!   with(1, zeros(0, 2)),                 "Error in dimension of argument views"
%!   with(2, views + 0.5),                 "views must be whole numbers from 1 to the number of rows"
%!   with(2, 0 * views),                   "views must be whole numbers from 1 to the number of rows"
%!   with(2, NaN(size(views))),            "views must be whole numbers from 1 to the number of rows"
%!   with(3, corners + N),                 "corners must be whole numbers from 1 to the number of board corners"
%!   with(4, board(:, 1:2)),               "Error in dimension of argument board"
%!   with(4, [board(1:end-1, :); Inf 0 0]), "board coordinates must be finite"
%!   with(5, [NaN 640]),                   "image_size must be two positive numbers"
%!   with(5, 640),                         "Error in dimension of argument image_size"
%!   with(6, 2 * ones(1, 9)),              "fixed values must be 0 or 1"
%!   with(6, [1 zeros(1, 8)]),             "a fixed xi, gamma1 or gamma2 needs an initial value"
%!   with(7, [Inf NaN(1, 8)]),             "initial values must be finite or NaN"
%!   with(8, 1),                           "Error in dimension of argument options"
%!   with(2, views(1:end-1)),              "Error in dimension of argument views"
%!   with(3, [corners; 1]),                "Error in dimension of argument corners"
%!   with(4, zeros(0, 3)),                 "Error in dimension of argument board"
%!   with(6, zeros(1, 8)),                 "Error in dimension of argument fixed"
%!   with(7, [Inf NaN(1, 8)].'),           "initial values must be finite or NaN"
%!   with(2, single(views(1:end-1))),      "Error in dimension of argument views"
%!   with(2, single(views)),               "Expecting real double matrix for argument views"
%!   with(1, NaN(size(uv))),               "no corner is seen"
%!   with(2, gap),                         "view 2 has no corner seen"
%! };
%! for k = 1:rows (cases)
%!   [args, message] = cases{k, :};
%!   out = cell (1, 7);
%!   try
%!     [out{:}] = camera_calibration (id.calibrate, args{:});
%!     error ("case %d did not fail", k);
%!   catch err
%!     assert (err.message, ["camera_calibration: " message]);
%!   end_try_catch
%! endfor
%! fail ("camera_calibration (id.calibrate_stereo + 1, ok{:})", "Illegal function ID parameter");
%! ## Every parameter fixed: the poses alone are fitted, the covariance is 0.
%! [est, C, R, t, res, inl, it] = camera_calibration (id.calibrate, ok{1:5}, ones (1, 9), p, [0 0]);
%! assert (est, p);
%! assert (C, zeros (9));
%! assert (size (R), [3 3 4]);
%! assert (size (res), size (uv));
%! assert (isequal (inl, double (! isnan (uv(:, 1)))));

%!function [out, cam, report] = evalc_calibrate (points, board, file)
%!  out = evalc ("[cam, report] = CataCamera.calibrate (points, board, [480 640], file, 'Verbose', true);");
%!endfunction

## Verbose: the starts and stages as the solver goes, then the estimate.
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 4, 0.3, 15, 70);
%! file = [tempname() ".dat"];
%! [out, cam, report] = evalc_calibrate (points, board, file);
%! assert (! isempty (strfind (out, "closed-form focal length at xi = 1")));
%! assert (! isempty (regexp (out, "start xi = 0.30, gamma = [0-9.]+: xi", "once")));
%! assert (! isempty (strfind (out, sprintf ("rms %.4f px over", report.rms))));
%! assert (! isempty (regexp (out, "\n  gamma1 +[0-9.]+ \\+- [0-9.]+\n", "once")));
%! clear cam;
%! delete (file);

## image_size is [rows cols]: a corner off the image is refused, naming the
## view, the corner and the size, and saying when the swapped size holds
## every corner; the file's region of interest is (0, 0) to (cols, rows).
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 6, 0.3, 14, 70);
%! shifted = cellfun (@(x) x + [500 0], points, "UniformOutput", false);
%! v = find (cellfun (@(x) any (x(:, 1) > 479.5), points), 1);
%! c = find (points{v}(:, 1) > 479.5, 1);
%! cases = {
%!   points,  [640 480], sprintf("View %d, corner %d at (u, v) = (%.6g, %.6g) lies outside the image of 640 rows and 480 cols (image_size [rows cols] = [640 480]: u from -0.5 to 479.5, v from -0.5 to 639.5); every corner lies inside an image of 480 rows and 640 cols: is image_size given as [cols rows]?", v, c, points{v}(c, :))
%!   points,  [240 320], "lies outside the image of 240 rows and 320 cols (image_size [rows cols] = [240 320]: u from -0.5 to 319.5, v from -0.5 to 239.5)"
%!   points,  [1 1],     "lies outside the image of 1 rows and 1 cols"
%!   shifted, [480 640], "lies outside the image of 480 rows and 640 cols"
%! };
%! for k = 1:rows (cases)
%!   [views, image_size, message] = cases{k, :};
%!   file = [tempname() ".dat"];
%!   try
%!     CataCamera.calibrate (views, board, image_size, file);
%!     error ("case %d did not fail", k);
%!   catch err
%!     assert (err.identifier, "catadioptric:calibrate:outsideImage");
%!     assert (! isempty (strfind (err.message, message)), "case %d: %s", k, err.message);
%!     assert (isempty (strfind (err.message, "[cols rows]")) == (k > 1), "case %d", k);
%!   end_try_catch
%!   assert (! exist (file, "file"));
%! endfor
%! ## Corners on the last half pixel are on the image.
%! edge = points;
%! edge{1}(1, :) = [639.5 479.5];
%! edge{2}(1, :) = [-0.5 -0.5];
%! file = [tempname() ".dat"];
%! [cam, report] = CataCamera.calibrate (edge, board, [480 640], file);
%! assert (file_values (file)(12:15), [0 0 640 480]);
%! clear cam;
%! delete (file);
%! fail ("CataCamera.calibrate (points, board, [2e9 2e9], [tempname() '.dat'])", ...
%!       "image_size \\[2e\\+09 2e\\+09\\] is larger than any image: rows and cols are at most 1e9");

%!function [ids, messages] = calibrate_warnings (points, board, image_size, ids)
%!  state = warning ();
%!  messages = cell (size (ids));
%!  for k = 1:numel (ids)
%!    warning ("off", "all");
%!    warning ("on", ids{k});
%!    lastwarn ("");
%!    file = [tempname() ".dat"];
%!    unwind_protect
%!      [cam, report] = CataCamera.calibrate (points, board, image_size, file);
%!      clear cam;
%!      delete (file);
%!    unwind_protect_cleanup
%!      warning (state);
%!    end_unwind_protect
%!    [messages{k}, id] = lastwarn ();
%!    if (! strcmp (id, ids{k}))
%!      messages{k} = "";
%!    endif
%!  endfor
%!endfunction

## Answers weaker than they look are said: one view, copies of a view, a
## principal point off the image, parameters the views barely determine,
## two minima of about equal fit; a well-posed set gives none of these.
%!test
%! ids = {"catadioptric:calibrate:oneView", "catadioptric:calibrate:duplicateViews", ...
%!        "catadioptric:calibrate:principalPoint", "catadioptric:calibrate:weak", ...
%!        "catadioptric:calibrate:ambiguous"};
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = outlier_views (p, [480 640], 6, 0.3, 14, 70, 0);
%! [good, good_board] = outlier_views ([1.0 -0.1 0.02 1e-3 5e-4 400 402 512 384], [768 1024], 15, 0.5, 2, 70, 0);
%! [off_centre] = synthetic_views ([0.9 -0.1 0.02 0 0 350 350 700 240], [480 640], 8, 0.3, 5, 60);
%! cases = {
%!   "one view",   points(1),                                      [480 640],  [1 0 0 1 1]
%!   "copies",     [points(1:3), points(2), points(5:6), points(2)], [480 640], [0 1 0 0 0]
%!   "off centre", off_centre,                                     [480 640],  [0 0 1 0 0]
%!   "well posed", good,                                           [768 1024], [0 0 0 0 0]
%! };
%! for k = 1:rows (cases)
%!   [name, views, image_size, expected] = cases{k, :};
%!   b = board;
%!   if (k == 4)
%!     b = good_board;
%!   endif
%!   [~, messages] = calibrate_warnings (views, b, image_size, ids);
%!   said = ! cellfun (@isempty, messages);
%!   assert (isequal (said(1:3), logical (expected(1:3))), "%s: %s", name, strjoin (messages, " | "));
%!   if (any (k == [1 4]))   # the other sets, of few views, may well have weak terms
%!     assert (isequal (said(4:5), logical (expected(4:5))), "%s: %s", name, strjoin (messages, " | "));
%!   endif
%! endfor
%! [~, m] = calibrate_warnings ([points(1:3), points(2), points(5:6), points(2)], board, [480 640], ids(2));
%! assert (m{1}, ["The same view is given more than once (view 2 is repeated as view(s) 4, 7): " ...
%!                "copies add no information but shrink every sigma; give each view once"]);
%! [~, m] = calibrate_warnings (points(1), board, [480 640], ids([4 5]));
%! assert (! isempty (regexp (m{1}, "^The views barely determine xi = [-0-9.e+]+ \\+- [0-9.e+]+, .*'Fix'.*image's edge$")), m{1});
%! assert (! isempty (regexp (m{2}, "^Two minima fit the corners about equally: sum of squares [0-9.]+ at xi = [0-9.]+ and [0-9.]+ at xi = [0-9.]+ \\(closer than the chi-square margin 3.84 s\\^2")), m{2});
%! ## The other minimum is in the report, at an SSE within the margin.
%! warning ("off", "all", "local");
%! file = [tempname() ".dat"];
%! [cam, report] = CataCamera.calibrate (points(1), board, [480 640], file);
%! a = report.alternative;
%! assert (abs (a.parameters.xi - report.parameters.xi) > report.sigma.xi);
%! assert (abs (a.sse - a.sse_best) < 3.84 * a.variance);
%! assert (a.sse_best, sum (sum (vertcat (report.residuals{:}) .^ 2)), 1e-9);
%! clear cam;
%! delete (file);

## The report says how the fit went: rms over the inliers and rms_all over
## every corner seen (recomputed here from the camera's projection), and
## why the solver stopped.
%!test
%! p = [1.2 -0.1 0.02 1e-3 -1e-3 500 505 640 480];
%! [points, board, outlier] = outlier_views (p, [960 1280], 10, 0.5, 11, 80, 0.02);
%! file = [tempname() ".dat"];
%! [cam, report] = CataCamera.calibrate (points, board, [960 1280], file);
%! sq = [];
%! for v = 1:numel (points)
%!   P = report.R(:, :, v) * board.' + report.t(:, v);
%!   [u, w] = cam.space2plane (P(1, :), P(2, :), P(3, :));
%!   d = points{v} - [u.', w.'];
%!   sq = [sq; sum(d(! isnan (d(:, 1)), :) .^ 2, 2)];
%! endfor
%! assert (report.rms_all, sqrt (mean (sq)), 1e-6);
%! assert (report.rms_all > 2 * report.rms);
%! assert (report.converged, true);
%! assert (any (strcmp (report.termination, {"the cost no longer changed (function tolerance)", ...
%!   "the gradient vanished (gradient tolerance)", "the step no longer changed the parameters (parameter tolerance)"})));
%! clear cam;
%! [cam, clean] = CataCamera.calibrate (outlier_views (p, [960 1280], 10, 0.5, 11, 80, 0), board, [960 1280], file);
%! assert (clean.rms_all, clean.rms, 1e-12);
%! clear cam;
%! delete (file);

## The robust fit is the clean fit, with exactly the wrong corners flagged,
## for gross corners anywhere on the image: one, or 1 % to 5 % of them, 10 px
## to the image's size away; for a narrow and a wide camera.
%!test
%! cameras = {
%!   [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240],     [480 640],   12, 0.3, 70,  7, {[10 20], [20 200], [200 400], [400 800], [10 1e4]}, [0 0.01 0.02 0.05]
%!   [2.4 -0.05 0.01 1e-3 1e-3 1000 1000 1224 1024], [2048 2448], 20, 1.0, 100, 4, {[10 20], [200 1000], [10 1e5]},                      [0 0.01 0.05]
%! };
%! file = [tempname() ".dat"];
%! for c = 1:rows (cameras)
%!   [p, S, nviews, noise, field, seed, distances, shares] = cameras{c, :};
%!   [clean_views, board] = outlier_views (p, S, nviews, noise, seed, field, 0);
%!   [cam, clean] = CataCamera.calibrate (clean_views, board, S, file, "Quiet", true);
%!   reference = as_vector (clean.parameters);
%!   sigma = as_vector (clean.sigma);
%!   for distance = distances
%!     for share = shares
%!       [points, board, outlier] = outlier_views (p, S, nviews, noise, seed, field, share, distance{1});
%!       if (share == 0)   # one corner, anywhere on the image at that distance
%!         [moved, ~, one] = outlier_views (p, S, nviews, noise, seed, field, 0.2, distance{1});
%!         k = find (one{5}, 1);
%!         points{5}(k, :) = moved{5}(k, :);
%!         outlier{5}(k) = true;
%!       endif
%!       [cam, report] = CataCamera.calibrate (points, board, S, file, "Quiet", true);
%!       wrong = vertcat (outlier{:});
%!       seen = ! isnan (vertcat (points{:})(:, 1));
%!       assert (isequal (vertcat (report.inliers{:}), seen & ! wrong), ...
%!               "camera %d, %d-%d px, share %g: %d wrong kept, %d good dropped", c, distance{1}, share, ...
%!               nnz (vertcat (report.inliers{:}) & wrong), nnz (! vertcat (report.inliers{:}) & seen & ! wrong));
%!       z = (as_vector (report.parameters) - reference) ./ sigma;
%!       assert (all (abs (z) < 1), "camera %d, %d-%d px, share %g: z %s", c, distance{1}, share, mat2str (z, 2));
%!     endfor
%!   endfor
%! endfor
%! clear cam;
%! delete (file);

## Corners that are no views of the board are refused at the starts, before
## the finalists are refined.
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = synthetic_views (p, [480 640], 20, 0.3, 14, 70);
%! rand ("seed", 4);
%! points = cellfun (@(x) rand (size (x)) .* [639 479], points, "UniformOutput", false);
%! file = [tempname() ".dat"];
%! out = "";
%! try
%!   out = evalc ("CataCamera.calibrate (points, board, [480 640], file, 'Verbose', true);");
%!   error ("random corners calibrated");
%! catch err
%!   assert (err.identifier, "catadioptric:calibrate:failed");
%!   assert (strncmp (err.message, "Calibration failed: the corners do not fit the camera model", 59));
%! end_try_catch
%! assert (! exist (file, "file"));

## Initial values that are no camera are refused; values far from the
## camera make one start that the calibration's own starts beat, the result
## is the fit without them, and a warning names them as the problem; a
## board far from its origin calibrates as the centred one.
%!test
%! p = [0.9 -0.1 0.02 0 0 350 350 320 240];
%! [points, board] = outlier_views (p, [480 640], 6, 0.3, 14, 70, 0);
%! file = [tempname() ".dat"];
%! for bad = {struct("xi", -5), "Option Initial: xi = -5 is no camera (xi must be above -1)"
%!            struct("gamma1", 0), "Option Initial: gamma1 = 0 is no camera (a focal length must be above 0)"}.'
%!   try
%!     CataCamera.calibrate (points, board, [480 640], file, "Initial", bad{1});
%!     error ("%s did not fail", bad{2});
%!   catch err
%!     assert (err.identifier, "catadioptric:calibrate:options");
%!     assert (err.message, bad{2});
%!   end_try_catch
%!   assert (! exist (file, "file"));
%! endfor
%! [cam, plain] = CataCamera.calibrate (points, board, [480 640], file, "Quiet", true);
%! cases = {
%!   struct("gamma1", 1e6, "gamma2", 1e6),     "The start from the Initial values (gamma1 = 1e+06, gamma2 = 1e+06) fits worse (capped sum of squares "
%!   struct("gamma1", 1e-300),                 "The start from the Initial values (gamma1 = 1e-300) placed no view: the initial values are the problem"
%!   struct("gamma1", 1e300, "gamma2", 1e300), "The start from the Initial values (gamma1 = 1e+300, gamma2 = 1e+300) placed no view"
%!   struct("u0", 1e5),                        "The start from the Initial values (u0 = 100000) fits worse"
%!   struct("xi", 0.9, "gamma1", 350),         ""
%! };
%! state = warning ();
%! for k = 1:rows (cases)
%!   [initial, message] = cases{k, :};
%!   warning ("off", "all");
%!   warning ("on", "catadioptric:calibrate:initial");
%!   lastwarn ("");
%!   [cam, report] = CataCamera.calibrate (points, board, [480 640], file, "Initial", initial, "Quiet", true);
%!   warning (state);
%!   [said, id] = lastwarn ();
%!   assert (isempty (said) == isempty (message) && strncmp ([said " "], [message " "], numel (message) + isempty (message)), ...
%!           "case %d: %s", k, said);
%!   assert (isempty (said) || strcmp (id, "catadioptric:calibrate:initial"));
%!   assert (as_vector (report.parameters), as_vector (plain.parameters), 1e-4 * as_vector (plain.sigma));
%! endfor
%! clear cam;
%! [cam, a] = CataCamera.calibrate (points, board, [480 640], file);
%! clear cam;
%! c = [1e4; -1e4; 1e4];
%! [cam, b] = CataCamera.calibrate (points, board + c.', [480 640], file);
%! clear cam;
%! assert (as_vector (b.parameters), as_vector (a.parameters), 1e-6 * as_vector (a.sigma));
%! assert (b.R, a.R, 1e-9);
%! for v = 1:numel (points)
%!   assert (b.t(:, v) + b.R(:, :, v) * c, a.t(:, v), 1e-8);
%! endfor
%! delete (file);

## Quiet: the calibrated camera prints nothing when made or freed; nothing
## reaches standard error (the solver's log goes to Verbose only), and
## Verbose prints the stages on standard output.
%!test
%! code = ["addpath (fullfile (getenv ('SOURCE_DIR'), 'tests', 'octave'));\n" ...
%!         "warning ('off', 'all');\n" ...
%!         "[points, board] = outlier_views ([0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240], [480 640], 8, 0.3, 7, 70, 0.05, [10 1e4]);\n" ...
%!         "printf ('<quiet>\\n');\n" ...
%!         "[cam, report] = CataCamera.calibrate (points, board, [480 640], 'q.dat', 'Quiet', true);\n" ...
%!         "clear cam;  delete ('q.dat');\n" ...
%!         "printf ('</quiet>\\n');\n" ...
%!         "[cam, report] = CataCamera.calibrate (points, board, [480 640], 'q.dat', 'Quiet', true, 'Verbose', true);\n" ...
%!         "clear cam;  delete ('q.dat');\n" ...
%!         "[cam, report] = CataCamera.calibrate (points, board, [480 640], 'q.dat');\n" ...
%!         "clear cam;  delete ('q.dat');\n"];
%! [out, err] = camera_child (code);
%! assert (err, "");
%! quiet = regexp (out, "<quiet>\n(.*)</quiet>", "tokens", "once");
%! assert (quiet{1}, "");
%! assert (! isempty (strfind (out, "closed-form focal length at xi = 1")));
%! assert (! isempty (regexp (out, "\nxi = [-0-9.e]+, k1 = ", "once")));
%! assert (! isempty (strfind (out, "Destroying class CataCamera!")));
%! assert (numel (strfind (out, "Destroying class CataCamera!")), 1);
