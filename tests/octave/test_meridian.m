## Module meridian from Octave: OmniLines objects, one per element of the
## parameter arrays, their operations against CataCamera and against the
## mirrored model's own round trip, ans, the printed lines and every message.

%!shared p, h
%! p = [0.8 -0.3 0.12 0.002 -0.0013 400 410 320 240];
%! h = meridian (4, p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9));

## ---- OmniLines_new

%!test
%! assert (size (h), [1 1]);
%! assert (imag (h), 481256);
%! ## One object per element, handles of the common shape.
%! g = meridian (4, [0.7 0.8 0.9], -0.1, 0, 0, 0, 400, 400, 320, 240);
%! assert (size (g), [1 3]);
%! assert (imag (g), 481256 * ones (1, 3));
%! assert (numel (unique (real (g))), 3);
%! G = meridian (4, [0.1 0.2; 0.3 0.4], 0, 0, 0, 0, 400, int32 ([400 401; 402 403]), 320, 240);
%! assert (size (G), [2 2]);
%! ## Element k is the object of the values at k: it lifts like one made alone.
%! [X, Y, Z] = meridian (3, G, 100, 50);
%! for k = 1:4
%!   xi = [0.1 0.3 0.2 0.4](k);  g2 = [400 402 401 403](k);
%!   s = meridian (4, xi, 0, 0, 0, 0, 400, g2, 320, 240);
%!   [x, y, z] = meridian (3, s, 100, 50);
%!   assert ([X(k) Y(k) Z(k)], [x y z]);
%!   meridian (0, s);
%! endfor
%! E = meridian (4, zeros (0, 0), 0, 0, 0, 0, 400, 400, 320, 240);
%! assert (size (E), [0 0]);
%! for e = [g G(:).']
%!   meridian (0, e);
%! endfor

%!test
%! ## With no output requested the handle still comes back, in ans.
%! meridian (4, 0.8, 0, 0, 0, 0, 400, 400, 320, 240);
%! assert (imag (ans), 481256);
%! meridian (0, ans);
%! meridian (7, h, 3);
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
%!   f = calibration_file (q);
%!   c = dioptre (5, f);
%!   o = meridian (4, q(1), q(2), q(3), q(4), q(5), q(6), q(7), q(8), q(9));
%!   [X, Y, Z] = meridian (3, o, U, V);
%!   [Xc, Yc, Zc] = dioptre (4, c, U, V);
%!   assert ([X Y Z], -[Xc Yc Zc]);
%!   [u, v] = meridian (8, o, X(1:5), Y(1:5));
%!   [uc, vc] = dioptre (8, c, X(1:5), Y(1:5));
%!   assert ([u v], [uc vc]);
%!   [u, v] = meridian (6, o, X, Y, Z);
%!   [uc, vc, ~, ~, ~, ~, ~, ~] = dioptre (7, c, -X, -Y, -Z);
%!   assert ([u v], [uc vc], 1e-9);
%!   meridian (0, o);
%!   dioptre (0, c);
%!   delete (f);
%! endfor

%!test
%! ## Every pixel of a 640 x 480 image, lifted and projected back.
%! g = meridian (4, 0.8, 0, 0, 0, 0, 400, 410, 320, 240);
%! [U, V] = meshgrid (0:639, 0:479);
%! [X, Y, Z] = meridian (3, g, U, V);
%! assert (size (X), [480 640]);
%! assert (sqrt (X.^2 + Y.^2 + Z.^2), ones (480, 640), 1e-12);
%! [u, v] = meridian (6, g, X, Y, Z);
%! assert (u, U, 1e-9);
%! assert (v, V, 1e-9);
%! [x, y, z] = meridian (3, g, 320, 240);
%! assert ([x y z], [0 0 -1]);
%! meridian (0, g);

%!test
%! P = [0.3 -1.5 0.2; -0.2 0.7 0.1; -1 -0.4 -2];
%! d = meridian (5, h, P(1, :), P(2, :), P(3, :), 2 * P(1, :), 2 * P(2, :), 2 * P(3, :));
%! assert (d, [0 0 0], 1e-9);
%! d = meridian (5, h, P(1, :), P(2, :), P(3, :), P(1, :), P(2, :), P(3, :));
%! assert (d, [0 0 0]);
%! Q = flipud (P);
%! [ua, va] = meridian (6, h, P(1, :), P(2, :), P(3, :));
%! [ub, vb] = meridian (6, h, Q(1, :), Q(2, :), Q(3, :));
%! d = meridian (5, h, P(1, :), P(2, :), P(3, :), Q(1, :), Q(2, :), Q(3, :));
%! assert (d, hypot (ua - ub, va - vb), 1e-9);

%!test
%! g = meridian (4, 0.8, 0, 0, 0, 0, 500, 500, 320, 240);
%! assert (meridian (7, g, 1), 0.002);
%! assert (meridian (7, g, [1 -2 3]), [0.002 0.004 0.006]);
%! assert (meridian (7, g, int8 ([-1; 1])), [0.002; 0.002]);
%! meridian (0, g);

%!test
%! ## The output-less functions run and hand nothing back.
%! meridian (1, h, 0.1, 0.2, 0, 0);
%! meridian (2, h, 100, 200, 0, 0, int16 (0));

## ---- messages

%!test
%! f = calibration_file (p);
%! c = dioptre (5, f);
%! gone = meridian (4, 1, 0, 0, 0, 0, 1, 1, 0, 0);
%! meridian (0, gone);
%! cases = {
%!   "meridian (0, [h h h])",                          "Error in dimension of argument THIS"
%!   "meridian (0, c)",                                "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "meridian (0, gone)",                             "Invalid or deleted OmniLines object for argument THIS"
%!   "meridian (1, 1, 0.1, 0.2, 0, 0)",                "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "meridian (1, h, [0.1 0.2], 0.2, 0, 0)",          "Error in dimension of argument mx_u"
%!   "meridian (1, h, 0.1, 'b', 0, 0)",                "Expecting numeric scalar for argument my_u"
%!   "meridian (1, h, 0.1, 0.2, [], 0)",               "Error in dimension of argument mx_d"
%!   "meridian (1, h, 0.1, 0.2, 0, single (0))",       "Expecting numeric scalar for argument my_d"
%!   "r = meridian (1, h, 0.1, 0.2, 0, 0)",            "Wrong number of arguments to function OmniLines_distortion"
%!   "meridian (2, [h; h], 100, 200, 0, 0, 0)",        "Error in dimension of argument THIS"
%!   "meridian (2, h, [100 200], 200, 0, 0, 0)",       "Error in dimension of argument u"
%!   "meridian (2, h, 100, true, 0, 0, 0)",            "Expecting numeric scalar for argument v"
%!   "meridian (2, h, 100, 200, 'X', 0, 0)",           "Expecting numeric scalar for argument X"
%!   "meridian (2, h, 100, 200, 0, [0; 0], 0)",        "Error in dimension of argument Y"
%!   "meridian (2, h, 100, 200, 0, 0, int64 (0))",     "Expecting numeric scalar for argument Z"
%!   "[X, Y, Z] = meridian (2, h, 100, 200)",          "Wrong number of arguments to function OmniLines_lift_projective"
%!   "X = meridian (2, h, 100, 200, 0, 0, 0)",         "Wrong number of arguments to function OmniLines_lift_projective"
%!   "[X, Y, Z] = meridian (3, [h c], 1, 1)",          "Wrong pointer type, expecting OmniLines * for argument THIS"
%!   "[X, Y, Z] = meridian (3, [h h], [1; 2], 1)",     "Error in dimension of argument u"
%!   "[X, Y, Z] = meridian (3, h, 1, single (1))",     "Expecting numeric matrix for argument v"
%!   "X = meridian (3, h, 1, 1)",                      "Wrong number of arguments to function OmniLines_lift_sphere"
%!   "meridian (4, [0.7 0.8 0.9], [0.1; 0.2; 0.3], 0, 0, 0, 400, 400, 320, 240)", "Error in dimension of argument k1"
%!   "meridian (4, 0.8, 0, 0, 0, 0, 'g', 400, 320, 240)", "Expecting numeric matrix for argument gamma1"
%!   "meridian (4, 1:2, 0, 0, 0, 0, 400, 400, 320, 1:3)", "Error in dimension of argument v0"
%!   "meridian (4, 0.8, 0, 0, 0, 0, 400, 400, 320)",   "Wrong number of arguments to function OmniLines_new"
%!   "meridian (4, 0.8, 0, 0, 0, 0, 400, 400, 320, 240, 1)", "Wrong number of arguments to function OmniLines_new"
%!   "[a, b] = meridian (4, 0.8, 0, 0, 0, 0, 400, 400, 320, 240)", "Wrong number of arguments to function OmniLines_new"
%!   "meridian (5, h, 1:2, 1:2, 1:2, 1:2, 1:2, (1:2)')", "Error in dimension of argument z2"
%!   "meridian (5, h, 1, 1, {1}, 1, 1, 1)",            "Expecting numeric matrix for argument z1"
%!   "meridian (5, complex (0, 481256), 1, 1, 1, 1, 1, 1)", "Invalid or deleted OmniLines object for argument THIS"
%!   "[u, v] = meridian (6, h, 1, 1:2, 1:3)",          "Error in dimension of argument z"
%!   "[u, v] = meridian (6, h, 'x', 1, 1)",            "Expecting numeric matrix for argument x"
%!   "u = meridian (6, h, 1, 1, 1)",                   "Wrong number of arguments to function OmniLines_space2plane"
%!   "meridian (7, h, 'a')",                           "Expecting numeric matrix for argument step_pix"
%!   "meridian (7, [h h], [1; 2])",                    "Error in dimension of argument step_pix"
%!   "meridian (7, h)",                                "Wrong number of arguments to function OmniLines_stepNormalisedPlane"
%!   "[u, v] = meridian (8, h, ones (2, 3), ones (3, 2))", "Error in dimension of argument my_u"
%!   "[u, v] = meridian (8, h, logical (1), 1)",       "Expecting numeric matrix for argument mx_u"
%! };
%! got = cell (rows (cases), 1);
%! for k = 1:rows (cases)
%!   try
%!     eval ([cases{k, 1} ";"]);
%!     got{k} = ["no error from " cases{k, 1}];
%!   catch e
%!     got{k} = e.message;
%!   end_try_catch
%! endfor
%! assert (got, cellfun (@(m) ["meridian: " m], cases(:, 2), "UniformOutput", false));
%! dioptre (0, c);
%! delete (f);

## ---- what the module prints

%!test
%! ## The lines on standard output, in order, from a child Octave: the
%! ## modules write to the process's streams.
%! code = ["h = meridian (4, [0.7 0.8 0.9], -0.1, 0, 0, 0, 400, 400, 320, 240);\n" ...
%!         "g = meridian (4, 0.8, 0, 0, 0, 0, 400, 400, 320, 240);\n" ...
%!         "try, meridian (4, [0.7 0.8], 0, 0, 0, 0, 400, 400, 320, 'v'); catch e, disp (e.message); end\n" ...
%!         "meridian (1, g, 0.1, 0.2, 0, 0);  meridian (2, g, 100, 200, 0, 0, 0);\n" ...
%!         "[X, Y, Z] = meridian (3, h, 100, 200);  [u, v] = meridian (6, h, X, Y, Z);\n" ...
%!         "d = meridian (5, g, 1, 1, 1, 2, 1, 1);  s = meridian (7, h, 1);\n" ...
%!         "[u, v] = meridian (8, h, 0.1, 0.2);\n" ...
%!         "meridian (0, complex (0, 481256));\n" ...
%!         "for k = 1:3, meridian (0, h(k)); end\n" ...
%!         "meridian (0, g);\n"];
%! [out, err] = camera_child (code);
%! assert (out, ["xi = 0.7, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.8, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.9, k1 = -0.1, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240\n" ...
%!               "No distortion!!!\n" ...
%!               "meridian: Expecting numeric matrix for argument v0\n" ...
%!               repmat("Destroying class OmniLines!\n", 1, 4)]);
%! assert (err, "");

%!test
%! meridian (0, h);
