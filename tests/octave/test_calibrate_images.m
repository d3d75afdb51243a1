## CataCamera.calibrate_images on pictures rendered through a known, strongly
## bent camera (render_board: supersampling, blur, noise, JPEG), against the
## camera and corners of the rendering; the report (CalibrationReport), its
## summary and its figures; bad input.

%!function cam = bent_camera ()
%!  file = [tempname() ".dat"];
%!  CataCamera.write_calibration (file, struct ("xi", 1.6, "k1", -0.25, "k2", 0.08, ...
%!    "p1", 1e-3, "p2", 1e-3, "gamma1", 165, "gamma2", 165, "u0", 200, "v0", 200, ...
%!    "roi", [0 0 400 400]));
%!  cam = CataCamera (file, "Quiet", true);
%!  delete (file);
%!endfunction

%!function v = as_vector (s)
%!  v = [s.xi s.k1 s.k2 s.p1 s.p2 s.gamma1 s.gamma2 s.u0 s.v0];
%!endfunction

%!shared cam, board, imgs, truths, report, folder
%! cam = bent_camera ();
%! board = CataCamera.checkerboard ([9 6], 0.03);
%! ## Off-axis angle, azimuth (degrees), distance (m), tilt (rad): eight
%! ## boards up to 75 degrees off the axis, four near the mirror's rim, bent
%! ## too strongly for OpenCV's detectors, one too small to find at all.
%! poses = [0 0 0.3 0.2 -0.3 0.3; 40 200 0.3 0.2 -0.3 0.3; 50 90 0.3 -0.3 0.2 0.5;
%!          60 0 0.3 0.2 -0.3 0.3; 45 300 0.3 0.2 -0.3 0.3; 70 150 0.3 0.2 0.3 0.3;
%!          30 30 0.25 0.4 -0.3 0.3; 75 250 0.3 0.2 -0.3 0.3; 105 90 0.3 0.1 -0.1 0.1;
%!          95 90 0.3 0.1 -0.1 0.1; 95 0 0.25 0.1 -0.1 0.1];
%! imgs = cell (rows (poses), 1);
%! truths = cell (rows (poses), 1);
%! for k = 1:rows (poses)
%!   [R, t] = board_pose (board, poses(k, 1), poses(k, 2), poses(k, 3), poses(k, 4:6));
%!   [imgs{k}, truths{k}] = render_board (cam, board, R, t, [400 400], 0.8, 2, 90, k);
%! endfor
%! folder = tempname ();
%! mkdir (folder);
%! for k = 1:numel (imgs)
%!   imwrite (imgs{k}, fullfile (folder, sprintf ("view%02d.png", k)));
%! endfor
%! file = fullfile (folder, "calib.dat");
%! lastwarn ("");
%! [fitted, report] = CataCamera.calibrate_images (folder, board, file, "Quiet", true);
%! [message, id] = lastwarn ();
%! assert (id, "catadioptric:calibrate:viewSkipped");
%! assert (! isempty (strfind (message, "view11.png")));
%! assert (isempty (strfind (message, "view10.png")));

## The second detection, through the first calibration's camera, adds the
## views that OpenCV's detectors miss and that detection through the true
## camera finds; the corners are those of the rendering, and the camera
## the true one within 4 sigma.
%!test
%! [p, f] = CataCamera.detect_board (imgs, board);
%! [q, g] = CataCamera.detect_board (imgs, board, "Camera", cam);
%! assert (nnz (g & ! f), 3);
%! assert (report.found, f | g);
%! assert (cellfun (@any, report.recovered), g & ! f);
%! assert (cellfun (@all, report.recovered(g & ! f)));
%! assert (report.points(f), p(f));
%! assert (report.images, cellfun (@(k) fullfile (folder, sprintf ("view%02d.png", k)), ...
%!                                 num2cell (1:11)', "UniformOutput", false));
%! assert (report.image_size, [400 400]);
%! assert (isnan (report.view_rms(! report.found)));
%! e = [];
%! for k = find (report.found)'
%!   e = [e; sqrt(sum ((report.points{k} - truths{k}) .^ 2, 2))];
%! endfor
%! assert (numel (e), 54 * nnz (report.found));
%! assert (max (e) < 3);
%! assert (sqrt (mean (e .^ 2)) < 0.3);
%! z = (as_vector (report.parameters) - as_vector (cam.parameters ())) ./ as_vector (report.sigma);
%! printf ("  %d views, %d recovered; corners RMS %.3f px, max %.3f px; |z| up to %.2f\n", ...
%!         nnz (report.found), nnz (g & ! f), sqrt (mean (e .^ 2)), max (e), max (abs (z)));
%! assert (all (abs (z) < 4));
%! written = CataCamera (fullfile (folder, "calib.dat"), "Quiet", true);
%! assert (as_vector (written.parameters ()), as_vector (report.parameters));

## Images in memory give the same report, the views numbered.
%!test
%! [~, mem] = CataCamera.calibrate_images (imgs, board, fullfile (folder, "mem.dat"), ...
%!                                         "Quiet", true, "Threads", 2);
%! assert (mem.images, (1:11)');
%! assert (mem.points, report.points);
%! assert (as_vector (mem.parameters), as_vector (report.parameters), 1e-9);

## The report prints a summary of a few lines; struct gives its fields,
## and a report is made again from them.
%!test
%! out = evalc ("report");
%! lines = strsplit (strtrim (out), "\n");
%! assert (numel (lines) < 20);
%! for pattern = {"board found in 10, 3 of them by the second detection \\(views \\d+, \\d+, \\d+\\)", ...
%!                "10 of 11 views used \\(not used: view 11\\), 540 corners, \\d+ outliers", ...
%!                "RMS \\S+ px over the inliers", "xi +\\S+ \\+- \\S+", "v0 +\\S+ \\+- \\S+"}
%!   assert (! isempty (regexp (out, pattern{1}, "once")), pattern{1});
%! endfor
%! s = struct (report);
%! assert (isstruct (s));
%! assert (fieldnames (s), fieldnames (report));
%! assert (s.sigma, report.sigma);
%! assert (isfield (report, "rms") && isfield (report, "found") && ! isfield (report, "colour"));
%! assert (isfield (report, {"sigma", "colour"}), [true false]);
%! again = CalibrationReport (s);
%! assert (isequaln (struct (again), s));
%! assert (error_of (@() CalibrationReport (struct ("colour", 1))), "catadioptric:calibrate:report");

## Fixed parameters show as such; calibrate's report holds its corners,
## board and image size.
%!test
%! [points, grid] = synthetic_views ([0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240], [480 640], 8, 0.3, 5, 70);
%! file = fullfile (folder, "fixed.dat");
%! [~, r] = CataCamera.calibrate (points, grid, [480 640], file, "Fix", {"p1", "p2"}, ...
%!                                "Initial", struct ("p1", 0, "p2", 0), "Quiet", true);
%! out = evalc ("disp (r)");
%! assert (! isempty (regexp (out, "p1 +0 +fixed", "once")));
%! assert (isempty (regexp (out, "found", "once")));
%! assert (r.points, points(:));
%! assert (r.board, grid);
%! assert (r.image_size, [480 640]);
%! assert (isempty (r.found) && isempty (r.recovered));

## The figures are made without a display and print to PNG.
%!test
%! makers = {@CataCamera.plot_report, report; @CataCamera.plot_extrinsics, report;
%!           @CataCamera.plot_report, struct(report)};
%! for k = 1:rows (makers)
%!   h = makers{k, 1} (makers{k, 2});
%!   unwind_protect
%!     assert (isfigure (h));
%!     assert (get (h, "visible"), "off");
%!     png = fullfile (folder, sprintf ("figure%d.png", k));
%!     print (h, "-dpng", "-r50", png);
%!   unwind_protect_cleanup
%!     close (h);
%!   end_unwind_protect
%!   info = imfinfo (png);
%!   assert (info.Format, "PNG");
%!   assert (numel (unique (imread (png))) > 16);
%! endfor
%! for bad = {1, struct("rms", 1), CalibrationReport()}
%!   assert (error_of (@() CataCamera.plot_report (bad{1})), "catadioptric:arguments");
%!   assert (error_of (@() CataCamera.plot_extrinsics (bad{1})), "catadioptric:arguments");
%! endfor

## Bad input: each an error with its identifier, and no file written.
%!test
%! empty = fullfile (folder, "empty");
%! mkdir (empty);
%! broken = fullfile (folder, "broken.png");
%! fid = fopen (broken, "w"); fputs (fid, "not an image"); fclose (fid);
%! missing = fullfile (folder, "nothing_here.png");
%! img = imgs{1};
%! blank = 200 * ones (400, 400, "uint8");
%! file = fullfile (folder, "never.dat");
%! cases = {{missing, board}, "catadioptric:detect:missingFile";
%!          {empty, board}, "catadioptric:detect:noImages";
%!          {{img, complex(double (img))}, board}, "catadioptric:detect:image";
%!          {{img, zeros(0, 400)}, board}, "catadioptric:detect:image";
%!          {{img, img(1:300, :)}, board}, "catadioptric:calibrate:imageSize";
%!          {{blank, blank}, board}, "catadioptric:calibrate:noBoard";
%!          {{broken}, board}, "catadioptric:calibrate:noBoard";
%!          {img, struct("kind", "dots")}, "catadioptric:detect:board";
%!          {img, board, "Speed", 1}, "catadioptric:calibrate:options";
%!          {img, board, "Threads", -1}, "catadioptric:detect:options"};
%! warning ("off", "catadioptric:detect:unreadable", "local");
%! for k = 1:rows (cases)
%!   args = [cases{k, 1}(1:2), {file}, cases{k, 1}(3:end)];
%!   id = error_of (@() CataCamera.calibrate_images (args{:}));
%!   assert (strcmp (id, cases{k, 2}), "case %d: %s", k, id);
%!   assert (exist (file, "file"), 0);
%! endfor
%! [~, message] = error_of (@() CataCamera.calibrate_images (missing, board, file));
%! assert (! isempty (strfind (message, missing)));
%! [~, message] = error_of (@() CataCamera.calibrate_images ({img, img(1:300, :)}, board, file));
%! assert (! isempty (strfind (message, "300 x 400")));
%! assert (error_of (@() CataCamera.calibrate_images (img, board, fullfile (folder, "no", "x.dat"))), ...
%!         "catadioptric:calibrate:file");
%! assert (error_of (@() CataCamera.calibrate_images (img, board)), "catadioptric:calibrate:arguments");

%!test
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");
