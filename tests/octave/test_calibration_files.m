## The calibration files the classes write and the cameras made from
## parameters: image sizes [rows cols] against the file's (u, v) region of
## interest, cameras without a file, values that are no camera, the
## identifiers of the modules' errors, and files written whole or not at all.

%!shared p, names, s, K, D
%! p = [0.9 -0.08 0.015 1e-3 -2e-3 300 302 320 240];
%! names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
%! s = cell2struct (num2cell (p(:)), names(:), 1);
%! K = [p(6) 0 p(8); 0 p(7) p(9); 0 0 1];
%! D = p(2:5);

## The fifteen doubles of FILE.
%!function values = file_values (file)
%!  fid = fopen (file, "r");
%!  values = fread (fid, Inf, "double", 0, "ieee-le").';
%!  fclose (fid);
%!endfunction

## The names of the files in FOLDER.
%!function files = listed (folder)
%!  entries = dir (folder);
%!  files = sort ({entries(! [entries.isdir]).name});
%!endfunction

## [rows cols] everywhere: a 480 x 640 image (640 columns) is the region of
## interest (0, 0) to (640, 480), its width 640 and height 480; intrinsics
## gives the size back as from_intrinsics takes it, and the rectification
## map's default image is the same size as img's size.
%!test
%! cam = CataCamera.from_intrinsics (K, D, p(1), [480 640], "Quiet", true);
%! assert ({cam.roi, cam.width, cam.height}, {[0 0 640 480], 640, 480});
%! [K2, D2, xi2, image_size] = cam.intrinsics ();
%! assert ({K2, D2, xi2, image_size}, {K, D, p(1), [480 640]});
%! again = CataCamera.from_intrinsics (K2, D2, xi2, image_size, "Quiet", true);
%! assert (again.roi, cam.roi);
%! img = zeros (480, 640);
%! [mu, mv] = cam.rectify_map ("perspective", [300 0 319.5; 0 300 239.5; 0 0 1], [4 4]);
%! [nu, nv] = cam.rectify_map ("perspective", [300 0 319.5; 0 300 239.5; 0 0 1], [4 4], "ImageSize", size (img));
%! assert (isequal ({mu, mv}, {nu, nv}));
%! file = [tempname() ".dat"];
%! CataCamera.write_calibration (file, setfield (s, "image_size", [480 640]));
%! assert (file_values (file)(12:15), [0 0 640 480]);
%! delete (file);

## Cameras without a file: the camera of from_parameters (s) and of
## from_intrinsics (K, D, xi, image_size) is the one a written file gives,
## bit for bit; cam.file is '' and no file is left in the temporary folder,
## nor when the values are refused.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! old = getenv ("TMPDIR");
%! setenv ("TMPDIR", folder);
%! unwind_protect
%!   kept = fullfile (folder, "kept.dat");
%!   with_file = CataCamera.from_parameters (setfield (s, "roi", [0 0 800 600]), kept, "Quiet", true);
%!   cases = {
%!     @() CataCamera.from_parameters (setfield (s, "roi", [0 0 800 600]), "Quiet", true)
%!     @() CataCamera.from_parameters (setfield (s, "roi", [0 0 800 600]))
%!     @() CataCamera.from_parameters (with_file.parameters (), "Quiet", true)
%!     @() CataCamera.from_intrinsics (K, D, p(1), [600 800], "Quiet", true)
%!   };
%!   for k = 1:rows (cases)
%!     cam = cases{k} ();
%!     assert (cam.file, "");
%!     assert (isequal (cam.parameters (), setfield (with_file.parameters (), "file", "")));
%!     assert (isequal (cam.getV (), with_file.getV ()));
%!     assert (listed (folder), {"kept.dat"});
%!     clear cam
%!   endfor
%!   assert (with_file.file, kept);
%!   cam = CataCamera.from_parameters (setfield (s, "image_size", [2 3]), "Quiet", true);
%!   assert (! isempty (strfind (evalc ("disp (cam)"), "    file none: made from its parameters\n")));
%!   clear cam
%!   refused = {@() CataCamera.from_parameters (setfield (setfield (s, "xi", -2), "roi", [0 0 1 1]))
%!              @() CataCamera.from_intrinsics (K, D, p(1), [480 NaN])
%!              @() CataCamera.from_intrinsics (K, D, p(1), [480 640], 42)};
%!   for k = 1:numel (refused)
%!     try
%!       refused{k} ();
%!       error ("no error from %s", func2str (refused{k}));
%!     catch e
%!       assert (strncmp (e.identifier, "catadioptric:", 13), e.message);
%!     end_try_catch
%!     assert (listed (folder), {"kept.dat"});
%!   endfor
%!   clear with_file
%! unwind_protect_cleanup
%!   setenv ("TMPDIR", old);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect

## Values that are no camera are refused by every method that writes what
## a user gives, with the value, and nothing is written; a negative focal
## length or a negative xi is written with a warning.  The module still
## reads whatever a file holds: an all-zero file makes a camera.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! file = fullfile (folder, "camera.dat");
%! CataCamera.write_calibration (file, setfield (s, "image_size", [480 640]));
%! before = file_values (file);
%! P = "catadioptric:parameters";
%! with = @(name, value) setfield (setfield (s, name, value), "image_size", [480 640]);
%! Kf = @(g1, g2) [g1 0 320; 0 g2 240; 0 0 1];
%! W = "CataCamera.write_calibration: ";
%! F = "CataCamera.from_intrinsics: ";
%! R = "CataCamera.from_parameters: ";
%! refused = {
%!   @() CataCamera.write_calibration (file, with ("gamma1", 0)), [W "gamma1 = 0 is no camera: a focal length must not be zero"]
%!   @() CataCamera.write_calibration (file, with ("gamma2", -0)), [W "gamma2 = 0 is no camera: a focal length must not be zero"]
%!   @() CataCamera.write_calibration (file, with ("xi", -1)), [W "xi = -1 is no camera: xi must be greater than -1, or no point projects"]
%!   @() CataCamera.write_calibration (file, with ("xi", -2)), [W "xi = -2 is no camera: xi must be greater than -1, or no point projects"]
%!   @() CataCamera.from_intrinsics (Kf (300, 0), D, 0.9, [480 640], file), [F "gamma2 = 0 is no camera: a focal length must not be zero"]
%!   @() CataCamera.from_intrinsics (K, D, -1.5, [480 640]), [F "xi = -1.5 is no camera: xi must be greater than -1, or no point projects"]
%!   @() CataCamera.from_parameters (with ("gamma1", 0), file), [R "gamma1 = 0 is no camera: a focal length must not be zero"]
%!   @() CataCamera.from_parameters (with ("xi", -3)), [R "xi = -3 is no camera: xi must be greater than -1, or no point projects"]
%! };
%! for k = 1:rows (refused)
%!   try
%!     refused{k, 1} ();
%!     error ("no error from case %d", k);
%!   catch e
%!     assert ({e.identifier, e.message}, {P, refused{k, 2}});
%!   end_try_catch
%!   assert (file_values (file), before);
%!   assert (listed (folder), {"camera.dat"});
%! endfor
%! ## Each case: the call, its warning, and the value written (its place in
%! ## the file).
%! warned = {
%!   @() CataCamera.write_calibration (file, with ("gamma1", -300)), [W "gamma1 = -300 is a negative focal length, which mirrors the image"], 7, -300
%!   @() CataCamera.from_intrinsics (Kf (300, -302), D, 0.9, [480 640], file, "Quiet", true), [F "gamma2 = -302 is a negative focal length, which mirrors the image"], 8, -302
%!   @() CataCamera.from_parameters (with ("xi", -0.21), file, "Quiet", true), [R "xi = -0.21 is negative, which a fit can reach but a mirror rarely has"], 1, -0.21
%! };
%! for k = 1:rows (warned)
%!   lastwarn ("", "");
%!   shown = evalc ("warned{k, 1} ();");   # the warning, not on the test's output
%!   [message, id] = lastwarn ();
%!   assert ({id, message}, {P, warned{k, 2}});
%!   assert (file_values (file)(warned{k, 3}), warned{k, 4});
%!   clear ans
%! endfor
%! fid = fopen (file, "w");
%! fwrite (fid, zeros (1, 15), "double", 0, "ieee-le");
%! fclose (fid);
%! cam = CataCamera (file, "Quiet", true);
%! assert ([cam.xi cam.gamma1], [0 0]);
%! clear cam
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");

## Every error a camera's module raises leaves the class with an identifier
## and the module's text: a missing or short file, a name that is no text,
## arguments the module refuses, a deleted camera.
%!test
%! file = calibration_file (p);
%! short = [tempname() ".dat"];
%! fid = fopen (short, "w");
%! fwrite (fid, zeros (1, 14), "double", 0, "ieee-le");
%! fclose (fid);
%! cam = CataCamera (file, "Quiet", true);
%! gone = CataCamera (file, "Quiet", true);
%! delete (gone);
%! omni = OmniLines ([0.8 0.9], 0, 0, 0, 0, 300, 300, 320, 240, "Quiet", true);
%! lost = OmniLines (0.8, 0, 0, 0, 0, 300, 300, 320, 240, "Quiet", true);
%! delete (lost);
%! F = "catadioptric:calibrationFile";
%! A = "catadioptric:arguments";
%! DC = "dioptre: Invalid or deleted CataCamera object for argument THIS";
%! DO = "meridian: Invalid or deleted OmniLines object for argument THIS";
%! cases = {
%!   @() CataCamera ("nofile.dat"), F, "dioptre: Cannot open file 'nofile.dat'."
%!   @() CataCamera ("nofile.dat", "Quiet", true), F, "dioptre: Cannot open file 'nofile.dat'."
%!   @() CataCamera (short), F, ["dioptre: Calibration file '" short "' is shorter than 120 bytes"]
%!   @() CataCamera (42), A, "dioptre: Expecting string for argument fileName"
%!   @() cam.lift_sphere ([1 2], [1; 2]), A, "dioptre: Error in dimension of argument v"
%!   @() cam.lift_projective ("ab", 1), A, "dioptre: Expecting numeric matrix for argument u"
%!   @() cam.space2plane (1, sparse (1), 1), A, "dioptre: Expecting numeric matrix for argument y"
%!   @() cam.undist2plane (ones (1, 1, 1, 1, 2), 1), A, "dioptre: Error in dimension of argument mx_u"
%!   @() cam.distortion ([1 2], [1 2 3]), A, "dioptre: Error in dimension of argument my_u"
%!   @() cam.reprojectionDist (1, 2, 3, 4, 5, single (6)), A, "dioptre: Expecting numeric matrix for argument z2"
%!   @() OmniLines (0.8, 0, 0, 0, 0, "a", 400, 320, 240), A, "meridian: Expecting numeric matrix for argument gamma1"
%!   @() omni.lift_sphere ([1 2 3], 1), A, "meridian: Error in dimension of argument u"
%!   @() omni.space2plane (1, [1 2 3], 1), A, "meridian: Error in dimension of argument y"
%!   @() omni.stepNormalisedPlane ({1}), A, "meridian: Expecting numeric matrix for argument step_pix"
%!   @() gone.lift_sphere (1, 1), A, DC
%!   @() gone.lift_sphere (1, 1, "Refine", true), A, DC
%!   @() gone.lift_projective (1, 1), A, DC
%!   @() gone.space2plane (1, 1, 1), A, DC
%!   @() gone.space2plane ([1 1 1]), A, DC
%!   @() gone.getV (), A, DC
%!   @() gone.undist2plane (1, 1), A, DC
%!   @() gone.distortion (1, 1), A, DC
%!   @() gone.reprojectionDist (1, 1, 1, 1, 1, 1), A, DC
%!   @() lost.lift_sphere (1, 1), A, DO
%!   @() lost.lift_projective (1, 1, "Refine", true), A, DO
%!   @() lost.space2plane ([1 1 1]), A, DO
%!   @() lost.stepNormalisedPlane (1), A, DO
%! };
%! got = cell (rows (cases), 2);
%! for k = 1:rows (cases)
%!   try
%!     cases{k, 1} ();
%!     got(k, :) = {"", "no error"};
%!   catch e
%!     got(k, :) = {e.identifier, e.message};
%!   end_try_catch
%! endfor
%! assert (got, cases(:, 2:3));
%! clear cam omni
%! delete (file);
%! delete (short);

## A write that fails leaves the old file whole.  Under `ulimit -f 0` no
## byte reaches the disk, though Octave's fwrite and fclose report success:
## each method that writes a file then fails with what failed, the existing
## file keeps its bytes and no temporary file is left beside it.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! file = fullfile (folder, "existing.dat");
%! fid = fopen (file, "w");
%! fwrite (fid, 1:15, "double", 0, "ieee-le");
%! fclose (fid);
%! code = sprintf ([child_ids() "addpath (getenv ('MODULE_DIR'));\n" ...
%!   "f = '%s';  s = struct ('xi', 0.5, 'k1', 0, 'k2', 0, 'p1', 0, 'p2', 0, 'gamma1', 200, 'gamma2', 200, 'u0', 1, 'v0', 2);\n" ...
%!   "calls = {@() CataCamera.write_calibration (f, setfield (s, 'image_size', [480 640])), ...\n" ...
%!   "         @() CataCamera.from_parameters (setfield (s, 'roi', [0 0 4 4]), f, 'Quiet', true), ...\n" ...
%!   "         @() CataCamera.from_intrinsics (eye (3), [0 0 0 0], 0.5, [480 640], f, 'Quiet', true)};\n" ...
%!   "for k = 1:numel (calls)\n" ...
%!   "  try, calls{k} (); disp ('no error'); catch e, printf ('%%s|%%s\\n', e.identifier, e.message); end\n" ...
%!   "end\n"], file);
%! script = [tempname() ".m"];
%! fid = fopen (script, "w");
%! fputs (fid, code);
%! fclose (fid);
%! [status, out] = system (sprintf ("bash -c 'ulimit -f 0; exec octave-cli --no-gui --norc --quiet --no-history %s 2>&1'", script));
%! delete (script);
%! lines = regexp (out, "[^\n]*\\|[^\n]*|no error", "match");
%! failed = @(method) sprintf ("catadioptric:calibrationFile|%s: cannot write the file '%s': 0 of its 120 bytes reached the disk; it is left as it was", method, file);
%! assert (lines, {failed("CataCamera.write_calibration"), failed("CataCamera.from_parameters"), ...
%!                 failed("CataCamera.from_intrinsics")});
%! assert (file_values (file), 1:15);
%! assert (listed (folder), {"existing.dat"});
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");

## A folder in the file's place is refused before any byte is written; a
## file that can be written is replaced whole.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! file = fullfile (folder, "camera.dat");
%! params = setfield (s, "image_size", [480 640]);
%! CataCamera.write_calibration (file, setfield (params, "u0", 1));
%! CataCamera.write_calibration (file, params);
%! assert (file_values (file), [p(1:5) 0 p(6:9) 0 0 0 640 480]);
%! assert (listed (folder), {"camera.dat"});
%! W = "CataCamera.write_calibration: ";
%! try
%!   CataCamera.write_calibration (folder, params);
%!   error ("no error");
%! catch e
%!   assert ({e.identifier, e.message}, {"catadioptric:calibrationFile", [W "cannot write the file '" folder "': it is a folder"]});
%! end_try_catch
%! confirm_recursive_rmdir (false, "local");
%! rmdir (folder, "s");

## A file name is a name, never a command: quotes, $(...) and back quotes
## in it are written as they stand, and nothing runs.
%!test
%! folder = tempname ();
%! mkdir (folder);
%! here = pwd ();
%! unwind_protect
%!   cd (folder);
%!   for name = {"cam $(touch ran).dat", "cam `touch ran`.dat", "cam\" $(touch ran) '.dat"}
%!     file = fullfile (folder, name{1});
%!     CataCamera.write_calibration (file, setfield (s, "image_size", [480 640]));
%!     assert (listed (folder), name);
%!     assert (file_values (file)(1:11), [p(1:5) 0 p(6:9) 0]);
%!     CataCamera.write_calibration (file, setfield (s, "image_size", [240 320]));
%!     assert (file_values (file)(12:15), [0 0 320 240]);
%!     assert (listed (folder), name);
%!     delete (file);
%!   endfor
%! unwind_protect_cleanup
%!   cd (here);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%! end_unwind_protect
