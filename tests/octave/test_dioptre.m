## Module dioptre from Octave: cameras built from calibration files written
## here, lifting and projecting whole images, the Jacobian against finite
## differences, result shapes, ans, the printed lines and every message.
## Each test makes its own cameras and files and leaves none behind, passed
## or failed.

## A camera of the module read from a fresh calibration file of the
## parameters P (with K5 and ALPHA_C, as calibration_file takes them): its
## handle H and the file's name FILE. DONE frees the camera and deletes the
## file when it is cleared, as it is when the test that holds it ends.
%!function [h, file, done] = camera (varargin)
%!  id = function_ids ();
%!  [file, removed] = calibration_file (varargin{:});
%!  h = dioptre (id.CataCamera_new, file);
%!  done = {removed, onCleanup(@() dioptre (id.CataCamera_delete, h))};
%!endfunction

%!shared p, id
%! p = [0.8 -0.3 0.12 0.002 -0.0013 400 410 320 240];
%! id = function_ids ();

## ---- CataCamera_new, CataCamera_getV

%!test
%! [h, ~, done] = camera (p, 0.25, -1e-3);
%! assert (size (h), [1 1]);
%! assert (iscomplex (h));
%! assert (imag (h), 249056);
%! v = dioptre (id.CataCamera_getV, h);
%! assert (size (v), [1 11]);
%! ## The file's values bit for bit, zeros for k5 and alpha_c.
%! assert (v, [p(1:5) 0 0 p(6:9)]);
%! ## The ID is truncated toward zero.
%! assert (dioptre (2.7, h), v);

%!test
%! ## The warnings go to the command window, nothing else does.
%! [~, f, done] = camera (p, 0.25, -1e-3);
%! w = evalc ("g = dioptre (id.CataCamera_new, f);");
%! freed = evalc ("dioptre (id.CataCamera_delete, g);");
%! assert (w, ["WARNING : we do not currently take into account the 'k5' parameter in this C++ class.\n" ...
%!             "Assuming 'k5=0'.\n" ...
%!             "WARNING : we do not currently take into account the 'alpha_c' (skew : 's') parameter in this C++ class.\n" ...
%!             "Assuming 'alpha_c=0'.\n"]);
%! assert (freed, "");

%!test
%! ## One block of eleven per handle, after the handle array's own sizes.
%! q = [1.0 1e-3 -2e-4 0 5e-5 300 301 330.5 250.25];
%! [h, ~, done_h] = camera (p);
%! [g, ~, done_g] = camera (q);
%! assert (size (dioptre (id.CataCamera_getV, [h; g; h])), [1 11 3]);
%! assert (size (dioptre (id.CataCamera_getV, [h g h])), [1 11 1 3]);
%! v = dioptre (id.CataCamera_getV, [h g; g h]);
%! assert (size (v), [1 11 2 2]);
%! assert (v(1, :, 2, 1), [q(1:5) 0 0 q(6:9)]);
%! assert (v(1, :, 2, 2), [p(1:5) 0 0 p(6:9)]);

%!test
%! ## A one-output function answers in ans when no output is requested.
%! [h, ~, done] = camera (p);
%! dioptre (id.CataCamera_getV, h);
%! assert (ans, [p(1:5) 0 0 p(6:9)]);
%! dioptre (id.CataCamera_reprojectionDist, h, 0.3, -0.2, 1, 0.3, -0.2, 1);
%! assert (ans, 0);

## ---- lifting and projecting

%!test
%! ## Every pixel of a 640 x 480 image, lifted and projected back.
%! [g, ~, done] = camera ([0.8 0 0 0 0 400 410 320 240]);
%! [U, V] = meshgrid (0:639, 0:479);
%! [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, g, U, V);
%! assert (size (X), [480 640]);
%! assert (sqrt (X.^2 + Y.^2 + Z.^2), ones (480, 640), 1e-12);
%! [u, v, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, g, X, Y, Z);
%! assert (u, U, 1e-9);
%! assert (v, V, 1e-9);
%! [X, Y, Z] = dioptre (id.CataCamera_lift_projective, g, U, V);
%! [u, v, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, g, X, Y, Z);
%! assert (u, U, 1e-9);
%! assert (v, V, 1e-9);
%! ## The rays start with the undistorted point.
%! [mx, my] = meshgrid (((0:639) - 320) / 400, ((0:479) - 240) / 410);
%! assert (X, mx, 1e-15);
%! assert (Y, my, 1e-15);

%!test
%! ## The Jacobian outputs against central differences of the pixel outputs.
%! [h, ~, done] = camera (p);
%! t = linspace (0, 1, 25);
%! x = -1 + 2 * t;  y = 0.7 * cos (7 * t);  z = 0.2 + sin (3 * t);
%! J = cell (1, 8);
%! [J{:}] = dioptre (id.CataCamera_space2plane, h, x, y, z);
%! s = 1e-6;
%! P = {x, y, z};
%! for a = 1:3
%!   Pp = P;  Pp{a} += s;
%!   Pm = P;  Pm{a} -= s;
%!   [up, vp, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, h, Pp{:});
%!   [um, vm, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, h, Pm{:});
%!   assert (J{1 + 2 * a}, (up - um) / (2 * s), 1e-5);
%!   assert (J{2 + 2 * a}, (vp - vm) / (2 * s), 1e-5);
%! endfor

%!test
%! ## Single values are used for every element; results take the common shape.
%! [h, ~, done] = camera (p);
%! u = [10 200 330 470 600];
%! [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, u, 100);
%! assert (size (X), [1 5]);
%! for k = 1:5
%!   [x, y, z] = dioptre (id.CataCamera_lift_sphere, h, u(k), 100);
%!   assert ([X(k) Y(k) Z(k)], [x y z]);
%! endfor
%! [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, zeros (0, 0), zeros (0, 0));
%! assert (size (X), [0 0]);
%! ## Integers are converted; uint8 200 is read as -56.
%! [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, int32 ([100 300]), uint8 (200));
%! [x, y, z] = dioptre (id.CataCamera_lift_sphere, h, [100 300], -56);
%! assert ([X; Y; Z], [x; y; z]);

%!test
%! ## Undistorted plane points map to pixels as the pinhole projection does.
%! [g, ~, done] = camera ([0 p(2:9)]);
%! mx = [0 0.3 -0.45];  my = [0 -0.2 0.35];
%! [u, v] = dioptre (id.CataCamera_undist2plane, g, mx, my);
%! [up, vp, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, g, mx, my, 1);
%! assert ([u; v], [up; vp], 1e-9);
%! assert ([u(1) v(1)], [320 240]);

%!test
%! ## The displacement is evaluated and handed back to no one: the call
%! ## makes no output (ans keeps its value), prints nothing, leaves its
%! ## arguments (mx_d and my_d, which the operation writes to its own
%! ## copies) and the camera as they were.
%! [h, ~, done] = camera (p);
%! mx_d = 7;  my_d = 8;
%! for mx_u = {0.1, int8(0), -2}
%!   ans = 42;
%!   printed = evalc ("dioptre (id.CataCamera_distortion, h, mx_u{1}, 0.2, mx_d, my_d);");
%!   assert ({printed, ans, mx_d, my_d}, {"", 42, 7, 8});
%! endfor
%! assert (dioptre (id.CataCamera_getV, h), [p(1:5) 0 0 p(6:9)]);

## ---- messages

%!test
%! [h, f, done] = camera (p);
%! fm = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320, 240);
%! done_fm = onCleanup (@() meridian (id.OmniLines_delete, fm));
%! gone = dioptre (id.CataCamera_new, f);
%! dioptre (id.CataCamera_delete, gone);
%! missing = [tempname() ".dat"];
%! short = [tempname() ".dat"];
%! removed = onCleanup (@() delete (short));
%! fid = fopen (short, "w");  fwrite (fid, zeros (1, 14), "double", "ieee-le");  fclose (fid);
%! cases = {
%!   "dioptre (id.CataCamera_delete, [h h])",                               "Error in dimension of argument THIS"
%!   "dioptre (id.CataCamera_delete, 1)",                                   "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "dioptre (id.CataCamera_delete, fm)",                                  "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "dioptre (id.CataCamera_delete, gone)",                                "Invalid or deleted CataCamera object for argument THIS"
%!   "dioptre (id.CataCamera_distortion, [h h], [1 2], 0, 0, 0)",           "Error in dimension of argument THIS"
%!   "dioptre (id.CataCamera_distortion, 'h', 0, 0, 0, 0)",                 "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "dioptre (id.CataCamera_distortion, h, [0.1 0.2], 0.2, 0, 0)",         "Error in dimension of argument mx_u"
%!   "dioptre (id.CataCamera_distortion, h, single (0.1), 0.2, 0, 0)",      "Expecting numeric scalar for argument mx_u"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, [], 0, 0)",                "Error in dimension of argument my_u"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, true, 0, 0)",              "Expecting numeric scalar for argument my_u"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, 0.2, [0; 0], 0)",          "Error in dimension of argument mx_d"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, 0.2, 'a', 0)",             "Expecting numeric scalar for argument mx_d"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, 0.2, 0, ones (1, 1, 2))",  "Error in dimension of argument my_d"
%!   "dioptre (id.CataCamera_distortion, h, 0.1, 0.2, 0, int64 (0))",       "Expecting numeric scalar for argument my_d"
%!   "r = dioptre (id.CataCamera_distortion, h, 0.1, 0.2, 0, 0)",           "Wrong number of arguments to function CataCamera_distortion"
%!   "dioptre (id.CataCamera_getV, repmat (h, [1 1 3]))",                   "Error in dimension of argument THIS"
%!   "dioptre (id.CataCamera_getV, [fm h])",                                "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "[a, b] = dioptre (id.CataCamera_getV, h)",                            "Wrong number of arguments to function CataCamera_getV"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_projective, 1, 0, 0)",        "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_projective, [h h], 1, [1; 2])", "Error in dimension of argument v"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_projective, h, 'ab', 1)",     "Expecting numeric matrix for argument u"
%!   "X = dioptre (id.CataCamera_lift_projective, h, 1, 1)",                "Wrong number of arguments to function CataCamera_lift_projective"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, [h; h], 1:2, 1)",     "Error in dimension of argument u"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, single (1:5), 1)", "Expecting numeric matrix for argument u"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, 1:5, (1:5)')",     "Error in dimension of argument v"
%!   "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, 1:5, {1})",        "Expecting numeric matrix for argument v"
%!   "[X, Y] = dioptre (id.CataCamera_lift_sphere, h, 1, 1)",               "Wrong number of arguments to function CataCamera_lift_sphere"
%!   "dioptre (id.CataCamera_new, 42)",                                     "Expecting string for argument fileName"
%!   "dioptre (id.CataCamera_new, 'a', 'b')",                               "Wrong number of arguments to function CataCamera_new"
%!   "[a, b] = dioptre (id.CataCamera_new, f)",                             "Wrong number of arguments to function CataCamera_new"
%!   "dioptre (id.CataCamera_new, missing)",                                ["Cannot open file '" missing "'."]
%!   "dioptre (id.CataCamera_new, short)",                                  ["Calibration file '" short "' is shorter than 120 bytes"]
%!   "dioptre (id.CataCamera_reprojectionDist, 0, 1, 1, 1, 1, 1, 1)",       "Wrong pointer type, expecting CataCamera * for argument THIS"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1:2, 1:3, 1, 1, 1, 1)",   "Error in dimension of argument y1"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1, 1, 'z', 1, 1, 1)",     "Expecting numeric matrix for argument z1"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1:2, 1, 1, [1; 2], 1, 1)", "Error in dimension of argument x2"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1, 1, 1, 1, single (1), 1)", "Expecting numeric matrix for argument y2"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1, 1, 1, 1, 1, 'z')",     "Expecting numeric matrix for argument z2"
%!   "dioptre (id.CataCamera_reprojectionDist, h, 1, 1, 1, 1, 1)",          "Wrong number of arguments to function CataCamera_reprojectionDist"
%!   "[u, v] = dioptre (id.CataCamera_space2plane, h, 1, 1, 1)",            "Wrong number of arguments to function CataCamera_space2plane"
%!   "J = cell(1, 8); [J{:}] = dioptre (id.CataCamera_space2plane, h, 'x', 1, 1)", "Expecting numeric matrix for argument x"
%!   "J = cell(1, 8); [J{:}] = dioptre (id.CataCamera_space2plane, h, 1:2, 1:3, 1)", "Error in dimension of argument y"
%!   "J = cell(1, 8); [J{:}] = dioptre (id.CataCamera_space2plane, h, 1, 1, true)", "Expecting numeric matrix for argument z"
%!   "[u, v] = dioptre (id.CataCamera_undist2plane, complex (0, 249056), 1, 1)", "Invalid or deleted CataCamera object for argument THIS"
%!   "[u, v] = dioptre (id.CataCamera_undist2plane, h, ones (2, 3), ones (3, 2))", "Error in dimension of argument my_u"
%!   "[u, v] = dioptre (id.CataCamera_undist2plane, h, int64 (1), 1)",      "Expecting numeric matrix for argument mx_u"
%!   "u = dioptre (id.CataCamera_undist2plane, h, 1, 1)",                   "Wrong number of arguments to function CataCamera_undist2plane"
%! };
%! assert (messages_of (cases(:, 1)), cellfun (@(m) ["dioptre: " m], cases(:, 2), "UniformOutput", false));

## ---- what the module prints

%!test
%! ## The lines on standard output and standard error, in order, from a
%! ## child Octave: the modules write to the process's streams.
%! [f1, removed_1] = calibration_file (p, 0.25, 0);
%! [f2, removed_2] = calibration_file ([0.8 0 0 0 0 400 410 320 240]);
%! missing = [tempname() ".dat"];
%! code = sprintf (["h = dioptre (id.CataCamera_new, '%s');\n" ...
%!                  "g = dioptre (id.CataCamera_new, '%s');\n" ...
%!                  "v = dioptre (id.CataCamera_getV, h);  dioptre (id.CataCamera_distortion, h, 0.1, 0.2, 0, 0);\n" ...
%!                  "[X, Y, Z] = dioptre (id.CataCamera_lift_projective, [h g], 100, 200);\n" ...
%!                  "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, [100 200], 200);\n" ...
%!                  "d = dioptre (id.CataCamera_reprojectionDist, g, 1, 1, 1, 2, 1, 1);\n" ...
%!                  "J = cell (1, 8);  [J{:}] = dioptre (id.CataCamera_space2plane, h, 1, 2, 3);\n" ...
%!                  "[u, v] = dioptre (id.CataCamera_undist2plane, h, 0.1, 0.2);\n" ...
%!                  "dioptre (id.CataCamera_delete, h);  dioptre (id.CataCamera_delete, complex (0, 249056));  dioptre (id.CataCamera_delete, g);\n" ...
%!                  "try, dioptre (id.CataCamera_new, '%s'); catch e, disp (e.message); end\n"], f1, f2, missing);
%! [out, err] = camera_child (code);
%! assert (out, ["WARNING : we do not currently take into account the 'k5' parameter in this C++ class.\n" ...
%!               "Assuming 'k5=0'.\n" ...
%!               "xi = 0.8, k1 = -0.3, k2 = 0.12, p1 = 0.002, p2 = -0.0013, gamma1 = 400, gamma2 = 410, u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)\n" ...
%!               "No distortion!!!\n" ...
%!               "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 410, u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)\n" ...
%!               "Destroying class CataCamera!\n" ...
%!               "Destroying class CataCamera!\n" ...
%!               "dioptre: Cannot open file '" missing "'.\n"]);
%! assert (err, ["Cannot open file '" missing "'.\n"]);
