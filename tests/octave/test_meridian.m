## Module meridian from Octave: OmniLines objects, one per element of the
## parameter arrays, their operations against CataCamera and against the
## mirrored model's own round trip, ans, the printed lines and every message.
## Tests free the objects and delete the files they make, passed or failed.

## An object of the module from the parameters P: its handle H, and DONE,
## which frees it when it is cleared, as it is when the test that holds it
## ends.
%!function [h, done] = camera (p)
%!  id = function_ids ();
%!  h = meridian (id.OmniLines_new, p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9));
%!  done = onCleanup (@() meridian (id.OmniLines_delete, h));
%!endfunction

%!shared p, id
%! id = function_ids ();
%! p = [0.8 -0.3 0.12 0.002 -0.0013 400 410 320 240];

## ---- OmniLines_new

%!test
%! [h, done] = camera (p);
%! assert (size (h), [1 1]);
%! assert (imag (h), 481256);
%! ## One object per element, handles of the common shape.
%! g = meridian (id.OmniLines_new, [0.7 0.8 0.9], -0.1, 0, 0, 0, 400, 400, 320, 240);
%! assert (size (g), [1 3]);
%! assert (imag (g), 481256 * ones (1, 3));
%! assert (numel (unique (real (g))), 3);
%! G = meridian (id.OmniLines_new, [0.1 0.2; 0.3 0.4], 0, 0, 0, 0, 400, int32 ([400 401; 402 403]), 320, 240);
%! assert (size (G), [2 2]);
%! ## Element k is the object of the values at k: it lifts like one made alone.
%! [X, Y, Z] = meridian (id.OmniLines_lift_sphere, G, 100, 50);
%! for k = 1:4
%!   xi = [0.1 0.3 0.2 0.4](k);  g2 = [400 402 401 403](k);
%!   s = meridian (id.OmniLines_new, xi, 0, 0, 0, 0, 400, g2, 320, 240);
%!   [x, y, z] = meridian (id.OmniLines_lift_sphere, s, 100, 50);
%!   assert ([X(k) Y(k) Z(k)], [x y z]);
%!   meridian (id.OmniLines_delete, s);
%! endfor
%! E = meridian (id.OmniLines_new, zeros (0, 0), 0, 0, 0, 0, 400, 400, 320, 240);
%! assert (size (E), [0 0]);
%! for e = [g G(:).']
%!   meridian (id.OmniLines_delete, e);
%! endfor

%!test
%! ## With no output requested the handle still comes back, in ans.
%! [h, done] = camera (p);
%! meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320, 240);
%! assert (imag (ans), 481256);
%! meridian (id.OmniLines_delete, ans);
%! meridian (id.OmniLines_stepNormalisedPlane, h, 3);
%! assert (ans, 6 / 810);
%! ## The ID is truncated toward zero.
%! assert (meridian (7.9, h, 3), 6 / 810);

## ---- the mirrored model

%!test
%! ## lift_sphere is CataCamera's exactly negated, undist2plane its own, and
%! ## space2plane of P CataCamera's of -P.
%! [U, V] = meshgrid (0:16:639, 0:16:479);
%! for q = {p, [0.8 0 0 0 0 400 410 320 240], [1 -0.2 0.05 1e-3 -2e-3 300 310 330 250]}
%!   q = q{1};
%!   [f, removed] = calibration_file (q);
%!   c = dioptre (id.CataCamera_new, f);
%!   o = meridian (id.OmniLines_new, q(1), q(2), q(3), q(4), q(5), q(6), q(7), q(8), q(9));
%!   [X, Y, Z] = meridian (id.OmniLines_lift_sphere, o, U, V);
%!   [Xc, Yc, Zc] = dioptre (id.CataCamera_lift_sphere, c, U, V);
%!   assert ([X Y Z], -[Xc Yc Zc]);
%!   [u, v] = meridian (id.OmniLines_undist2plane, o, X(1:5), Y(1:5));
%!   [uc, vc] = dioptre (id.CataCamera_undist2plane, c, X(1:5), Y(1:5));
%!   assert ([u v], [uc vc]);
%!   [u, v] = meridian (id.OmniLines_space2plane, o, X, Y, Z);
%!   [uc, vc, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, c, -X, -Y, -Z);
%!   assert ([u v], [uc vc], 1e-9);
%!   meridian (id.OmniLines_delete, o);
%!   dioptre (id.CataCamera_delete, c);
%! endfor

%!test
%! ## Every pixel of a 640 x 480 image, lifted and projected back.
%! g = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 410, 320, 240);
%! [U, V] = meshgrid (0:639, 0:479);
%! [X, Y, Z] = meridian (id.OmniLines_lift_sphere, g, U, V);
%! assert (size (X), [480 640]);
%! assert (sqrt (X.^2 + Y.^2 + Z.^2), ones (480, 640), 1e-12);
%! [u, v] = meridian (id.OmniLines_space2plane, g, X, Y, Z);
%! assert (u, U, 1e-9);
%! assert (v, V, 1e-9);
%! [x, y, z] = meridian (id.OmniLines_lift_sphere, g, 320, 240);
%! assert ([x y z], [0 0 -1]);
%! meridian (id.OmniLines_delete, g);

%!test
%! [h, done] = camera (p);
%! P = [0.3 -1.5 0.2; -0.2 0.7 0.1; -1 -0.4 -2];
%! d = meridian (id.OmniLines_reprojectionDist, h, P(1, :), P(2, :), P(3, :), 2 * P(1, :), 2 * P(2, :), 2 * P(3, :));
%! assert (d, [0 0 0], 1e-9);
%! d = meridian (id.OmniLines_reprojectionDist, h, P(1, :), P(2, :), P(3, :), P(1, :), P(2, :), P(3, :));
%! assert (d, [0 0 0]);
%! Q = flipud (P);
%! [ua, va] = meridian (id.OmniLines_space2plane, h, P(1, :), P(2, :), P(3, :));
%! [ub, vb] = meridian (id.OmniLines_space2plane, h, Q(1, :), Q(2, :), Q(3, :));
%! d = meridian (id.OmniLines_reprojectionDist, h, P(1, :), P(2, :), P(3, :), Q(1, :), Q(2, :), Q(3, :));
%! assert (d, hypot (ua - ub, va - vb), 1e-9);

%!test
%! g = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 500, 500, 320, 240);
%! assert (meridian (id.OmniLines_stepNormalisedPlane, g, 1), 0.002);
%! assert (meridian (id.OmniLines_stepNormalisedPlane, g, [1 -2 3]), [0.002 0.004 0.006]);
%! assert (meridian (id.OmniLines_stepNormalisedPlane, g, int8 ([-1; 1])), [0.002; 0.002]);
%! meridian (id.OmniLines_delete, g);

%!test
%! ## The output-less functions run and hand nothing back: no output (ans
%! ## keeps its value), nothing printed, the arguments the operations write
%! ## to their own copies (mx_d, my_d; X, Y, Z) and the object as they were.
%! [h, done] = camera (p);
%! [mx_d, my_d, X, Y, Z] = deal (7, 8, 9, 10, int16 (11));
%! calls = {"meridian (id.OmniLines_distortion, h, 0.1, 0.2, mx_d, my_d);"
%!          "meridian (id.OmniLines_lift_projective, h, 100, 200, X, Y, Z);"};
%! for k = 1:numel (calls)
%!   ans = 42;
%!   printed = evalc (calls{k});
%!   assert ({printed, ans, mx_d, my_d, X, Y, Z}, {"", 42, 7, 8, 9, 10, int16(11)}, calls{k});
%! endfor
%! [X, Y, Z] = meridian (id.OmniLines_lift_sphere, h, 100, 200);
%! g = meridian (id.OmniLines_new, p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9));
%! [x, y, z] = meridian (id.OmniLines_lift_sphere, g, 100, 200);
%! meridian (id.OmniLines_delete, g);
%! assert ([X Y Z], [x y z]);

## ---- messages

%!test
%! [h, done] = camera (p);
%! [f, removed] = calibration_file (p);
%! c = dioptre (id.CataCamera_new, f);
%! done_c = onCleanup (@() dioptre (id.CataCamera_delete, c));
%! gone = meridian (id.OmniLines_new, 1, 0, 0, 0, 0, 1, 1, 0, 0);
%! meridian (id.OmniLines_delete, gone);
%! cases = {
%!   "meridian (id.OmniLines_delete, [h h h])",                             "Error in dimension of argument THIS"
%!   "meridian (id.OmniLines_delete, c)",                                   "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "meridian (id.OmniLines_delete, gone)",                                "Invalid or deleted OmniLines object for argument THIS"
%!   "meridian (id.OmniLines_distortion, 1, 0.1, 0.2, 0, 0)",               "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "meridian (id.OmniLines_distortion, h, [0.1 0.2], 0.2, 0, 0)",         "Error in dimension of argument mx_u"
%!   "meridian (id.OmniLines_distortion, h, 0.1, 'b', 0, 0)",               "Expecting numeric scalar for argument my_u"
%!   "meridian (id.OmniLines_distortion, h, 0.1, 0.2, [], 0)",              "Error in dimension of argument mx_d"
%!   "meridian (id.OmniLines_distortion, h, 0.1, 0.2, 0, single (0))",      "Expecting numeric scalar for argument my_d"
%!   "r = meridian (id.OmniLines_distortion, h, 0.1, 0.2, 0, 0)",           "Wrong number of arguments to function OmniLines_distortion"
%!   "meridian (id.OmniLines_lift_projective, [h; h], 100, 200, 0, 0, 0)",  "Error in dimension of argument THIS"
%!   "meridian (id.OmniLines_lift_projective, h, [100 200], 200, 0, 0, 0)", "Error in dimension of argument u"
%!   "meridian (id.OmniLines_lift_projective, h, 100, true, 0, 0, 0)",      "Expecting numeric scalar for argument v"
%!   "meridian (id.OmniLines_lift_projective, h, 100, 200, 'X', 0, 0)",     "Expecting numeric scalar for argument X"
%!   "meridian (id.OmniLines_lift_projective, h, 100, 200, 0, [0; 0], 0)",  "Error in dimension of argument Y"
%!   "meridian (id.OmniLines_lift_projective, h, 100, 200, 0, 0, int64 (0))", "Expecting numeric scalar for argument Z"
%!   "[X, Y, Z] = meridian (id.OmniLines_lift_projective, h, 100, 200)",    "Wrong number of arguments to function OmniLines_lift_projective"
%!   "X = meridian (id.OmniLines_lift_projective, h, 100, 200, 0, 0, 0)",   "Wrong number of arguments to function OmniLines_lift_projective"
%!   "[X, Y, Z] = meridian (id.OmniLines_lift_sphere, [h c], 1, 1)",        "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "[X, Y, Z] = meridian (id.OmniLines_lift_sphere, [h h], [1; 2], 1)",   "Error in dimension of argument u"
%!   "[X, Y, Z] = meridian (id.OmniLines_lift_sphere, h, 1, single (1))",   "Expecting numeric matrix for argument v"
%!   "X = meridian (id.OmniLines_lift_sphere, h, 1, 1)",                    "Wrong number of arguments to function OmniLines_lift_sphere"
%!   "meridian (id.OmniLines_new, [0.7 0.8 0.9], [0.1; 0.2; 0.3], 0, 0, 0, 400, 400, 320, 240)", "Error in dimension of argument k1"
%!   "meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 'g', 400, 320, 240)",    "Expecting numeric matrix for argument gamma1"
%!   "meridian (id.OmniLines_new, 1:2, 0, 0, 0, 0, 400, 400, 320, 1:3)",    "Error in dimension of argument v0"
%!   "meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320)",         "Wrong number of arguments to function OmniLines_new"
%!   "meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320, 240, 1)", "Wrong number of arguments to function OmniLines_new"
%!   "[a, b] = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320, 240)", "Wrong number of arguments to function OmniLines_new"
%!   "meridian (id.OmniLines_reprojectionDist, h, 1:2, 1:2, 1:2, 1:2, 1:2, (1:2)')", "Error in dimension of argument z2"
%!   "meridian (id.OmniLines_reprojectionDist, h, 1, 1, {1}, 1, 1, 1)",     "Expecting numeric matrix for argument z1"
%!   "meridian (id.OmniLines_reprojectionDist, complex (0, 481256), 1, 1, 1, 1, 1, 1)", "Invalid or deleted OmniLines object for argument THIS"
%!   "[u, v] = meridian (id.OmniLines_space2plane, h, 1, 1:2, 1:3)",        "Error in dimension of argument z"
%!   "[u, v] = meridian (id.OmniLines_space2plane, h, 'x', 1, 1)",          "Expecting numeric matrix for argument x"
%!   "u = meridian (id.OmniLines_space2plane, h, 1, 1, 1)",                 "Wrong number of arguments to function OmniLines_space2plane"
%!   "meridian (id.OmniLines_stepNormalisedPlane, h, 'a')",                 "Expecting numeric matrix for argument step_pix"
%!   "meridian (id.OmniLines_stepNormalisedPlane, [h h], [1; 2])",          "Error in dimension of argument step_pix"
%!   "meridian (id.OmniLines_stepNormalisedPlane, h)",                      "Wrong number of arguments to function OmniLines_stepNormalisedPlane"
%!   "[u, v] = meridian (id.OmniLines_undist2plane, h, ones (2, 3), ones (3, 2))", "Error in dimension of argument my_u"
%!   "[u, v] = meridian (id.OmniLines_undist2plane, h, logical (1), 1)",    "Expecting numeric matrix for argument mx_u"
%! };
%! assert (messages_of (cases(:, 1)), cellfun (@(m) ["meridian: " m], cases(:, 2), "UniformOutput", false));

## ---- what the module prints

%!test
%! ## The lines on standard output, in order, from a child Octave: the
%! ## modules write to the process's streams.
%! code = ["h = meridian (id.OmniLines_new, [0.7 0.8 0.9], -0.1, 0, 0, 0, 400, 400, 320, 240);\n" ...
%!         "g = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 400, 320, 240);\n" ...
%!         "try, meridian (id.OmniLines_new, [0.7 0.8], 0, 0, 0, 0, 400, 400, 320, 'v'); catch e, disp (e.message); end\n" ...
%!         "meridian (id.OmniLines_distortion, g, 0.1, 0.2, 0, 0);  meridian (id.OmniLines_lift_projective, g, 100, 200, 0, 0, 0);\n" ...
%!         "[X, Y, Z] = meridian (id.OmniLines_lift_sphere, h, 100, 200);  [u, v] = meridian (id.OmniLines_space2plane, h, X, Y, Z);\n" ...
%!         "d = meridian (id.OmniLines_reprojectionDist, g, 1, 1, 1, 2, 1, 1);  s = meridian (id.OmniLines_stepNormalisedPlane, h, 1);\n" ...
%!         "[u, v] = meridian (id.OmniLines_undist2plane, h, 0.1, 0.2);\n" ...
%!         "meridian (id.OmniLines_delete, complex (0, 481256));\n" ...
%!         "for k = 1:3, meridian (id.OmniLines_delete, h(k)); end\n" ...
%!         "meridian (id.OmniLines_delete, g);\n"];
%! [out, err] = camera_child (code);
%! assert (out, ["xi = 0.7, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.8, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.9, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "No distortion!!!\n" ...
%!               "meridian: Expecting numeric matrix for argument v0\n" ...
%!               repmat("Destroying class OmniLines!\n", 1, 4)]);
%! assert (err, "");
