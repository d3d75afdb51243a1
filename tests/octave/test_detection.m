## CataCamera.checkerboard, CataCamera.charuco and CataCamera.detect_board on
## boards rendered through a known catadioptric camera (render_board: the
## toolbox's own lift, supersampling, blur, noise, JPEG), against the
## corners the camera projects.

%!function cam = rim_camera ()
%!  ## 800 x 800, the field beyond 100 degrees off the axis inside the image.
%!  file = [tempname() ".dat"];
%!  CataCamera.write_calibration (file, struct ("xi", 0.9, "k1", -0.08, "k2", 0.015, ...
%!    "p1", 1e-3, "p2", 1e-3, "gamma1", 220, "gamma2", 220, "u0", 400, "v0", 400, ...
%!    "roi", [0 0 800 800]));
%!  cam = CataCamera (file);
%!  delete (file);
%!endfunction

%!function [imgs, truths] = views (cam, board, poses)
%!  imgs = cell (rows (poses), 1);
%!  truths = cell (rows (poses), 1);
%!  for k = 1:rows (poses)
%!    [R, t] = board_pose (board, poses(k, 1), poses(k, 2), poses(k, 3), poses(k, 4:6));
%!    [imgs{k}, truths{k}] = render_board (cam, board, R, t, [800 800], 0.8, 2, 90, k);
%!  endfor
%!endfunction

%!function e = corner_errors (points, truths)
%!  e = [];
%!  for k = 1:numel (points)
%!    seen = all (isfinite (points{k}), 2);
%!    e = [e; sqrt(sum ((points{k}(seen, :) - truths{k}(seen, :)) .^ 2, 2))];
%!  endfor
%!endfunction

%!shared cam, board, imgs, truths, poses
%! cam = rim_camera ();
%! board = CataCamera.checkerboard ([9 6], 0.03);
%! ## off-axis angle (degrees), azimuth (degrees), distance (m), tilt (rad):
%! ## near the axis, half way, and strongly bent at 85 and 100 degrees; the
%! ## last two cut by the image's edge.
%! poses = [0 0 0.3 0.2 -0.3 0.3; 50 200 0.3 0.2 -0.3 0.3; 70 90 0.3 -0.3 0.2 0.5;
%!          85 0 0.3 0.2 -0.3 0.3; 85 300 0.4 0.2 -0.3 0.3; 100 90 0.4 0.2 -0.3 0.3;
%!          100 300 0.4 0.2 -0.3 0.3; 100 0 0.3 0.2 -0.3 0.3; 100 200 0.3 0.2 -0.3 0.3];
%! [imgs, truths] = views (cam, board, poses);

%!test
%! ## Every board seen whole is found, each corner within 3 px of its place
%! ## and 0.1 px RMS over all; boards cut by the image's edge are NaN views.
%! [points, found] = CataCamera.detect_board (imgs, board);
%! whole = cellfun (@(t) all (isfinite (t(:))), truths);
%! assert (found, whole);
%! assert (nnz (whole), 7);
%! for k = 1:numel (points)
%!   assert (size (points{k}), [54 2]);
%!   assert (all (isfinite (points{k}(:))) == found(k));
%! endfor
%! e = corner_errors (points, truths);
%! assert (numel (e), 54 * 7);
%! assert (max (e) < 3);
%! assert (sqrt (mean (e .^ 2)) < 0.1);

%!test
%! ## One thread or all, one call or one image at a time: the same corners.
%! [p1, f1] = CataCamera.detect_board (imgs(1:4), board, "Threads", 1);
%! [pn, fn] = CataCamera.detect_board (imgs(1:4), board, "Threads", 0);
%! [p3, f3] = CataCamera.detect_board (imgs(1:4), board, "Threads", 3);
%! assert (isequaln (p1, pn) && isequaln (p1, p3));
%! assert (isequal (f1, fn, f3));
%! for k = 1:4
%!   assert (isequaln (CataCamera.detect_board (imgs{k}, board), p1(k)));
%! endfor

%!test
%! ## Any class and range, grey or RGB: the corners of the uint8 image.
%! img = imgs{2};
%! p = CataCamera.detect_board (img, board);
%! forms = {uint16(img) * 257, single(img) / 255, double(img) / 255, double(img), ...
%!          repmat(img, [1 1 3])};
%! for k = 1:numel (forms)
%!   q = CataCamera.detect_board (forms{k}, board);
%!   assert (q{1}, p{1}, 0.02);
%! endfor

%!test
%! ## Files, a folder and a pattern, in name order; Verbose names each one.
%! folder = tempname ();
%! mkdir (folder);
%! unwind_protect
%!   imwrite (imgs{1}, fullfile (folder, "a.png"));
%!   imwrite (imgs{8}, fullfile (folder, "b.png"));
%!   imwrite (imgs{2}, fullfile (folder, "c.jpg"), "Quality", 95);
%!   fid = fopen (fullfile (folder, "notes.txt"), "w"); fputs (fid, "x"); fclose (fid);
%!   [p, f] = CataCamera.detect_board (folder, board);
%!   assert (f, [true; false; true]);
%!   [q, g] = CataCamera.detect_board (fullfile (folder, "*.png"), board);
%!   assert (g, [true; false]);
%!   assert (q{1}, p{1});
%!   r = CataCamera.detect_board ({fullfile(folder, "a.png"), imgs{1}}, board);
%!   assert (r{1}, r{2});
%!   out = evalc ("CataCamera.detect_board (folder, board, 'Verbose', true);");
%!   assert (! isempty (strfind (out, "a.png: 54 of 54 corners")));
%!   assert (! isempty (strfind (out, "b.png: 0 of 54 corners")));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect

%!test
%! ## The image turned by 90, 180 and 270 degrees (the camera rolled): the
%! ## same corners, turned, with the same labels.
%! p = CataCamera.detect_board (imgs{3}, board);
%! for k = 1:3
%!   q = CataCamera.detect_board (rot90 (imgs{3}, k), board);
%!   turned = p{1};
%!   for j = 1:k
%!     turned = [turned(:, 2), 799 - turned(:, 1)];
%!   endfor
%!   assert (q{1}, turned, 0.05);
%! endfor

%!test
%! ## Boards that look the same turned by 180 degrees (8 x 6: cols + rows
%! ## even) or by 90 (6 x 6): turned or not, corner 0 is the candidate
%! ## with the smallest u + v.
%! for sizes = [8 6; 6 6]'
%!   sym = CataCamera.checkerboard (sizes', 0.03);
%!   g = reshape (1:prod (sizes), sizes(1), sizes(2));
%!   if (sizes(1) == sizes(2))
%!     candidates = {g, rot90(g, 1), rot90(g, 2), rot90(g, 3)};
%!   else
%!     candidates = {g, rot90(g, 2)};
%!   endif
%!   for turn = [0 pi / 2 pi]
%!     [R, t] = board_pose (sym, 30, 200, 0.3, [0 0 turn]);
%!     [img, truth] = render_board (cam, sym, R, t, [800 800], 0.8, 2, 90, 1);
%!     firsts = cellfun (@(c) sum (truth(c(1), :)), candidates);
%!     [~, best] = min (firsts);
%!     expected = truth(candidates{best}(:), :);
%!     p = CataCamera.detect_board (img, sym);
%!     assert (max (sqrt (sum ((p{1} - expected) .^ 2, 2))) < 0.5);
%!   endfor
%! endfor

%!test
%! ## ChArUco: the corners seen, partial views included, each in its place.
%! ch = CataCamera.charuco ([7 5], 0.04, 0.03, "DICT_4X4_50");
%! assert (size (ch.points), [24 3]);
%! assert (ch.points(1:2, :), [0.04 0.04 0; 0.08 0.04 0], 1e-7);
%! chposes = [0 0 0.15 0.2 -0.3 0.3; 40 200 0.15 0.2 -0.3 0.3; 85 0 0.2 0.2 -0.3 0.3;
%!            100 0 0.3 0.2 -0.3 0.3];
%! [cimgs, ctruths] = views (cam, ch, chposes);
%! [points, found] = CataCamera.detect_board (cimgs, ch);
%! assert (found, true (4, 1));
%! seen = cellfun (@(p) nnz (all (isfinite (p), 2)), points);
%! assert (all (seen >= 17));
%! assert (seen([1 3]), [24; 24]);
%! assert (nnz (all (isfinite (ctruths{4}), 2)) < 24);
%! e = corner_errors (points, ctruths);
%! assert (max (e) < 3);
%! assert (sqrt (mean (e .^ 2)) < 0.1);

%!test
%! ## Bad input: each an error with its identifier, or a skipped view.
%! img = imgs{1};
%! folder = tempname ();
%! mkdir (folder);
%! unwind_protect
%!   missing = fullfile (folder, "nothing_here.png");
%!   try
%!     CataCamera.detect_board (missing, board);
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "catadioptric:detect:missingFile");
%!     assert (! isempty (strfind (err.message, missing)));
%!   end_try_catch
%!   try
%!     CataCamera.detect_board (folder, board);
%!     error ("no error");
%!   catch err
%!     assert (err.identifier, "catadioptric:detect:noImages");
%!   end_try_catch
%!   bad = fullfile (folder, "broken.png");
%!   fid = fopen (bad, "w"); fputs (fid, "not an image"); fclose (fid);
%!   lastwarn ("");
%!   [p, f] = CataCamera.detect_board ({bad, img}, board);
%!   assert (f, [false; true]);
%!   assert (all (isnan (p{1}(:))));
%!   [~, id] = lastwarn ();
%!   assert (id, "catadioptric:detect:unreadable");
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect
%! cases = {{complex(double (img)), board}, "catadioptric:detect:image";
%!          {zeros(0, 5), board}, "catadioptric:detect:image";
%!          {img(:, :, [1 1]), board}, "catadioptric:detect:image";
%!          {{}, board}, "catadioptric:detect:noImages";
%!          {{img, 3}, board}, "catadioptric:detect:image";
%!          {img(1:31, :), board}, "catadioptric:detect:image";
%!          {{img, {img}}, board}, "catadioptric:detect:images";
%!          {@sin, board}, "catadioptric:detect:images";
%!          {img, struct("kind", "dots")}, "catadioptric:detect:board";
%!          {img, board, "Threads", -1}, "catadioptric:detect:options";
%!          {img, board, "Speed", 1}, "catadioptric:detect:options"};
%! for k = 1:rows (cases)
%!   try
%!     CataCamera.detect_board (cases{k, 1}{:});
%!     error ("no error for case %d", k);
%!   catch err
%!     assert (err.identifier, cases{k, 2});
%!   end_try_catch
%! endfor

%!test
%! ## Boards too small to detect, unknown or too short dictionaries.
%! cases = {@() CataCamera.checkerboard ([2 5], 1), @() CataCamera.checkerboard ([4.5 5], 1), ...
%!          @() CataCamera.checkerboard ([4 5], 0), @() CataCamera.checkerboard ([1e4 1e4], 1), @() CataCamera.charuco ([1 5], 1, 0.5, "DICT_4X4_50"), ...
%!          @() CataCamera.charuco ([5 5], 1, 1.5, "DICT_4X4_50"), ...
%!          @() CataCamera.charuco ([5 5], 1, 0.5, "DICT_9X9_50"), ...
%!          @() CataCamera.charuco ([12 12], 1, 0.5, "DICT_4X4_50")};
%! for k = 1:numel (cases)
%!   try
%!     cases{k} ();
%!     error ("no error for case %d", k);
%!   catch err
%!     assert (err.identifier, "catadioptric:detect:board");
%!   end_try_catch
%! endfor
%! b = CataCamera.checkerboard ([4 3], 2);
%! assert (b.points, [0 0 0; 2 0 0; 4 0 0; 6 0 0; 0 2 0; 2 2 0; 4 2 0; 6 2 0; 0 4 0; 2 4 0; 4 4 0; 6 4 0]);
%! assert (b.kind, "checkerboard");
%! assert (b.size, [4 3]);

%!test
%! ## Boards near the rim of a strongly bent camera that OpenCV's detectors
%! ## miss in the image, found through the camera ('Camera'): each corner
%! ## within 3 px, labelled as the board; a view found without the camera is
%! ## found the same with it.
%! file = [tempname() ".dat"];
%! CataCamera.write_calibration (file, struct ("xi", 1.6, "k1", -0.25, "k2", 0.08, ...
%!   "p1", 1e-3, "p2", 1e-3, "gamma1", 330, "gamma2", 330, "u0", 400, "v0", 400, ...
%!   "roi", [0 0 800 800]));
%! bent = CataCamera (file);
%! delete (file);
%! rim = [95 0 0.25; 95 200 0.25; 105 90 0.25; 105 90 0.3; 95 90 0.3];
%! rimgs = cell (rows (rim), 1);
%! rtruths = cell (rows (rim), 1);
%! for k = 1:rows (rim)
%!   [R, t] = board_pose (board, rim(k, 1), rim(k, 2), rim(k, 3), [0.1 -0.1 0.1]);
%!   [rimgs{k}, rtruths{k}] = render_board (bent, board, R, t, [800 800], 0.8, 2, 90, k);
%! endfor
%! [p, f] = CataCamera.detect_board (rimgs, board);
%! assert (f, [false; false; false; false; true]);
%! [q, g] = CataCamera.detect_board (rimgs, board, "Camera", bent, "Threads", 2);
%! assert (g, true (5, 1));
%! assert (q{5}, p{5});
%! e = corner_errors (q, rtruths);
%! assert (numel (e), 5 * 54);
%! assert (max (e) < 3);
%! printf ("  through the camera: RMS %.3f px, max %.3f px\n", sqrt (mean (e .^ 2)), max (e));
%! assert (sqrt (mean (e .^ 2)) < 0.5);
%! assert (isequaln (q, CataCamera.detect_board (rimgs, board, "Camera", bent, "Threads", 1)));
