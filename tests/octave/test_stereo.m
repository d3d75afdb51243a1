## Rigs of two cameras: CataCamera.stereo_rectify and CataCamera.triangulate
## on synthetic rigs with known truth (baselines 0.1 to 1 m, xi below, at and
## above 1). A board's corners, projected into both cameras, lie on the same
## row of the two rectified views, found through the views' own maps; the
## corners come back from their pixel pairs; rays that do not meet in front
## of both cameras give NaN; bad input is refused with identifiers.

## The camera of the nine parameters P, read from a calibration file that
## is gone once the camera has read it.
%!function cam = camera_of (p)
%!  names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
%!  s = cell2struct (num2cell (p(:)), names(:), 1);
%!  s.roi = [0 0 640 480];
%!  file = [tempname() ".dat"];
%!  CataCamera.write_calibration (file, s);
%!  cam = CataCamera (file);
%!  delete (file);
%!endfunction

## The rigs: the two cameras' parameters, R and t (X2 = R * X1 + t).
%!function rigs = rig_table ()
%!  pA = [0.6 -0.05 0.01 1e-3 -1e-3 250 255 320 240];
%!  pB = [1.0 -0.1 0.02 5e-4 5e-4 300 300 320 240];
%!  pC = [1.6 -0.08 0.01 0 1e-3 450 450 320 240];
%!  rigs = {
%!    pA, pB, rotation_matrix([0.02 -0.05 0.03]), [-0.1; 0.005; 0.002]
%!    pB, pC, rotation_matrix([0.1 0.2 -0.05]),   [-0.5; 0.1; 0.05]
%!    pC, pA, rotation_matrix([-0.05 0.3 0.1]),   [0.8; -0.3; 0.5]
%!    pB, pB, rotation_matrix([0.03 0 -0.02]),    [0; -0.3; 0]
%!  };
%!endfunction

## The corners of a 7 x 5 board, 0.15 m apart, facing camera 1 at DISTANCE
## (N x 3, camera 1's frame).
%!function X = board_corners (distance)
%!  [x, y] = meshgrid ((-3:3) * 0.15, (-2:2) * 0.15);
%!  B = [x(:) y(:) zeros(numel (x), 1)];
%!  X = B * rotation_matrix ([0.3 -0.2 0.1]).' + [0.1 -0.05 distance];
%!endfunction

## The position (i, j) in the view (MODE, KNEW, R) of camera CAM that looks
## at the pixel UV, one row per pixel, found by Newton steps on the view's
## own map (rectify_map): the map of 2 x 2 pixels h apart at (i, j) gives
## the pixel there and its derivatives.  RESIDUAL is the final pixel error.
%!function [i, j, residual] = view_position (cam, mode, Knew, out_size, R, uv)
%!  [mu, mv] = cam.rectify_map (mode, Knew, out_size, R, "ImageSize", []);
%!  n = rows (uv);
%!  [i, j, residual] = deal (zeros (n, 1));
%!  h = 1e-2;
%!  for k = 1:n
%!    [~, start] = min (hypot (mu(:) - uv(k, 1), mv(:) - uv(k, 2)));
%!    [ik, jk] = ind2sub (size (mu), start);
%!    x = [jk - 1; ik - 1];
%!    for step = 1:20
%!      S = [h 0 x(1); 0 h x(2); 0 0 1];
%!      [su, sv] = cam.rectify_map (mode, S \ Knew, [2 2], R, "ImageSize", []);
%!      e = uv(k, :).' - [su(1, 1); sv(1, 1)];
%!      if (norm (e) < 1e-10)
%!        break;
%!      endif
%!      J = [su(1, 2) - su(1, 1), su(2, 1) - su(1, 1); sv(1, 2) - sv(1, 1), sv(2, 1) - sv(1, 1)] / h;
%!      x += J \ e;
%!    endfor
%!    [j(k), i(k), residual(k)] = deal (x(1), x(2), norm (e));
%!  endfor
%!endfunction

%!shared rigs
%! rigs = rig_table ();

## The rectified views: a board's corners, seen by both cameras, on one row
## of both views, longlat and perspective, within 0.01 px (the rows span
## many pixels, and camera 2 looking through R1 instead of R2 misses them by
## more than ten times that).
## Both views share one frame (R2 * R = R1) whose x axis is the baseline.
%!test
%! views = {"longlat",     [400/pi 0 0; 0 400/pi 0; 0 0 1], [400 400]
%!          "perspective", [250 0 200; 0 250 200; 0 0 1],   [400 400]};
%! for r = 1:rows (rigs)
%!   [p1, p2, R, t] = rigs{r, :};
%!   cam1 = camera_of (p1);  cam2 = camera_of (p2);
%!   [R1, R2] = CataCamera.stereo_rectify (R, t);
%!   assert (R1.' * R1, eye (3), 1e-15);
%!   assert (R2 * R, R1, 1e-15);
%!   baseline = R2 * t;
%!   assert (baseline, [-norm(t); 0; 0], 1e-15);
%!   X1 = board_corners (2 + 2 * norm (t));
%!   X2 = X1 * R.' + t.';
%!   uv1 = cam1.space2plane (X1);
%!   uv2 = cam2.space2plane (X2);
%!   for v = 1:rows (views)
%!     [mode, Knew, out_size] = views{v, :};
%!     [i1, j1, e1] = view_position (cam1, mode, Knew, out_size, R1, uv1);
%!     [i2, j2, e2] = view_position (cam2, mode, Knew, out_size, R2, uv2);
%!     what = sprintf ("rig %d, %s", r, mode);
%!     assert (max ([e1; e2]) < 1e-8, what);
%!     assert (max (abs (i1 - i2)) <= 0.01, what);
%!     assert (max (i1) - min (i1) > 20, what);
%!     assert (any (abs (j1 - j2) > 1), what);
%!     [i3, ~, e3] = view_position (cam2, mode, Knew, out_size, R1, uv2);
%!     assert (max (e3) < 1e-8 && max (abs (i1 - i3)) > 0.1, what);
%!   endfor
%! endfor

## OmniLines, which look along -z of their mirrored spheres' frames: a rig
## of them (R, -t for the CataCamera rig of the same cameras) rectified
## with both views turned by 180 degrees about the baseline keeps the
## corners on one row of its longlat views.
%!test
%! Knew = [400/pi 0 0; 0 400/pi 0; 0 0 1];
%! F = diag ([1 -1 -1]);
%! for r = 1:2
%!   [p1, p2, R, t] = rigs{r, :};
%!   o1 = OmniLines (num2cell (p1){:});  o2 = OmniLines (num2cell (p2){:});
%!   [R1, R2] = CataCamera.stereo_rectify (R, -t);
%!   X1 = -board_corners (2 + 2 * norm (t));
%!   uv1 = o1.space2plane (X1);
%!   uv2 = o2.space2plane (X1 * R.' - t.');
%!   [i1, ~, e1] = view_position (o1, "longlat", Knew, [400 400], F * R1, uv1);
%!   [i2, ~, e2] = view_position (o2, "longlat", Knew, [400 400], F * R2, uv2);
%!   assert (max ([e1; e2]) < 1e-8);
%!   assert (max (abs (i1 - i2)) <= 0.01);
%!   assert (max (i1) - min (i1) > 20);
%!   assert (all ([i1; i2] > 0 & [i1; i2] < 399), "the corners are in the views");
%! endfor

## A rig with its baseline along camera 1's axis (a camera in front of the
## other): the rectified frame's y axis is camera 1's.
%!test
%! [R1, R2] = CataCamera.stereo_rectify (eye (3), [0 0 -0.4]);
%! assert (R1, [0 0 1; 0 1 0; -1 0 0]);
%! assert (R2, R1);

## Triangulation at the true cameras, without noise: every corner within
## 1e-9 of its distance, reprojection errors at rounding level, for
## CataCamera, for OmniLines (whose mirrored sphere's frame holds -X, so
## that the rig of the same cameras is R, -t) and a mix of the two.
%!test
%! for r = 1:rows (rigs)
%!   [p1, p2, R, t] = rigs{r, :};
%!   cam1 = camera_of (p1);  cam2 = camera_of (p2);
%!   X1 = [board_corners(1); board_corners(4); board_corners(12)];
%!   uv1 = cam1.space2plane (X1);
%!   uv2 = cam2.space2plane (X1 * R.' + t.');
%!   [P, err] = CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2);
%!   distance = sqrt (sum (X1 .^ 2, 2));
%!   assert (size (P), size (X1));
%!   assert (max (sqrt (sum ((P - X1) .^ 2, 2)) ./ distance) <= 1e-9, "rig %d", r);
%!   assert (size (err), [rows(X1) 2]);
%!   assert (max (err(:)) < 1e-9);
%!   o1 = OmniLines (num2cell (p1){:});  o2 = OmniLines (num2cell (p2){:});
%!   [Q, err] = CataCamera.triangulate (o1, o2, R, -t, uv1, uv2);
%!   assert (max (sqrt (sum ((Q + X1) .^ 2, 2)) ./ distance) <= 1e-9, "OmniLines, rig %d", r);
%!   assert (max (err(:)) < 1e-9);
%! endfor
%! ## The mix: an OmniLines whose frame is half a turn about y from the
%! ## CataCamera's, so that it sees the CataCamera's board along its -z.
%! cam = camera_of (rigs{1, 1});
%! omni = OmniLines (num2cell (rigs{2, 2}){:});
%! R = rotation_matrix ([0 pi 0]) * rotation_matrix ([0.05 0.1 0]);
%! t = [0.2; 0.01; 0.3];
%! X1 = board_corners (3);
%! [P, err] = CataCamera.triangulate (cam, omni, R, t, cam.space2plane (X1), ...
%!                                    omni.space2plane (X1 * R.' + t.'));
%! assert (max (sqrt (sum ((P - X1) .^ 2, 2)) ./ sqrt (sum (X1 .^ 2, 2))) <= 1e-9);
%! assert (max (err(:)) < 1e-9);

## With noisy pixels the point is the least-squares one: its reprojection
## errors are those of the cameras' own projections, and moving it along
## any axis raises their sum of squares.  A board with 0.5 px of noise, and
## 2000 points 1 to 41 m away with 2 px: there some rays meet behind a
## camera, and one pair diverges so slightly that its least-squares point
## runs off beyond 10^9 baselines, where the rays are parallel: NaN.
%!test
%! [p1, p2, R, t] = rigs{2, :};
%! cam1 = camera_of (p1);  cam2 = camera_of (p2);
%! sets = {@() board_corners(2.5), 0.5
%!         @() [3 * randn(2000, 2), 1 + 40 * rand(2000, 1)], 2};
%! for n = 1:rows (sets)
%!   randn ("state", 2);
%!   rand ("state", 2);
%!   [X1, noise] = deal (sets{n, 1} (), sets{n, 2});
%!   uv1 = cam1.space2plane (X1) + noise * randn (rows (X1), 2);
%!   uv2 = cam2.space2plane (X1 * R.' + t.') + noise * randn (rows (X1), 2);
%!   [P, err] = CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2);
%!   found = all (isfinite (P), 2);
%!   assert (isequal (found, all (isfinite (err), 2)));
%!   e1 = cam1.space2plane (P) - uv1;
%!   e2 = cam2.space2plane (P * R.' + t.') - uv2;
%!   assert (err(found, :), [hypot(e1(found, 1), e1(found, 2)), hypot(e2(found, 1), e2(found, 2))], 1e-12);
%!   cost = @(X) sum ([cam1.space2plane(X) - uv1, cam2.space2plane(X * R.' + t.') - uv2] .^ 2, 2);
%!   at = cost (P);
%!   for k = 1:3
%!     for s = [-1 1]
%!       step = zeros (size (P));
%!       step(:, k) = s * 1e-6 * sqrt (sum (P .^ 2, 2));
%!       moved = cost (P + step);
%!       assert (all (moved(found) >= at(found)), "set %d", n);
%!     endfor
%!   endfor
%!   if (n == 1)
%!     assert (all (found));
%!     assert (max (err(:)) > 0.1 && max (err(:)) < 3);
%!   else
%!     assert (nnz (found) > 0.8 * rows (X1));
%!   endif
%! endfor

## NaN where the rays are parallel, meet behind a camera, or a pixel has no
## lift; the other rows of the same call are untouched.
%!test
%! [p1, p2, R, t] = rigs{1, :};
%! cam1 = camera_of (p1);  cam2 = camera_of (p2);
%! X1 = [0.3 -0.2 2.5];
%! good1 = cam1.space2plane (X1);
%! good2 = cam2.space2plane (X1 * R.' + t.');
%! far = cam2.space2plane (X1 * R.');               # ray 1 turned into camera 2: parallel
%! Q = [2 0.1 0.6];                                    # behind camera 1: its pixel looks at -Q
%! cases = [good1 good2
%!          good1 far
%!          cam1.space2plane(-Q) cam2.space2plane(Q * R.' + t.')
%!          cam1.space2plane(Q) cam2.space2plane(-(Q * R.' + t.'))
%!          NaN NaN good2
%!          good1 good2];
%! [P, err] = CataCamera.triangulate (cam1, cam2, R, t, cases(:, 1:2), cases(:, 3:4));
%! assert (P([1 6], :), [X1; X1], 1e-9);
%! assert (all (isnan (P(2:5, :)(:))) && all (isnan (err(2:5, :)(:))));
%! assert (all (isfinite (err([1 6], :)(:))));
%! ## One camera twice, no rotation: the same pixel is the same ray, shifted.
%! uv = [100 200; 320 240; 600 50];
%! [P, err] = CataCamera.triangulate (cam1, cam1, eye (3), [-0.2 0 0], uv, uv);
%! assert (all (isnan ([P(:); err(:)])));
%! ## No baseline: every pair meets at the centre, no point in front.
%! [P, err] = CataCamera.triangulate (cam1, cam2, R, [0 0 0], good1, good2);
%! assert (all (isnan ([P(:); err(:)])));
%! [P, err] = CataCamera.triangulate (cam1, cam2, R, t, zeros (0, 2), zeros (0, 2));
%! assert (size (P), [0 3]);
%! assert (size (err), [0 2]);
%! ## Integer pixels count by their value.
%! uv1 = round (good1);  uv2 = round (good2);
%! assert (isequal (CataCamera.triangulate (cam1, cam2, R, t, uint16 (uv1), int32 (uv2)), ...
%!                  CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2)));

## Bad input, with its identifier.
%!test
%! [p1, p2, R, t] = rigs{1, :};
%! cam1 = camera_of (p1);  cam2 = camera_of (p2);
%! gone = camera_of (p2);
%! delete (gone);
%! many = OmniLines ([0.9 0.8], 0, 0, 0, 0, 300, 300, 320, 240);
%! uv = [300 200; 320 240; 100 100];
%! flip = diag ([1 1 -1]);
%! A = "catadioptric:arguments";
%! C = "catadioptric:complex";
%! cases = {
%!   "stereo_rectify", {R},                        A
%!   "stereo_rectify", {R, t, 1},                  A
%!   "stereo_rectify", {eye(2), t},                A
%!   "stereo_rectify", {2 * R, t},                 A
%!   "stereo_rectify", {flip, t},                  A
%!   "stereo_rectify", {R + 1e-4, t},              A
%!   "stereo_rectify", {[R(:, 1:2) [NaN; 0; 0]], t}, A
%!   "stereo_rectify", {"abc", t},                 A
%!   "stereo_rectify", {R, [1 2]},                 A
%!   "stereo_rectify", {R, ones(3)},               A
%!   "stereo_rectify", {R, [0 0 0]},               A
%!   "stereo_rectify", {R, [Inf 0 0]},             A
%!   "stereo_rectify", {R, {1, 2, 3}},             A
%!   "stereo_rectify", {R * (1 + 1e-3i), t},       C
%!   "triangulate", {cam1, cam2, R, t, uv},        A
%!   "triangulate", {struct(), cam2, R, t, uv, uv}, A
%!   "triangulate", {cam1, 5, R, t, uv, uv},       A
%!   "triangulate", {cam1, many, R, t, uv, uv},    A
%!   "triangulate", {cam1, gone, R, t, uv, uv},    A
%!   "triangulate", {cam1, cam2, flip, t, uv, uv}, A
%!   "triangulate", {cam1, cam2, R, [1 2 3 4], uv, uv}, A
%!   "triangulate", {cam1, cam2, R, t, [uv uv(:, 1)], uv}, A
%!   "triangulate", {cam1, cam2, R, t, uv, uv.'},  A
%!   "triangulate", {cam1, cam2, R, t, uv, uv(1, :)}, A
%!   "triangulate", {cam1, cam2, R, t, {uv}, uv},  A
%!   "triangulate", {cam1, cam2, R, t, cat(3, uv, uv), uv}, A
%!   "triangulate", {cam1, cam2, R, t, uv, uv + 1i}, C
%! };
%! for k = 1:rows (cases)
%!   [method, args, id] = cases{k, :};
%!   try
%!     CataCamera.(method) (args{:});
%!     error ("case %d (%s) did not fail", k, method);
%!   catch err
%!     assert (strcmp (err.identifier, id), "case %d: %s %s", k, err.identifier, err.message);
%!     assert (strncmp (err.message, ["CataCamera." method ": "], numel (method) + 12), ...
%!             "case %d: %s", k, err.message);
%!   end_try_catch
%! endfor

## The example of a rig (examples/stereo_rig.m, copied out: the examples
## folder holds demo.m, which would hide Octave's demo function): the
## corners' rows agree, the exact corners come back, the noisy ones within
## a few per cent, and the rectified pair is written side by side.
%!test
%! d = tempname ();
%! mkdir (d);
%! copyfile (fullfile (getenv ("SOURCE_DIR"), "examples", "stereo_rig.m"), d);
%! addpath (d);
%! unwind_protect
%!   out = evalc ("result = stereo_rig (d);");
%!   assert (result.row_error < 0.01);
%!   assert (result.exact_error < 1e-9);
%!   assert (result.noisy_error > 1e-3 && result.noisy_error < 0.05);
%!   assert (result.reprojection > 0.05 && result.reprojection < 0.5);
%!   assert (size (imread (result.png)), [300 1200]);
%!   assert (! isempty (strfind (out, "rows agree to")));
%! unwind_protect_cleanup
%!   rmpath (d);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect
