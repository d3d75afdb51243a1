## The script-side classes CataCamera and OmniLines: lifetime of the module
## objects, every method against the raw module call, the modules' errors
## reaching the caller.

## A fresh calibration file of the fifteen VALUES; when asked for, REMOVED
## deletes it when it is cleared, at the end of the test that holds it,
## failed or not.
%!function [file, removed] = write_calibration (values)
%!  file = [tempname() ".dat"];
%!  if (nargout > 1)
%!    removed = onCleanup (@() delete (file));
%!  endif
%!  fid = fopen (file, "w");
%!  fwrite (fid, values, "double", 0, "ieee-le");
%!  fclose (fid);
%!endfunction

## Runs CODE in a child octave with the classes and a calibration file
## (variable f) and returns its standard output lines without the modules'
## parameter lines, so that what remains is the code's markers and the
## destructor lines in the order they were written.
%!function lines = child_lines (code)
%!  setup = sprintf (["d = tempname (); mkdir (d); cd (d);\n" ...
%!                    "addpath ('%s');\n" ...
%!                    "fid = fopen ('c.dat', 'w');\n" ...
%!                    "fwrite (fid, [0.9 -0.08 0.015 1e-3 1e-3 0 300 300 320 240 0 0 0 640 480], 'double', 0, 'ieee-le');\n" ...
%!                    "fclose (fid); f = 'c.dat';\n"], ...
%!                   fullfile (getenv ("SOURCE_DIR"), "matlab"));
%!  teardown = "\ncd (tempdir ()); delete (fullfile (d, 'c.dat')); rmdir (d);\n";
%!  [out, err, status] = octave_child ([setup code teardown]);
%!  if (status != 0)
%!    error ("child octave failed (%d): %s", status, err);
%!  endif
%!  lines = strsplit (strtrim (out), "\n");
%!  lines = lines(! strncmp (lines, "xi = ", 5) & ! strcmp (lines, "No distortion!!!"));
%!endfunction

## Each method of CASES (name, outputs, arguments) of the class object OBJ
## against the module function of that name (CLASS_name) on the module's
## own handle(s) H: the same results, value for value.
%!function same_as_module (obj, module, h, cases)
%!  id = function_ids ();
%!  for k = 1:rows (cases)
%!    [name, nout, args] = cases{k, :};
%!    expected = cell (1, nout);
%!    got = cell (1, nout);
%!    [expected{:}] = module (id.([class(obj) "_" name]), h, args{:});
%!    [got{:}] = obj.(name) (args{:});
%!    assert (isequal (got, expected), name);
%!  endfor
%!endfunction

%!shared cata_params, id
%! id = function_ids ();
%! cata_params = [0.9 -0.08 0.015 1e-3 1e-3 300 302 320 240];

## Lifetime: each module object is destroyed exactly once, when the last
## variable holding the class object goes, and never for a failed construction.
%!test
%! D = "Destroying class CataCamera!";
%! O = "Destroying class OmniLines!";
%! cases = {
%!   "c = CataCamera (f); disp ('A'); clear c; disp ('B');", {"A", D, "B"}
%!   "c = CataCamera (f); b = c; clear c; disp ('A'); clear b; disp ('B');", {"A", D, "B"}
%!   "c = CataCamera (f); delete (c); disp ('A'); delete (c); clear c; disp ('B');", {D, "A", "B"}
%!   "c = CataCamera (f); c = CataCamera (f); disp ('A'); clear c; disp ('B');", {D, "A", D, "B"}
%!   "try, c = CataCamera ('missing.dat'); catch, disp ('A'); end; disp (exist ('c'));", {"A", "0"}
%!   "o = OmniLines ([0.7 0.8 0.9], -0.1, 0, 0, 0, 400, 400, 320, 240); disp ('A'); clear o; disp ('B');", {"A", O, O, O, "B"}
%!   "o = OmniLines (0.8, 0, 0, 0, 0, 400, 400, 320, 240); delete (o); disp ('A'); delete (o); clear o; disp ('B');", {O, "A", "B"}
%!   "try, o = OmniLines ([0.7 0.8], [1; 2], 0, 0, 0, 400, 400, 320, 240); catch, disp ('A'); end", {"A"}
%!   "o = OmniLines (zeros (0, 2), 0, 0, 0, 0, 400, 400, 320, 240); printf ('%d %d\\n', size (o.xi)); clear o; disp ('B');", {"0 2", "B"}
%! };
%! for k = 1:rows (cases)
%!   lines = child_lines (cases{k, 1});
%!   assert (isequal (lines, cases{k, 2}), "%s\nprinted: %s", cases{k, 1}, strjoin (lines, " | "));
%! endfor

## CataCamera's methods give exactly what the module gives for its own handle.
%!test
%! [calib, removed] = calibration_file (cata_params);
%! cam = CataCamera (calib);
%! h = dioptre (id.CataCamera_new, calib);
%! u = [0 100 320; 639 500 240];
%! P = {[0.3 -1 2; 0 1 -0.5], 0.25, [1 1 1; 0.5 2 -1]};
%! cases = {
%!   "lift_sphere",      3, {u, 200}
%!   "lift_projective",  3, {u, 200}
%!   "space2plane",      8, P
%!   "undist2plane",     2, {[-0.4 0.1 0.9], [0.2; -0.3; 0.5].'}
%!   "reprojectionDist", 1, [P, {1, 2, 3}]
%!   "getV",             1, {}
%! };
%! same_as_module (cam, @dioptre, h, cases);
%! dioptre (id.CataCamera_delete, h);
%! assert ([cam.xi cam.k1 cam.k2 cam.p1 cam.p2 cam.gamma1 cam.gamma2 cam.u0 cam.v0], cata_params);
%! assert (cam.file, calib);

## OmniLines over three cameras against the module's own three handles.
%!test
%! xi = [0.7 0.8 0.9];
%! cams = OmniLines (xi, -0.1, 0.01, 1e-3, [0 -1e-3 2e-3], 400, 410, 320, 240);
%! h = meridian (id.OmniLines_new, xi, -0.1, 0.01, 1e-3, [0 -1e-3 2e-3], 400, 410, 320, 240);
%! cases = {
%!   "lift_sphere",         3, {[10 300 600], 200}
%!   "space2plane",         2, {[0.3 -1 2], 0.25, [1 -1 0.5]}
%!   "undist2plane",        2, {0.1, [0.2 -0.3 0.5]}
%!   "reprojectionDist",    1, {[0.3 -1 2], 0.25, [1 -1 0.5], 1, 2, 3}
%!   "stepNormalisedPlane", 1, {[1 -2 3]}
%! };
%! same_as_module (cams, @meridian, h, cases);
%! for k = 1:3
%!   meridian (id.OmniLines_delete, h(k));
%! endfor
%! assert (cams.xi, xi);
%! assert (cams.p2, [0 -1e-3 2e-3]);
%! assert (cams.gamma2, [410 410 410]);

## space2plane with fewer outputs: the first ones of the module's eight.
%!test
%! [calib, removed] = calibration_file (cata_params);
%! cam = CataCamera (calib);
%! [u, v] = cam.space2plane ([0.1 0.2], 0.3, 1);
%! h = dioptre (id.CataCamera_new, calib);
%! [u8, v8, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, h, [0.1 0.2], 0.3, 1);
%! dioptre (id.CataCamera_delete, h);
%! assert (isequal ([u v], [u8 v8]));

## distortion: the module hands no displacement back; the class's agrees
## with what undist2plane's pixels imply, distorted = undistorted + displacement.
%!test
%! mx = [-0.9 -0.2 0 0.4 1.1];
%! [calib, removed] = calibration_file (cata_params);
%! cam = CataCamera (calib);
%! [dx, dy] = cam.distortion (mx, 0.3);
%! [u, v] = cam.undist2plane (mx, 0.3);
%! assert (dx, (u - cam.u0) / cam.gamma1 - mx, 1e-13);
%! assert (dy, (v - cam.v0) / cam.gamma2 - 0.3, 1e-13);
%! assert (any (dx != 0) && any (dy != 0));
%! cams = OmniLines ([0.7 0.8], [-0.1 0.2], 0.01, 1e-3, -2e-3, 400, 410, 320, 240);
%! [dx, dy] = cams.distortion (0.4, [-0.5 0.3]);
%! [u, v] = cams.undist2plane (0.4, [-0.5 0.3]);
%! assert (size (dx), [1 2]);
%! assert (dx, (u - 320) / 400 - 0.4, 1e-13);
%! assert (dy, (v - 240) / 410 - [-0.5 0.3], 1e-13);
%! [plain, removed_plain] = calibration_file ([0.8 0 0 0 0 400 410 320 240]);
%! free = CataCamera (plain);
%! [dx, dy] = free.distortion (mx, -mx);
%! assert ({dx, dy}, {zeros(1, 5), zeros(1, 5)});

## OmniLines' rays: CataCamera's lift_projective for the same parameters,
## exactly up to rounding without distortion, within the six-step lift's
## residual with mild distortion near the centre.
%!test
%! [u, v] = meshgrid (0:80:640, 0:80:480);
%! for p = {[0.8 0 0 0 0 400 410 320 240], [1 0 0 0 0 300 300 320 240], cata_params}
%!   p = p{1};
%!   [file, removed] = calibration_file (p);
%!   cam = CataCamera (file);
%!   omni = OmniLines (num2cell (p){:});
%!   [X, Y, Z] = cam.lift_projective (u, v);
%!   [x, y, z] = omni.lift_projective (u, v);
%!   if (cam.k1 == 0)
%!     tol = 1e-14;
%!   else
%!     tol = 1e-6;
%!     near = hypot (u - 320, v - 240) < 200;
%!     [X, Y, Z, x, y, z] = deal (X(near), Y(near), Z(near), x(near), y(near), z(near));
%!   endif
%!   assert ([x y z], [X Y Z], tol);
%! endfor

## The modules' errors reach the caller with their text.
%!test
%! [short, removed_short] = write_calibration (zeros (1, 14));
%! [calib, removed] = calibration_file (cata_params);
%! cam = CataCamera (calib);
%! cams = OmniLines ([0.7 0.8 0.9], 0, 0, 0, 0, 400, 400, 320, 240);
%! cases = {
%!   @() CataCamera ("no_such_calibration.dat"), "dioptre: Cannot open file 'no_such_calibration.dat'."
%!   @() CataCamera (short), ["dioptre: Calibration file '" short "' is shorter than 120 bytes"]
%!   @() CataCamera (42), "dioptre: Expecting string for argument fileName"
%!   @() CataCamera (), "CataCamera: expects the name of a calibration file (see help CataCamera)"
%!   @() cam.lift_sphere ([1 2], [1; 2]), "dioptre: Error in dimension of argument v"
%!   @() cam.lift_projective ("ab", 1), "dioptre: Expecting numeric matrix for argument u"
%!   @() cam.space2plane (1, sparse (1), 1), "dioptre: Expecting numeric matrix for argument y"
%!   @() cam.undist2plane (ones (1, 1, 1, 1, 2), 1), "dioptre: Error in dimension of argument mx_u"
%!   @() cam.distortion ([1 2], [1 2 3]), "dioptre: Error in dimension of argument my_u"
%!   @() cam.reprojectionDist (1, 2, 3, 4, 5, single (6)), "dioptre: Expecting numeric matrix for argument z2"
%!   @() OmniLines (1, 2), "OmniLines: expects nine parameters xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 (single values or arrays of one size)"
%!   @() OmniLines (0.8, 0, 0, 0, 0, "a", 400, 320, 240), "meridian: Expecting numeric matrix for argument gamma1"
%!   @() cams.lift_sphere ([1 2], 1), "meridian: Error in dimension of argument u"
%!   @() cams.lift_projective (1, [1; 2; 3]), "meridian: Error in dimension of argument v"
%!   @() cams.stepNormalisedPlane ({1}), "meridian: Expecting numeric matrix for argument step_pix"
%!   @() cams.distortion (1, [1 2]), "meridian: Error in dimension of argument my_u"
%! };
%! assert (messages_of (cases(:, 1)), cases(:, 2));

## A deleted object keeps a null handle: its methods, the refined lifts
## among them, are refused, and deleting again frees nothing.
%!test
%! [calib, removed] = calibration_file (cata_params);
%! cam = CataCamera (calib);
%! delete (cam);
%! delete (cam);
%! cams = OmniLines ([0.7 0.8], 0, 0, 0, 0, 400, 400, 320, 240);
%! delete (cams);
%! delete (cams);
%! cases = {
%!   @() cam.lift_sphere (1, 1), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.getV (), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.lift_sphere (1, 1, "Refine", true), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.lift_projective (1, 1), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.undist2plane (1, 1), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.distortion (1, 1), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cam.reprojectionDist (1, 1, 1, 1, 1, 1), "dioptre: Invalid or deleted CataCamera object for argument THIS"
%!   @() cams.space2plane (1, 1, 1), "meridian: Invalid or deleted OmniLines object for argument THIS"
%!   @() cams.lift_sphere (1, 1), "meridian: Invalid or deleted OmniLines object for argument THIS"
%!   @() cams.lift_projective (1, 1, "Refine", true), "meridian: Invalid or deleted OmniLines object for argument THIS"
%!   @() cams.stepNormalisedPlane (1), "meridian: Invalid or deleted OmniLines object for argument THIS"
%! };
%! assert (messages_of (cases(:, 1)), cases(:, 2));

## help shows what the class is, the calibration-file layout, the image-size
## convention, quiet cameras and an example.
%!test
%! text = evalc ("help CataCamera");
%! assert (! isempty (strfind (text, "Calibration file: fifteen little-endian IEEE doubles, 120 bytes")));
%! assert (! isempty (strfind (text, "xi k1 k2 p1 p2 k5 gamma1 gamma2 u0 v0 alpha_c roi_min(2) roi_max(2)")));
%! assert (! isempty (strfind (text, "Example:")));
%! assert (! isempty (strfind (text, "Image sizes are [rows cols], rows first as size (img) gives them")));
%! assert (! isempty (strfind (text, "cam = CataCamera (FILENAME, 'Quiet', true) is a quiet camera")));
%! text = evalc ("help OmniLines");
%! assert (! isempty (strfind (text, "cam = OmniLines (xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0)")));
