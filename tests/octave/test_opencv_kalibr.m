## Cameras in and out of OpenCV's and Kalibr's camera files: CataCamera's
## read_opencv, write_opencv, read_kalibr and write_kalibr over the module
## camera_files. Files are written here as the two tools write them.

## A fresh folder, removed with everything in it when GONE is cleared.
%!function [d, gone] = scratch_folder ()
%!  d = tempname ();
%!  mkdir (d);
%!  gone = onCleanup (@() remove_folder (d));
%!endfunction

%!function remove_folder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

%!function file = text_file (d, name, text)
%!  file = fullfile (d, name);
%!  fid = fopen (file, "w");
%!  fputs (fid, text);
%!  fclose (fid);
%!endfunction

## The nodes of OpenCV's omnidirectional calibration in YAML, as
## cv::FileStorage writes them, with the camera matrix K (row by row), the
## distortion D, xi and the image's width and height.
%!function text = opencv_yaml (K, D, xi, width, height)
%!  matrix = @(name, rows, cols, v) sprintf ...
%!    ("%s: !!opencv-matrix\n   rows: %d\n   cols: %d\n   dt: d\n   data: [%s]\n", ...
%!     name, rows, cols, strjoin (arrayfun (@(x) sprintf ("%.17g", x), v, "UniformOutput", false), ", "));
%!  text = sprintf ("%%YAML:1.0\n---\nimage_width: %d\nimage_height: %d\n", width, height);
%!  text = [text matrix("camera_matrix", 3, 3, K.'(:)') ...
%!          matrix("distortion_coefficients", 1, 4, D) sprintf("xi: %.17g\n", xi)];
%!endfunction

%!function text = kalibr_yaml (name, model, intrinsics, distortion, coeffs, resolution)
%!  list = @(v) strjoin (arrayfun (@(x) sprintf ("%.17g", x), v, "UniformOutput", false), ", ");
%!  text = sprintf (["%s:\n  camera_model: %s\n  intrinsics: [%s]\n  distortion_model: %s\n" ...
%!                   "  distortion_coeffs: [%s]\n  resolution: [%s]\n  rostopic: /cam0/image_raw\n"], ...
%!                  name, model, list (intrinsics), distortion, list (coeffs), list (resolution));
%!endfunction

%!shared K, D, xi
%! K = [300 + 1/3, 0, 319.5 - 1e-9; 0, 301 * sqrt(2), 239.5 + pi; 0 0 1];
%! D = [-0.3 / 7, 0.1 / 3, 1e-3 * pi, -2e-4 * e];
%! xi = 0.9 + 1/3;

## Pixels count from 0 at the first pixel's centre in both tools and here:
## with xi = 1 the point (3, 0, 4) lies at mx = 3 / (4 + 5) = 1/3, the point
## (0, -3, 4) at my = -1/3, so with gamma1 = 300, gamma2 = 330 and the
## principal point (319.5, 239.5), the centre of a 640 x 480 image, they are
## the pixels (419.5, 239.5) and (319.5, 129.5); with k1 = 0.09 the radius
## grows by 1 + 0.09 / 9, one per cent: 1 px and 1.1 px further out.
%!test
%! [d, gone] = scratch_folder ();
%! for k1 = [0 0.09]
%!   f = text_file (d, "omni.yaml", opencv_yaml ([300 0 319.5; 0 330 239.5; 0 0 1], [k1 0 0 0], 1, 640, 480));
%!   g = text_file (d, "camchain.yaml", kalibr_yaml ("cam0", "omni", [1 300 330 319.5 239.5], "radtan", [k1 0 0 0], [640 480]));
%!   cams = {CataCamera.read_opencv(f), CataCamera.read_kalibr(g)};
%!   for c = cams
%!     [u, v] = c{1}.space2plane ([3 0], [0 -3], [4 4]);
%!     assert ([u; v], [419.5 319.5; 239.5 129.5] + [1 0; 0 -1.1] * 100 * k1 / 9, 1e-12);
%!     [~, ~, ~, image_size] = c{1}.intrinsics ();
%!     assert (image_size, [480 640]);
%!   endfor
%! endfor

## Round trips, bit for bit: camera -> OpenCV file (each format) -> camera
## and camera -> Kalibr file -> camera; no temporary file is left beside.
%!test
%! [d, gone] = scratch_folder ();
%! cam = CataCamera.from_intrinsics (K, D, xi, [480 640]);
%! for name = {"c.yaml", "c.yml", "c.xml", "c.json", "C.JSON"}
%!   f = fullfile (d, name{1});
%!   cam.write_opencv (f);
%!   back = CataCamera.read_opencv (f);
%!   assert (isequal (back.getV (), cam.getV ()), name{1});
%!   assert (isequal (nthargout (1:4, @() back.intrinsics ()), {K, D, xi, [480 640]}));
%! endfor
%! f = fullfile (d, "camchain.yaml");
%! cam.write_kalibr (f);
%! assert (isequal (CataCamera.read_kalibr (f).getV (), cam.getV ()));
%! cam.write_kalibr (f, "cam3");
%! back = CataCamera.read_kalibr (f, "cam3");
%! assert (isequal (nthargout (1:4, @() back.intrinsics ()), {K, D, xi, [480 640]}));
%! assert (sort ({dir(d).name}), {".", "..", "C.JSON", "c.json", "c.xml", "c.yaml", "c.yml", "camchain.yaml"});

## The calibration file of the toolbox, written when named: the camera read
## from it is the one read from the other tool's file.
%!test
%! [d, gone] = scratch_folder ();
%! cam = CataCamera.from_intrinsics (K, D, xi, [480 640]);
%! cam.write_opencv (fullfile (d, "c.xml"));
%! cam.write_kalibr (fullfile (d, "chain.yaml"));
%! a = CataCamera.read_opencv (fullfile (d, "c.xml"), fullfile (d, "a.dat"));
%! b = CataCamera.read_kalibr (fullfile (d, "chain.yaml"), [], fullfile (d, "b.dat"));
%! assert (a.file, fullfile (d, "a.dat"));
%! assert (b.file, fullfile (d, "b.dat"));
%! for f = {"a.dat", "b.dat"}
%!   assert (isequal (CataCamera (fullfile (d, f{1})).getV (), cam.getV ()));
%! endfor
%! ## Without one, no file is kept; 'Quiet' goes to the camera.
%! c = CataCamera.read_kalibr (fullfile (d, "chain.yaml"), "cam0", "Quiet", true);
%! assert (c.file, "");
%! assert (evalc ("c = CataCamera.read_opencv (fullfile (d, 'c.xml'), 'Quiet', true); clear c"), "");
%! assert (isequal (CataCamera.read_opencv (fullfile (d, "c.xml"), "quiet", false).getV (), cam.getV ()));
%! assert (error_of (@() CataCamera.read_opencv (fullfile (d, "c.xml"), "Quiet", 2)), "catadioptric:options");
%! assert (sort ({dir(d).name}), {".", "..", "a.dat", "b.dat", "c.xml", "chain.yaml"});

## Bad OpenCV files: a missing or malformed file or node is an error
## catadioptric:import naming the file and the node, and no calibration file
## is written; a skew or a zero focal length is refused as from_intrinsics
## refuses it, with its identifier and the file named. OpenCV 4.6's reader
## crashes on "<?xml vn=": it reads in a child process, and the session
## goes on.
%!test
%! [d, gone] = scratch_folder ();
%! good = opencv_yaml ([300 0 320; 0 300 240; 0 0 1], [0 0 0 0], 0.5, 640, 480);
%! cases = {
%!   strrep(good, "xi: 0.5", ""),               "catadioptric:import", "node 'xi' is missing"
%!   strrep(good, "xi: 0.5", "xi: [1, 2]"),      "catadioptric:import", "node 'xi' is not a number"
%!   strrep(good, "camera_matrix", "K"),         "catadioptric:import", "node 'camera_matrix' is missing"
%!   strrep(good, "rows: 1", "rows: 2"),         "catadioptric:import", "node 'distortion_coefficients' is 2 x 4, expecting 1 x 4"
%!   strrep(good, "image_height: 480\n", ""),   "catadioptric:import", "node 'image_height' is missing"
%!   strrep(good, "image_width: 640", "image_width: 0"), "catadioptric:import", "node 'image_width' is not a positive whole number"
%!   strrep(good, "data: [0, 0, 0, 0]", "data: [0, .Nan, 0, 0]"), "catadioptric:import", "node 'distortion_coefficients' holds a value that is not finite"
%!   good(1:end-20),                             "catadioptric:import", "is not an OpenCV file"
%!   "",                                         "catadioptric:import", "is not an OpenCV file"
%!   "<?xml vn=",                                "catadioptric:import", "is not an OpenCV file: the reader failed on it"
%!   strrep(good, "300, 0, 320", "300, 2, 320"), "catadioptric:intrinsics", "no skew"
%!   strrep(good, "300, 0, 320", "0, 0, 320"),   "catadioptric:parameters", "a focal length must not be zero"
%! };
%! for k = 1:rows (cases)
%!   f = text_file (d, "bad.yaml", cases{k, 1});
%!   target = fullfile (d, "never.dat");
%!   [id, message] = error_of (@() CataCamera.read_opencv (f, target));
%!   assert (strcmp (id, cases{k, 2}), "case %d: %s", k, id);
%!   assert (! isempty (strfind (message, cases{k, 3})), "case %d: %s", k, message);
%!   assert (! isempty (strfind (message, ["'" f "'"])), "case %d: %s", k, message);
%!   assert (strncmp (message, "CataCamera.read_opencv: ", 24), message);
%!   assert (! exist (target, "file"));
%! endfor
%! missing = fullfile (d, "none.yaml");
%! [id, message] = error_of (@() CataCamera.read_opencv (missing));
%! assert ({id, message}, {"catadioptric:import", ["CataCamera.read_opencv: cannot open the file '" missing "'"]});

## Bad Kalibr files, the same way; other models are refused with their name.
%!test
%! [d, gone] = scratch_folder ();
%! good = kalibr_yaml ("cam0", "omni", [0.5 300 300 320 240], "radtan", [0 0 0 0], [640 480]);
%! cases = {
%!   strrep(good, "omni", "pinhole"),            "node 'cam0.camera_model' is 'pinhole': only the omni model is read"
%!   strrep(good, "radtan", "equidistant"),      "node 'cam0.distortion_model' is 'equidistant': only radtan is read"
%!   strrep(good, "  resolution: [640, 480]\n", ""), "node 'cam0.resolution' is missing"
%!   strrep(good, "[640, 480]", "[640, 480.5]"), "node 'cam0.resolution' is not two positive whole numbers"
%!   strrep(good, "[0.5, 300,", "[0.5, abc,"),   "node 'cam0.intrinsics' holds 'abc', not a number"
%!   strrep(good, "[0, 0, 0, 0]", "[0, 0, 0]"),  "node 'cam0.distortion_coeffs' is not a list of 4 numbers"
%!   strrep(good, "cam0:", "cam1:"),             "has no camera 'cam0'"
%!   [good "  x: [1, 2\n"],                     "is not YAML"
%! };
%! for k = 1:rows (cases)
%!   f = text_file (d, "camchain.yaml", cases{k, 1});
%!   target = fullfile (d, "never.dat");
%!   [id, message] = error_of (@() CataCamera.read_kalibr (f, "cam0", target));
%!   assert (strcmp (id, "catadioptric:import"), "case %d: %s", k, message);
%!   assert (! isempty (strfind (message, cases{k, 2})), "case %d: %s", k, message);
%!   assert (! isempty (strfind (message, ["'" f "'"])), "case %d: %s", k, message);
%!   assert (! exist (target, "file"));
%! endfor

## An OpenCV file without the image size: the image centred on the
## principal point, with a warning.
%!function cam = read_without_size ()
%!  [d, gone] = scratch_folder ();
%!  text = opencv_yaml ([300 0 319.5; 0 300 239.5; 0 0 1], [0 0 0 0], 0.9, 640, 480);
%!  cam = CataCamera.read_opencv (text_file (d, "c.yaml", regexprep (text, "image_(width|height): \\d+\\n", "")));
%!endfunction
%!warning <no image_width and image_height; the image is taken as 480 x 640> read_without_size ();
%!warning id=catadioptric:import:imageSize read_without_size ();
%!test
%! warning ("off", "catadioptric:import:imageSize", "local");
%! cam = read_without_size ();
%! [~, ~, ~, image_size] = cam.intrinsics ();
%! assert (image_size, [480 640]);

## Writing: a file that cannot be written is an error catadioptric:export,
## and the old file stays whole; the arguments are checked first.
%!test
%! [d, gone] = scratch_folder ();
%! cam = CataCamera.from_intrinsics (K, D, xi, [480 640]);
%! old = text_file (d, "old.yaml", "old contents\n");
%! mkdir (fullfile (d, "taken.yaml"));
%! cases = {
%!   @() cam.write_opencv (fullfile (d, "c.txt")),           "catadioptric:export", "must end in .yml, .yaml, .xml or .json"
%!   @() cam.write_opencv (fullfile (d, "taken.yaml")),      "catadioptric:export", "cannot write the file"
%!   @() cam.write_kalibr (fullfile (d, "taken.yaml")),      "catadioptric:export", "cannot write the file"
%!   @() cam.write_opencv (fullfile (d, "no", "c.yaml")),    "catadioptric:export", "cannot write the file"
%!   @() cam.write_kalibr (old, ""),                          "catadioptric:export", "the camera's name is empty"
%!   @() cam.write_opencv (),                                 "catadioptric:arguments", "expects the name of the OpenCV file"
%!   @() cam.write_opencv (old, "x"),                         "catadioptric:arguments", "expects the name of the OpenCV file"
%!   @() cam.write_kalibr (old, 3),                           "catadioptric:arguments", "expects the name of the Kalibr file"
%!   @() CataCamera.read_opencv (3),                          "catadioptric:arguments", "expects the OpenCV file"
%!   @() CataCamera.read_kalibr (old, "cam0", "a.dat", 1),    "catadioptric:arguments", "expects the Kalibr file"
%! };
%! for k = 1:rows (cases)
%!   [id, message] = error_of (cases{k, 1});
%!   assert (strcmp (id, cases{k, 2}), "case %d: %s", k, message);
%!   assert (! isempty (strfind (message, cases{k, 3})), "case %d: %s", k, message);
%! endfor
%! assert (fileread (old), "old contents\n");
%! assert (sort ({dir(d).name}), {".", "..", "old.yaml", "taken.yaml"});
%! gone_cam = CataCamera.from_intrinsics (K, D, xi, [480 640]);
%! delete (gone_cam);
%! assert (error_of (@() gone_cam.write_opencv (old)), "catadioptric:arguments");

## The module reads a number of any class by its value (uint8 200 is 200,
## not its bits read as signed) and refuses complex numbers.
%!test
%! id = UnifiedSphereCamera.FunctionIDs.camera_files;
%! K = [300 0 320; 0 302 240; 0 0 1];
%! file = [tempname() ".yml"];
%! fail ("camera_files (id.write_opencv, file, complex (K), [0 0 0 0], 0.9, [480 640])", ...
%!       "Expecting real double matrix for argument K");
%! fail ("camera_files (id.write_opencv, file, K, [0 0 0 0], complex (0.9, 1), [480 640])", ...
%!       "Expecting numeric scalar for argument xi");
%! assert (exist (file, "file"), 0);
%! cleanup = onCleanup (@() unlink (file));
%! camera_files (id.write_opencv, file, K, [0.25 0 0 0], uint8 (200), [480 640]);
%! [K2, D2, xi2, size2] = camera_files (id.read_opencv, file);
%! assert ({K2, D2, xi2, size2}, {K, [0.25 0 0 0], 200, [480 640]});
