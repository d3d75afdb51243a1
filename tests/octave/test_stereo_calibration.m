## CataCamera.calibrate_stereo on synthetic rigs with known truth (baselines
## 0.1 to 1 m, xi below, at and above 1, views seen by one camera only, 2 %
## gross outliers): both cameras and camera 2's pose within 4 sigma of the
## truth, the fit's RMS at most the true rig's over the same corners, the
## wrong corners found; sigma against the spread over repeated noise draws;
## the same bits for the same input; bad input refused with identifiers and
## no file written.

## The rotation vector of a rotation matrix (the inverse of rotation_matrix).
%!function w = rotation_vector (R)
%!  a = acos (max (-1, min (1, (trace (R) - 1) / 2)));
%!  w = [R(3, 2) - R(2, 3); R(1, 3) - R(3, 1); R(2, 1) - R(1, 2)] / 2;
%!  if (a > 1e-12)
%!    w *= a / sin (a);
%!  endif
%!endfunction

%!function v = values_of (s)
%!  v = cell2mat (struct2cell (s)).';
%!endfunction

## The rigs: name, the cameras' parameters, camera 2's rotation (vector) and
## centre in camera 1's frame, views, noise, the views seen by camera 1 only
## and by camera 2 only, the share of outliers, the seed.
%!function rigs = rig_table ()
%!  rigs = {
%!    "0.1 m, xi 0.8 and 1.0", [0.8 -0.08 0.015 1e-3 1e-3 300 300 320 240], ...
%!      [1.0 -0.1 0.02 5e-4 -5e-4 340 342 322 238], [0.01 -0.03 0.02], [0.1; 0; 0], ...
%!      18, 0.3, [], [], 0, 1
%!    "0.4 m, xi 1.0 and 1.6, one-camera views", [1.0 -0.1 0.02 1e-3 5e-4 330 332 320 240], ...
%!      [1.6 -0.08 0.01 0 1e-3 480 482 318 242], [0.02 -0.15 0.01], [0.4; 0.02; -0.01], ...
%!      20, 0.3, [3 9], 14, 0, 2
%!    "1 m, xi 0.6 and 1.3, one-camera views, 2 % outliers", [0.6 -0.05 0.01 1e-3 -1e-3 260 262 320 240], ...
%!      [1.3 -0.1 0.02 -5e-4 5e-4 400 400 322 236], [-0.02 -0.25 0.03], [1.0; -0.03; 0.1], ...
%!      22, 0.4, 5, [11 17], 0.02, 3
%!  };
%!endfunction

## The rig of the corners PTS1 and PTS2 (480 x 640 images both) calibrated
## into scratch files, removed after; k1 trades with xi on these sets, so
## its warning is expected and silenced.
%!function [cam1, cam2, R, t, rep] = calibrate_rig (pts1, pts2, board)
%!  f1 = [tempname() ".dat"];
%!  f2 = [tempname() ".dat"];
%!  state = warning ("off", "catadioptric:calibrate:weak");
%!  unwind_protect
%!    [cam1, cam2, R, t, rep] = CataCamera.calibrate_stereo (pts1, pts2, board, [480 640], ...
%!                                                           [480 640], f1, f2, "Quiet", true);
%!  unwind_protect_cleanup
%!    warning (state);
%!    delete (f1);
%!    delete (f2);
%!  end_unwind_protect
%!endfunction

%!function [pts1, pts2, board, truth, R, t] = rig_views (row)
%!  [~, p1, p2, w, centre, nviews, noise, only1, only2, fraction, seed] = row{:};
%!  R = rotation_matrix (w);
%!  t = -R * centre;
%!  only = zeros (nviews, 1);
%!  only(only1) = 1;
%!  only(only2) = 2;
%!  [pts1, pts2, board, truth] = stereo_views (p1, p2, R, t, [480 640], nviews, noise, ...
%!                                             seed, only, fraction);
%!endfunction

%!test
%! rigs = rig_table ();
%! for k = 1:rows (rigs)
%!   [name, p1, p2, w, ~, nviews, ~, only1, only2, fraction] = rigs{k, :};
%!   [pts1, pts2, board, truth, R, t] = rig_views (rigs(k, :));
%!   [cam1, cam2, Re, te, rep] = calibrate_rig (pts1, pts2, board);
%!   z = [(values_of(rep.parameters1) - p1) ./ values_of(rep.sigma1), ...
%!        (values_of(rep.parameters2) - p2) ./ values_of(rep.sigma2), ...
%!        ((rotation_vector (Re) - w(:)) ./ rep.sigma_rotation).', ((te - t) ./ rep.sigma_t).'];
%!   assert (all (abs (z) <= 4), "%s: z up to %.2f", name, max (abs (z)));
%!   assert (isequal (cam1.parameters ().xi, rep.parameters1.xi) && isequal (cam2.parameters ().xi, rep.parameters2.xi));
%!   ## The fit's RMS at most the true rig's over the fit's inliers.
%!   sq_fit = [];
%!   sq_true = [];
%!   points = [pts1, pts2];
%!   for v = 1:nviews
%!     for c = 1:2
%!       in = rep.inliers{v, c};
%!       sq_fit = [sq_fit; sum(rep.residuals{v, c}(in, :) .^ 2, 2)];
%!       sq_true = [sq_true; sum((points{v, c}(in, :) - truth.clean{v, c}(in, :)) .^ 2, 2)];
%!       ## Every wrong corner is found; a few right ones may go with them.
%!       assert (! any (in & truth.outlier{v, c}), "%s: view %d camera %d", name, v, c);
%!     endfor
%!   endfor
%!   assert (sqrt (mean (sq_fit)), rep.rms, 1e-12);
%!   assert (rep.rms <= sqrt (mean (sq_true)), "%s: rms %.4f, truth %.4f", name, rep.rms, sqrt (mean (sq_true)));
%!   seen = cellfun (@(uv) any (isfinite (uv(:, 1))), points);
%!   assert (sum (cellfun (@sum, rep.inliers(:))) >= 0.99 * (1 - fraction) * sum (cellfun (@(uv) sum (isfinite (uv(:, 1))), points(:))));
%!   assert (isnan (rep.view_rms), ! seen);
%!   assert (all (isnan (rep.view_rms(only1, 2))) && all (isnan (rep.view_rms(only2, 1))));
%!   assert (size (rep.board_R), [3 3 nviews]);
%!   assert (max (abs (rep.board_t(:) - truth.board_t(:))) < 0.01);
%!   clear cam1 cam2;
%! endfor

## Sigma against the spread of the estimates over repeated noise draws of
## one rig: within a factor of 1.5 for every parameter and the pose.
%!test
%! rig = rig_table ()(1, :);
%! rig{6} = 25;
%! rig{7} = 0;
%! [clean1, clean2, board, ~, R, t] = rig_views (rig);
%! draws = 40;
%! estimates = zeros (draws, 24);
%! sigmas = zeros (draws, 24);
%! randn ("seed", 7);
%! noisy = @(pts) cellfun (@(uv) uv + 0.3 * randn (size (uv)), pts, "UniformOutput", false);
%! for d = 1:draws
%!   [~, ~, Re, te, rep] = calibrate_rig (noisy (clean1), noisy (clean2), board);
%!   estimates(d, :) = [values_of(rep.parameters1), values_of(rep.parameters2), ...
%!                      rotation_vector(Re).', te.'];
%!   sigmas(d, :) = [values_of(rep.sigma1), values_of(rep.sigma2), rep.sigma_rotation.', rep.sigma_t.'];
%! endfor
%! ratio = std (estimates) ./ mean (sigmas);
%! assert (all (ratio > 1 / 1.5 & ratio < 1.5), "spread / sigma from %.2f to %.2f", min (ratio), max (ratio));

## The same input gives the same bits: the outputs and the files.
%!test
%! rig = rig_table ()(3, :);
%! [pts1, pts2, board] = rig_views (rig);
%! files = {[tempname() ".dat"], [tempname() ".dat"], [tempname() ".dat"], [tempname() ".dat"]};
%! unwind_protect
%!   [c1, c2, R1, t1, rep1] = CataCamera.calibrate_stereo (pts1, pts2, board, [480 640], [480 640], files{1:2}, "Quiet", true);
%!   [c3, c4, R2, t2, rep2] = CataCamera.calibrate_stereo (pts1, pts2, board, [480 640], [480 640], files{3:4}, "Quiet", true);
%!   assert (isequaln (R1, R2) && isequaln (t1, t2) && isequaln (rep1, rep2));
%!   for k = 1:2
%!     fa = fopen (files{k});  a = fread (fa, Inf, "uint8=>uint8");  fclose (fa);
%!     fb = fopen (files{k + 2});  b = fread (fb, Inf, "uint8=>uint8");  fclose (fb);
%!     assert (isequal (a, b));
%!   endfor
%!   clear c1 c2 c3 c4;
%! unwind_protect_cleanup
%!   for k = 1:4
%!     if (exist (files{k}, "file"))
%!       delete (files{k});
%!     endif
%!   endfor
%! end_unwind_protect

## Bad input: each case's identifier, and neither file written.
%!test
%! rig = rig_table ()(1, :);
%! [p1, p2, board] = rig_views (rig);
%! nan_views = @(pts) cellfun (@(uv) NaN (size (uv)), pts, "UniformOutput", false);
%! half1 = p1;  half1(10:end) = nan_views (p1(10:end));
%! half2 = p2;  half2(1:9) = nan_views (p2(1:9));
%! outside = p2;  outside{4}(1, :) = [700 100];
%! short = p1;  short{2} = short{2}(1:10, :);
%! f1 = [tempname() ".dat"];
%! f2 = [tempname() ".dat"];
%! size_ = [480 640];
%! cases = {
%!   {p1, p2(1:end-1), board, size_, size_, f1, f2},              "catadioptric:calibrate:viewCount"
%!   {1, p2, board, size_, size_, f1, f2},                        "catadioptric:calibrate:noViews"
%!   {p1, {}, board, size_, size_, f1, f2},                       "catadioptric:calibrate:noViews"
%!   {short, p2, board, size_, size_, f1, f2},                    "catadioptric:calibrate:countMismatch"
%!   {p1, p2, board(:, 1), size_, size_, f1, f2},                 "catadioptric:calibrate:board"
%!   {p1, p2, board, size_, [480 0], f1, f2},                     "catadioptric:calibrate:imageSize"
%!   {p1, outside, board, size_, size_, f1, f2},                  "catadioptric:calibrate:outsideImage"
%!   {p1, nan_views(p2), board, size_, size_, f1, f2},            "catadioptric:calibrate:noViews"
%!   {half1, half2, board, size_, size_, f1, f2},                 "catadioptric:calibrate:noCommonView"
%!   {p1, p2([2:end 1]), board, size_, size_, f1, f2},            "catadioptric:calibrate:failed"
%!   {p1, p2, board, size_, size_, f1, f1},                       "catadioptric:calibrate:file"
%!   {p1, p2, board, size_, size_, f1, 3},                        "catadioptric:calibrate:file"
%!   {p1, p2, board, size_, size_, f1, f2, "Fix2", {"xi"}},       "catadioptric:calibrate:options"
%!   {p1, p2, board, size_, size_, f1, f2, "Fix", {"xi"}},        "catadioptric:calibrate:options"
%!   {p1, p2, board, size_, size_, f1, f2, "Initial1", 3},        "catadioptric:calibrate:options"
%!   {p1, p2, board, size_, size_, f1, f2, "Robust"},             "catadioptric:calibrate:options"
%!   {p1, p2, board, size_, size_, f1},                           "catadioptric:calibrate:arguments"
%! };
%! for k = 1:rows (cases)
%!   [args, id] = cases{k, :};
%!   try
%!     CataCamera.calibrate_stereo (args{:});
%!     error ("case %d did not fail", k);
%!   catch err
%!     if (! strcmp (err.identifier, id))
%!       error ("case %d: %s instead of %s: %s", k, err.identifier, id, err.message);
%!     endif
%!   end_try_catch
%!   assert (! exist (f1, "file") && ! exist (f2, "file"), "case %d wrote a file", k);
%! endfor

## The messages name the camera and the option; views of the two cameras
## that are not the same poses of the board fit no rig.
%!error <Option Fix2: a fixed xi needs its value in Initial2>
%! CataCamera.calibrate_stereo ({}, {}, [0 0], [1 1], [1 1], "a", "b", "Fix2", "xi");
%!error <the corners of camera 1 do not fit the rig>
%! rig = rig_table ()(1, :);
%! [p1, p2, board] = rig_views (rig);
%! CataCamera.calibrate_stereo (p1, p2([2:end 1]), board, [480 640], [480 640], [tempname() ".dat"], [tempname() ".dat"]);
%!error <points2: View 1 has 1 rows but the board has 2 corners>
%! CataCamera.calibrate_stereo ({[0 0; 1 1]}, {[0 0]}, [0 0; 1 0], [9 9], [9 9], "a", "b");
