## The classes as a toolbox: calibration files written from parameters or
## from K, D, xi; the cameras as plain data that every save format keeps;
## their display; errors with identifiers; integer inputs by their value;
## points as N x 2 and N x 3 matrices; the region of interest.

## The bits of the doubles of X, for comparisons that tell -0 from 0.
%!function b = bits (x)
%!  b = typecast (double (x(:)), "uint64");
%!endfunction

## The identifier and message of the error each call of CALLS raises, as
## rows of a two-column cell.
%!function got = errors_of (calls)
%!  got = cell (numel (calls), 2);
%!  for k = 1:numel (calls)
%!    try
%!      calls{k} ();
%!      got(k, :) = {"", ["no error from " func2str(calls{k})]};
%!    catch failure
%!      got(k, :) = {failure.identifier, failure.message};
%!    end_try_catch
%!  endfor
%!endfunction

%!shared p, names, dir
%! ## Values whose decimal forms are not exact, and a negative zero.
%! p = [0.9 + eps, -1/3, 0.015, -0, pi * 1e-4, 300.125, 301 / 3, 319.5, 240.25];
%! names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
%! dir = tempname ();
%! mkdir (dir);

## write_calibration in its three forms, and from_intrinsics: the file holds
## the values bit for bit (k5 = alpha_c = 0), and the camera read from it
## gives them back through its properties, getV, intrinsics and parameters.
## Image sizes are [rows cols]; the region of interest is (u, v).
%!test
%! s = cell2struct (num2cell (p(:)), names(:), 1);
%! pairs = [names; num2cell(p)];
%! with_roi = setfield (s, "roi", [10 20 630 470]);
%! K = [p(6) 0 p(8); 0 p(7) p(9); 0 0 1];
%! cases = {
%!   @(f) CataCamera.write_calibration (f, setfield (s, "image_size", [480 640])), [0 0 640 480]
%!   @(f) CataCamera.write_calibration (f, pairs{:}, "image_size", uint16 ([600 800])), [0 0 800 600]
%!   @(f) CataCamera.write_calibration (f, with_roi), [10 20 630 470]
%!   @(f) CataCamera.from_intrinsics (K, p(2:5), p(1), [480 640], f), [0 0 640 480]
%! };
%! for k = 1:rows (cases)
%!   f = fullfile (dir, sprintf ("written%d.dat", k));
%!   cases{k, 1} (f);
%!   roi = cases{k, 2};
%!   fid = fopen (f, "r");
%!   written = fread (fid, Inf, "double", 0, "ieee-le");
%!   fclose (fid);
%!   assert (bits (written), bits ([p(1:5) 0 p(6:9) 0 roi]));
%!   cam = CataCamera (f);
%!   assert (bits (cam.getV ()), bits ([p(1:5) 0 0 p(6:9)]));
%!   assert (bits (cellfun (@(n) cam.(n), names)), bits (p));
%!   assert ({cam.roi, cam.width, cam.height}, {roi, roi(3) - roi(1), roi(4) - roi(2)});
%!   [K2, D2, xi2, size2] = cam.intrinsics ();
%!   assert (bits ([K2(:); D2(:); xi2]), bits ([K(:); p(2:5).'; p(1)]));
%!   assert (size2, roi([4 3]) - roi([2 1]));
%!   q = cam.parameters ();
%!   assert (bits (cellfun (@(n) q.(n), names)), bits (p));
%!   assert ({q.roi, q.file}, {roi, f});
%!   clear cam
%!   delete (f);
%! endfor

## The writer refuses what it cannot write, with the message of the method
## called, and leaves no file behind.
%!test
%! s = setfield (cell2struct (num2cell (p(:)), names(:), 1), "image_size", [480 640]);
%! f = fullfile (dir, "refused.dat");
%! W = "CataCamera.write_calibration: ";
%! F = "CataCamera.from_intrinsics: ";
%! P = "CataCamera.from_parameters: ";
%! I = eye (3);
%! cases = {
%!   @() CataCamera.write_calibration (f, rmfield (s, "gamma2")), [W "no value for gamma2"]
%!   @() CataCamera.write_calibration (f, setfield (s, "gama1", 1)), [W "unknown field 'gama1'; the fields are xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 and image_size or roi"]
%!   @() CataCamera.write_calibration (f, setfield (s, "k1", NaN)), [W "k1 must be a finite real number"]
%!   @() CataCamera.write_calibration (f, setfield (s, "u0", Inf)), [W "u0 must be a finite real number"]
%!   @() CataCamera.write_calibration (f, setfield (s, "xi", 1 + 1i)), [W "xi must be a finite real number"]
%!   @() CataCamera.write_calibration (f, setfield (s, "v0", "240")), [W "v0 must be a finite real number"]
%!   @() CataCamera.write_calibration (f, setfield (s, "image_size", [640 NaN])), [W "image_size must be 2 finite real numbers"]
%!   @() CataCamera.write_calibration (f, setfield (s, "roi", [0 0 640 480])), [W "expects either image_size [rows cols] or roi [umin vmin umax vmax]"]
%!   @() CataCamera.write_calibration (f, rmfield (s, "image_size")), [W "expects either image_size [rows cols] or roi [umin vmin umax vmax]"]
%!   @() CataCamera.write_calibration (f, "xi"), [W "expects a struct or name-value pairs of xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 and image_size or roi"]
%!   @() CataCamera.write_calibration (f, "xi", 0.9, "k1"), [W "expects the file name, then a struct or name-value pairs"]
%!   @() CataCamera.write_calibration (42, s), [W "expects the name of the file to write first"]
%!   @() CataCamera.write_calibration (fullfile (dir, "no", "such.dat"), s), [W "cannot write the file '" fullfile(dir, "no", "such.dat") "': "]
%!   @() CataCamera.write_calibration (dir, s), [W "cannot write the file '" dir "': it is a folder"]
%!   @() CataCamera.from_intrinsics ([300 0.5 320; 0 300 240; 0 0 1], zeros (1, 4), 0.9, [480 640], f), [F "the model has no skew; K(1, 2) must be 0, not 0.5"]
%!   @() CataCamera.from_intrinsics ([300 0 320; 0 300 240; 0 0 2], zeros (1, 4), 0.9, [480 640], f), [F "expects K of the form [gamma1 0 u0; 0 gamma2 v0; 0 0 1]"]
%!   @() CataCamera.from_intrinsics ([300 0 320; 1 300 240; 0 0 1], zeros (1, 4), 0.9, [480 640], f), [F "expects K of the form [gamma1 0 u0; 0 gamma2 v0; 0 0 1]"]
%!   @() CataCamera.from_intrinsics (I(1:2, :), zeros (1, 4), 0.9, [480 640], f), [F "expects K as a real 3 x 3 matrix [gamma1 0 u0; 0 gamma2 v0; 0 0 1]"]
%!   @() CataCamera.from_intrinsics (I, zeros (1, 5), 0.9, [480 640], f), [F "expects D as the four numbers [k1 k2 p1 p2]"]
%!   @() CataCamera.from_intrinsics (I, zeros (1, 4), NaN, [480 640], f), [F "xi must be a finite real number"]
%!   @() CataCamera.from_intrinsics (I, zeros (1, 4), 0.9), [F "expects K, D, xi and image_size, then the file to write and the options"]
%!   @() CataCamera.from_parameters (rmfield (s, "image_size"), f), [P "expects either image_size [rows cols] or roi [umin vmin umax vmax]"]
%!   @() CataCamera.from_parameters (42, f), [P "expects the struct of cam.parameters (), then the file to write and the options"]
%! };
%! ids = repmat ({"catadioptric:calibrationFile"}, rows (cases), 1);
%! ids(15:19) = {"catadioptric:intrinsics"};
%! ids([21 23]) = {"catadioptric:arguments"};
%! got = errors_of (cases(:, 1));
%! ## The file that cannot be opened: the system's reason follows.
%! got(13, 2) = regexprep (got{13, 2}, "': .*", "': ");
%! assert (got, [ids cases(:, 2)]);
%! assert (exist (f, "file"), 0);

## One process writes a calibration from K, D and xi, lifts an N x 2 list of
## pixels and saves the cameras' parameters in three formats; another loads
## them, rebuilds the cameras and gets the same sphere points bit for bit.
## A raw module handle saved by the first stays refused in the second.
%!test
%! first = sprintf ([child_ids() "cd ('%s');\n" ...
%!   "K = [300.25 0 320.5; 0 302.75 239.5; 0 0 1];  D = [-0.08 0.015 1e-3 -2e-3];  xi = 0.9;\n" ...
%!   "cam = CataCamera.from_intrinsics (K, D, xi, [480 640], 'first.dat');\n" ...
%!   "omni = OmniLines ([0.8 xi], D(1), D(2), D(3), D(4), K(1, 1), K(2, 2), K(1, 3), K(2, 3));\n" ...
%!   "uv = [0 0; 320.5 239.5; 639.5 479.5; 100.25 50.75; 600 20];\n" ...
%!   "P = cam.lift_sphere (uv);  [X, Y, Z] = omni.lift_sphere (uv(1:2, 1).', uv(1:2, 2).');\n" ...
%!   "s = cam.parameters ();  so = omni.parameters ();\n" ...
%!   "save ('-binary', 'p.bin', 's', 'so');  save ('-text', 'p.txt', 's', 'so');  save ('-v7', 'p.mat', 's', 'so');\n" ...
%!   "save ('-binary', 'points.bin', 'uv', 'P', 'X', 'Y', 'Z');\n" ...
%!   "h = dioptre (id.CataCamera_new, 'first.dat');  save ('-binary', 'handle.bin', 'h');\n" ...
%!   "dioptre (id.CataCamera_delete, h);  clear cam omni\n"], dir);
%! second = sprintf ([child_ids() "cd ('%s');\n" ...
%!   "q = load ('points.bin');\n" ...
%!   "for f = {'p.bin', 'p.txt', 'p.mat'}\n" ...
%!   "  t = load (f{1});\n" ...
%!   "  cam = CataCamera.from_parameters (t.s, 'again.dat');\n" ...
%!   "  omni = OmniLines.from_parameters (t.so);\n" ...
%!   "  P = cam.lift_sphere (q.uv);  [X, Y, Z] = omni.lift_sphere (q.uv(1:2, 1).', q.uv(1:2, 2).');\n" ...
%!   "  same = @(a, b) isequal (typecast (a(:), 'uint64'), typecast (b(:), 'uint64'));\n" ...
%!   "  printf ('%%s %%d %%d\\n', f{1}, same (P, q.P), same ([X Y Z], [q.X q.Y q.Z]));\n" ...
%!   "  clear cam omni\n" ...
%!   "end\n" ...
%!   "r = load ('handle.bin');\n" ...
%!   "try, dioptre (id.CataCamera_getV, r.h); catch e, printf ('handle: %%s\\n', e.message); end\n"], dir);
%! for code = {first, second}
%!   [out, err, status] = octave_child (code{1});
%!   assert (status == 0, "child failed: %s", err);
%! endfor
%! assert (regexp (out, "p\\.\\w+ \\d \\d|handle: [^\n]*", "match"), ...
%!         {"p.bin 1 1", "p.txt 1 1", "p.mat 1 1", "handle: dioptre: Invalid or deleted CataCamera object for argument THIS"});

## The display shows the values, and says when the camera is deleted;
## isvalid tells the two apart.
%!test
%! f = fullfile (dir, "shown.dat");
%! CataCamera.write_calibration (f, "xi", 0.9, "k1", -0.08, "k2", 0.015, "p1", 1e-3, "p2", -2e-3, ...
%!                               "gamma1", 300, "gamma2", 302.5, "u0", 320, "v0", 240, "roi", [0 0 800 600]);
%! cam = CataCamera (f);
%! omni = OmniLines ([0.7 0.8 0.9], -0.1, 0.01, 0, 0, 400, 400, 320, 240);
%! block = {"    xi = 0.9"
%!          "    k1 = -0.08,  k2 = 0.015"
%!          "    p1 = 0.001,  p2 = -0.002"
%!          "    gamma1 = 300,  gamma2 = 302.5"
%!          "    centre (u0, v0) = (320, 240)"
%!          "    image 600 rows x 800 cols, region of interest (0, 0) to (800, 600)"
%!          ["    file " f]};
%! assert (strsplit (evalc ("disp (cam)"), "\n"), [{"  CataCamera"}; block; {""}].');
%! assert (evalc ("cam"), sprintf ("cam =\n\n  CataCamera\n%s\n\n", strjoin (block, "\n")));
%! assert (strsplit (evalc ("disp (omni)"), "\n"), ...
%!         {"  OmniLines of 3 cameras (1 x 3)", "    xi = [0.7 0.8 0.9]", ...
%!          "    k1 = [-0.1 -0.1 -0.1],  k2 = [0.01 0.01 0.01]", "    p1 = [0 0 0],  p2 = [0 0 0]", ...
%!          "    gamma1 = [400 400 400],  gamma2 = [400 400 400]", ...
%!          "    centre (u0, v0) = ([320 320 320], [240 240 240])", ""});
%! assert ([isvalid(cam) isvalid(omni)], [true true]);
%! delete (cam);
%! delete (omni);
%! assert ([isvalid(cam) isvalid(omni)], [false false]);
%! assert (evalc ("disp (cam)"), "  CataCamera, deleted: its module object is freed\n");
%! assert (evalc ("disp (omni)"), "  OmniLines of 3 cameras (1 x 3), deleted: its module objects are freed\n");
%! assert (errors_of ({@() isvalid (42)}), {"catadioptric:arguments", "isvalid: expects a CataCamera or OmniLines object"});
%! delete (f);

## The classes' own errors: what the method expects, with an identifier;
## the modules' errors keep their text and gain one.
%!test
%! f = fullfile (dir, "errors.dat");
%! CataCamera.write_calibration (f, "xi", 0.9, "k1", -0.08, "k2", 0.015, "p1", 0, "p2", 0, ...
%!                               "gamma1", 300, "gamma2", 300, "u0", 320, "v0", 240, "image_size", [480 640]);
%! cam = CataCamera (f);
%! one = OmniLines (0.9, 0, 0, 0, 0, 300, 300, 320, 240);
%! cams = OmniLines ([0.8 0.9], 0, 0, 0, 0, 300, 300, 320, 240);
%! A = "catadioptric:arguments";
%! C = "catadioptric:complex";
%! cases = {
%!   @() CataCamera (), A, "CataCamera: expects the name of a calibration file (see help CataCamera)"
%!   @() CataCamera (f, 2), A, "CataCamera: expects the name of a calibration file (see help CataCamera)"
%!   @() cam.space2plane (1, 2), A, "CataCamera.space2plane: expects x, y, z (arrays of one size) or one N x 3 matrix"
%!   @() cam.space2plane (ones (3, 2)), A, "CataCamera.space2plane: expects x, y, z (arrays of one size) or one N x 3 matrix"
%!   @() cam.space2plane ({1, 2, 3}), A, "CataCamera.space2plane: expects x, y, z (arrays of one size) or one N x 3 matrix"
%!   @() cam.lift_sphere (), A, "CataCamera.lift_sphere: expects u, v (arrays of one size) or one N x 2 matrix of pixels, then the options"
%!   @() cam.lift_sphere (ones (2, 3)), A, "CataCamera.lift_sphere: expects u, v (arrays of one size) or one N x 2 matrix of pixels, then the options"
%!   @() cam.lift_projective (ones (2, 2, 2), "Refine", true), A, "CataCamera.lift_projective: expects u, v (arrays of one size) or one N x 2 matrix of pixels, then the options"
%!   @() cam.undist2plane (1), A, "CataCamera.undist2plane: expects mx_u, my_u (arrays of one size)"
%!   @() cam.distortion (1, 2, 3), A, "CataCamera.distortion: expects mx_u, my_u (arrays of one size)"
%!   @() cam.reprojectionDist (1, 2, 3), A, "CataCamera.reprojectionDist: expects x1, y1, z1, x2, y2, z2 (arrays of one size) or two N x 3 matrices"
%!   @() cam.reprojectionDist (ones (2, 3), ones (2, 2)), A, "CataCamera.reprojectionDist: expects x1, y1, z1, x2, y2, z2 (arrays of one size) or two N x 3 matrices"
%!   @() cam.getV (1), A, "CataCamera.getV: expects no arguments"
%!   @() OmniLines (1, 2), A, "OmniLines: expects nine parameters xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 (single values or arrays of one size)"
%!   @() one.stepNormalisedPlane (), A, "OmniLines.stepNormalisedPlane: expects step_pix (an array of lengths in pixels)"
%!   @() one.space2plane (1, 2), A, "OmniLines.space2plane: expects x, y, z (arrays of one size) or one N x 3 matrix"
%!   @() cams.lift_sphere ([1 2; 3 4]), A, "OmniLines.lift_sphere: expects one camera for the matrix form; this OmniLines holds 2"
%!   @() cams.space2plane ([1 2 3]), A, "OmniLines.space2plane: expects one camera for the matrix form; this OmniLines holds 2"
%!   @() cams.reprojectionDist ([1 2 3], [1 2 4]), A, "OmniLines.reprojectionDist: expects one camera for the matrix form; this OmniLines holds 2"
%!   @() OmniLines.from_parameters (struct ("xi", 1)), A, "OmniLines.from_parameters: expects the struct of cam.parameters (), with the fields xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0"
%!   @() cam.lift_sphere (1, 2i), C, "CataCamera.lift_sphere: expects real values; v is complex"
%!   @() cam.lift_sphere ([1 2i]), C, "CataCamera.lift_sphere: expects real values; uv is complex"
%!   @() cam.space2plane (1, 2, complex (3, 0)), C, "CataCamera.space2plane: expects real values; z is complex"
%!   @() cam.space2plane ([1 2 3i]), C, "CataCamera.space2plane: expects real values; P is complex"
%!   @() cam.undist2plane (1i, 0), C, "CataCamera.undist2plane: expects real values; mx_u is complex"
%!   @() one.distortion (0, 1i), C, "OmniLines.distortion: expects real values; my_u is complex"
%!   @() one.reprojectionDist (1, 2, 3, 4, 5, 6i), C, "OmniLines.reprojectionDist: expects real values; z2 is complex"
%!   @() one.stepNormalisedPlane (1i), C, "OmniLines.stepNormalisedPlane: expects real values; step_pix is complex"
%!   @() OmniLines (0.9, 0, 0, 0, 0, 300 + 1i, 300, 320, 240), C, "OmniLines: expects real values; gamma1 is complex"
%!   @() cam.lift_sphere (1, 2, "Refine"), "catadioptric:options", "Options of lift_sphere come in name-value pairs"
%!   @() cam.lift_sphere ([1 2], [1; 2]), A, "dioptre: Error in dimension of argument v"
%! };
%! got = errors_of (cases(:, 1));
%! assert (got(:, 2), cases(:, 3));
%! assert (got(:, 1), cases(:, 2));
%! clear cam
%! delete (f);

## Integer classes count by their value everywhere: pixels, refined or not,
## with the residual in doubles, and OmniLines' parameters.
%!test
%! f = fullfile (dir, "integers.dat");
%! CataCamera.write_calibration (f, "xi", 0.9, "k1", -0.3, "k2", 0.1, "p1", 1e-3, "p2", 1e-3, ...
%!                               "gamma1", 300, "gamma2", 300, "u0", 320, "v0", 240, "image_size", [480 640]);
%! cam = CataCamera (f);
%! omni = OmniLines (0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 300, 320, 240);
%! for camera = {cam, omni}
%!   for pixel = {@uint8, 200, 170; @int16, 630, 470; @int32, 630, 470; @uint16, 630, 470}.'
%!     [type, u, v] = pixel{:};
%!     for refine = {{}, {"Refine", true}}
%!       expected = cell (1, 5);
%!       got = cell (1, 5);
%!       [expected{:}] = camera{1}.lift_sphere (u, v, refine{1}{:});
%!       [got{:}] = camera{1}.lift_sphere (type (u), type (v), refine{1}{:});
%!       assert (isequal (got, expected), "%s %s", class (camera{1}), func2str (type));
%!       assert (class (got{4}), "double");
%!     endfor
%!   endfor
%!   [X, Y, Z] = camera{1}.lift_sphere (uint8 (200), 170);
%!   [u, v] = camera{1}.space2plane (X, Y, Z);
%!   assert ([u v], [200 170], 0.5);
%! endfor
%! ## The residual of int16 pixels is that of doubles: 1.8855 px for this
%! ## camera, where rounding the pixels to int16 made it 2.2361.
%! [~, ~, ~, e] = cam.lift_sphere (int16 (630), int16 (470));
%! assert (round (e * 1e4), 18855);
%! o = OmniLines (0.9, -0.1, 0.01, 0, 0, 300, 300, uint8 (200), 240);
%! d = OmniLines (0.9, -0.1, 0.01, 0, 0, 300, 300, 200, 240);
%! assert (o.u0, 200);
%! assert (class (o.u0), "double");
%! [X, Y, Z] = o.lift_sphere (250, 260);
%! [x, y, z] = d.lift_sphere (250, 260);
%! assert (isequal ([X Y Z], [x y z]));
%! big = OmniLines (0.9, 0, 0, 0, 0, uint16 (40000), uint16 (40000), 320, 240);
%! assert (big.stepNormalisedPlane (1), 2 / 80000);
%! [dx, dy] = o.distortion (0.3, 0.2);
%! [X, Y, Z] = o.lift_projective (250, 260);
%! assert (isreal ([dx dy X Y Z]));
%! clear cam
%! delete (f);

## The matrix forms give what the coordinate forms give, row by row; a
## 3 x 3 matrix is three points, a 2 x 2 one two pixels.
%!test
%! f = fullfile (dir, "matrix.dat");
%! CataCamera.write_calibration (f, "xi", 0.9, "k1", -0.08, "k2", 0.015, "p1", 1e-3, "p2", 1e-3, ...
%!                               "gamma1", 300, "gamma2", 302, "u0", 320, "v0", 240, "image_size", [480 640]);
%! cam = CataCamera (f);
%! omni = OmniLines (0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 302, 320, 240);
%! uv = [0 0; 320 240; 639 479; 100.5 50.25];
%! for camera = {cam, omni}
%!   c = camera{1};
%!   for method = {"lift_sphere", "lift_projective"}
%!     for refine = {{}, {"Refine", true}}
%!       [X, Y, Z, e, s] = c.(method{1}) (uv(:, 1), uv(:, 2), refine{1}{:});
%!       [P, e2, s2] = c.(method{1}) (uv, refine{1}{:});
%!       assert (isequal ({P, e2, s2}, {[X Y Z], e, s}));
%!     endfor
%!   endfor
%!   P = c.lift_sphere (uv(1:2, :));
%!   assert (size (P), [2 3]);
%!   assert (size (c.lift_sphere (zeros (0, 2))), [0 3]);
%!   M = [0.1 0.2 1; -1 0.3 0.2; 0.5 -0.5 -1];
%!   [uv3, J] = c.space2plane (M);
%!   assert (size (uv3), [3 2]);
%!   assert (size (J), [2 3 3]);
%!   for k = 1:3
%!     [u, v] = c.space2plane (M(k, 1), M(k, 2), M(k, 3));
%!     assert (isequal (uv3(k, :), [u v]));
%!     ## Central differences of the pixel along each coordinate.
%!     h = 1e-6;
%!     for j = 1:3
%!       step = h * (1:3 == j);
%!       [up, vp] = c.space2plane (M(k, 1) + step(1), M(k, 2) + step(2), M(k, 3) + step(3));
%!       [um, vm] = c.space2plane (M(k, 1) - step(1), M(k, 2) - step(2), M(k, 3) - step(3));
%!       assert (J(:, j, k), [up - um; vp - vm] / (2 * h), 1e-6 * norm (J(:, :, k)));
%!     endfor
%!   endfor
%!   assert (size (c.space2plane (M(1:2, :))), [2 2]);
%!   d = c.reprojectionDist (M, 2 * M(:, [2 1 3]));
%!   assert (isequal (d, c.reprojectionDist (M(:, 1), M(:, 2), M(:, 3), 2 * M(:, 2), 2 * M(:, 1), 2 * M(:, 3))));
%!   assert (isequal (c.reprojectionDist (M, M(1, :)), c.reprojectionDist (M(:, 1), M(:, 2), M(:, 3), M(1, 1), M(1, 2), M(1, 3))));
%! endfor
%! ## CataCamera's Jacobian is the module's, value for value.
%! [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (M(:, 1), M(:, 2), M(:, 3));
%! [~, J] = cam.space2plane (M);
%! assert (isequal (J, reshape ([dudx dvdx dudy dvdy dudz dvdz].', 2, 3, 3)));
%! clear cam
%! delete (f);

%!test
%! confirm_recursive_rmdir (false, "local");
%! rmdir (dir, "s");
