## camera_kernels' refined lift against the refinement in script code that
## the classes ran before (bench/script_refined_lift), on whole images of
## several cameras: the same pixels NaN, the same points within the
## tolerance (CataCamera: after the same number of steps); every finite
## result within the round-trip tolerance it claims; the same
## bytes for every thread count; a camera per pixel; the arguments' messages.

%!function refined = kernel_refine (varargin)
%!  refined = cell (1, 5);
%!  [refined{:}] = camera_kernels (function_ids ().refine_lift, varargin{:});
%!endfunction

%!function b = bytes (c)
%!  b = cellfun (@(x) typecast (x(:), "uint64"), c, "UniformOutput", false);
%!endfunction

%!function e = pixel_error (module, h, u, v, X, Y, Z)
%!  id = function_ids ();
%!  if (strcmp (module, "dioptre"))
%!    J = cell (1, 6);
%!    [pu, pv, J{:}] = dioptre (id.CataCamera_space2plane, h, X, Y, Z);
%!  else
%!    [pu, pv] = meridian (id.OmniLines_space2plane, h, X, Y, Z);
%!  endif
%!  e = hypot (pu - u, pv - v);
%!endfunction

%!shared u, v, source, id
%! [u, v] = meshgrid ([0:3:636 639], [0:3:477 479]);
%! id = function_ids ();
%! source = getenv ("SOURCE_DIR");
%! addpath (fullfile (source, "bench"));

## Mirrors below, at and above xi = 1, mild and strong distortion, both
## orientations and both forms.
%!test
%! setups = [0.5 -0.08 0.015; 0.5 -0.3 0.1; 1.0 -0.08 0.015; 1.0 -0.3 0.1; 1.3 -0.08 0.015; 1.3 -0.3 0.1];
%! for s = 1:rows (setups)
%!   p = [setups(s, :), 1e-3, 1e-3, 300, 310, 320, 240];
%!   file = calibration_file (p);
%!   q = num2cell (p);
%!   cameras = {"dioptre", dioptre(id.CataCamera_new, file), 0; "meridian", meridian(id.OmniLines_new, q{:}), 1};
%!   for c = 1:2
%!     [module, h, mirrored] = cameras{c, :};
%!     for form = {"sphere", "projective"}
%!       what = sprintf ("%s %s, xi %g, k1 %g", module, form{1}, p(1), p(2));
%!       script = cell (1, 5);
%!       [script{:}] = script_refined_lift (module, h, p(1), form{1}, u, v, 1e-9, 10);
%!       got = kernel_refine (q{:}, mirrored, form{1}, u, v, 1e-9, 10, 0);
%!       finite = isfinite (got{1});
%!       assert (isequal (finite, isfinite (script{1})), what);
%!       assert (all (isnan ([got{1}(! finite); got{2}(! finite); got{3}(! finite); got{4}(! finite)])), what);
%!       assert (all (isfinite ([got{2}(finite); got{3}(finite)])), what);
%!       assert (nnz (finite) > 0.5 * numel (u), what);
%!       assert (max (got{4}(finite)) <= 1e-9, what);
%!       ## Both within 1e-9 px of the pixel: their points no further apart
%!       ## than a few times 1e-9 px over a focal length of 300 px, on a ray's
%!       ## scale; a ray's Z, which grows without bound towards the fold, moves
%!       ## a hundred times as much.
%!       scale = 1 + abs (got{3}(finite));
%!       for k = 1:3
%!         bound = 1e-11 * (1 + 99 * (k == 3 && strcmp (form{1}, "projective")));
%!         assert (max (abs (got{k}(finite) - script{k}(finite)) ./ scale) < bound, what);
%!       endfor
%!       if (strcmp (module, "dioptre"))
%!         ## The same steps, so the same number of them, but for a rare pixel
%!         ## where rounding tips a comparison of lengths.
%!         assert (mean (got{5}(:) == script{5}(:)) > 0.999, what);
%!       endif
%!       if (strcmp (form{1}, "sphere"))
%!         e = pixel_error (module, h, u, v, got{1:3});
%!         assert (got{4}(finite), e(finite), -2 * eps);
%!       else
%!         [pu, pv] = dioptre (id.CataCamera_undist2plane, cameras{1, 2}, got{1}, got{2});
%!         assert (max (hypot (pu - u, pv - v)(finite)) <= 2e-9, what);
%!       endif
%!     endfor
%!   endfor
%!   dioptre (id.CataCamera_delete, cameras{1, 2});
%!   meridian (id.OmniLines_delete, cameras{2, 2});
%!   delete (file);
%! endfor

## The same bytes with one thread and with many; a start within the
## tolerance (here an infinite one) is the module's lift, bit for bit.
%!test
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! [uu, vv] = meshgrid (0:0.7:639, 0:1.1:479);
%! for mirrored = [0 1]
%!   for form = {"sphere", "projective"}
%!     one = kernel_refine (p{:}, mirrored, form{1}, uu, vv, 1e-9, 10, 1);
%!     for threads = [2 7 0]
%!       assert (isequal (bytes (kernel_refine (p{:}, mirrored, form{1}, uu, vv, 1e-9, 10, threads)), bytes (one)));
%!     endfor
%!   endfor
%! endfor
%! h = meridian (id.OmniLines_new, p{:});
%! start = cell (1, 3);
%! [start{:}] = meridian (id.OmniLines_lift_sphere, h, uu, vv);
%! got = kernel_refine (p{:}, 1, "sphere", uu, vv, Inf, 10, 0);
%! assert (isequal (bytes (got(1:3)), bytes (start)) && ! any (got{5}(:)));
%! meridian (id.OmniLines_delete, h);

## A camera per pixel: each pixel is refined by its own camera, as alone;
## every number may be a single value or of the common size.
%!test
%! xi = [0.5 0.9; 1.0 1.3];
%! uu = [5 600; 330 20];
%! vv = [470 20; 250 400];
%! got = kernel_refine (xi, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240, 1, "sphere", uu, vv, 1e-9, 10, 0);
%! assert (size (got{1}), [2 2]);
%! for k = 1:4
%!   one = kernel_refine (xi(k), -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240, 1, "sphere", uu(k), vv(k), 1e-9, 10, 1);
%!   assert (cellfun (@(x) x(k), got), [one{:}]);
%! endfor
%! column = kernel_refine (0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240, 0, "projective", uu(:, 1), 240, 1e-9, 10, 0);
%! assert (size (column{1}), [2 1]);
%! assert (column{5}.' >= 0);

## The arguments' messages.
%!test
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! cases = {
%!   {p{:}, 2, "sphere", 1, 2, 1e-9, 10, 0}, "mirrored must be 0 or 1"
%!   {p{:}, 0, "ray", 1, 2, 1e-9, 10, 0}, "Expecting 'sphere' or 'projective' for argument form"
%!   {p{:}, 0, "sphere", [1 2], [1; 2], 1e-9, 10, 0}, "Error in dimension of argument v"
%!   {p{1:4}, [1 2 3], p{6:9}, 0, "sphere", [1 2], [1 2], 1e-9, 10, 0}, "Error in dimension of argument u"
%!   {p{:}, 0, "sphere", [1 2], [1 2], [1 2 3], 10, 0}, "Error in dimension of argument tolerance"
%!   {p{:}, [0 0], "sphere", 1, 2, 1e-9, 10, 0}, "Error in dimension of argument mirrored"
%!   {p{:}, 0, "sphere", [1 2], [1 2], 1e-9, 10, [0 0]}, "Error in dimension of argument threads"
%!   {p{:}, "a", "sphere", 1, 2, 1e-9, 10, 0}, "Expecting numeric scalar for argument mirrored"
%!   {p{:}, 0, "sphere", [1 2], [1 2], [1e-9 0], 10, 0}, "Expecting a positive number for argument tolerance"
%!   {p{:}, 0, "sphere", [1 2], [1 2], 1e-9, [10 0.5], 0}, "Expecting a whole number of at least 0 for argument max_steps"
%!   {p{:}, 0, "sphere", zeros(1, 0), zeros(1, 0), 0, 10, 0}, "Expecting a positive number for argument tolerance"
%!   {p{:}, 0, "sphere", 1 + 2i, 2, 1e-9, 10, 0}, "Expecting numeric matrix for argument u"
%!   {p{1}, complex(-0.3, 0), p{3:9}, 0, "sphere", 1, 2, 1e-9, 10, 0}, "Expecting numeric matrix for argument k1"
%!   {p{:}, 0, "sphere", 1, 2, 1e-9, 10, 1i}, "Expecting numeric scalar for argument threads"
%!   {p{:}, 0, "sphere", 1, 2, true, 10, 0}, "Expecting numeric matrix for argument tolerance"
%!   {p{:}, 0, "sphere", 1, 2, 0, 10, 0}, "Expecting a positive number for argument tolerance"
%!   {p{:}, 0, "sphere", 1, 2, NaN, 10, 0}, "Expecting a positive number for argument tolerance"
%!   {p{:}, 0, "sphere", 1, 2, 1e-9, 2.5, 0}, "Expecting a whole number of at least 0 for argument max_steps"
%!   {p{:}, 0, "sphere", 1, 2, 1e-9, Inf, 0}, "Expecting a whole number of at least 0 for argument max_steps"
%!   {p{:}, 0, "sphere", 1, 2, 1e-9, 10, -1}, "Expecting a positive integer, or 0 for all cores, for argument threads"
%!   {p{:}, 0, "sphere", "a", 2, 1e-9, 10, 0}, "Expecting numeric matrix for argument u"
%!   {p{:}, 0, 5, 1, 2, 1e-9, 10, 0}, "Expecting string for argument form"
%!   {p{:}, 0, "sphere", 1, 2, 1e-9, 10}, "Wrong number of arguments to function refine_lift"
%! };
%! for k = 1:rows (cases)
%!   try
%!     kernel_refine (cases{k, 1}{:});
%!     error ("case %d: no error", k);
%!   catch failure
%!     assert (failure.message, ["camera_kernels: " cases{k, 2}]);
%!   end_try_catch
%! endfor

## Every argument broadcasts as in every vectorised function: a single value
## serves every element, the others share one size, and the results take it,
## in one pass (a 2 x 2 tolerance with 2 x 2 pixels gives 2 x 2 results).
## Each element is what the call of that element alone gives, bit for bit.
%!test
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! uu = [5 600; 330 20];
%! vv = [470 20; 250 400];
%! tolerance = [1e-9 1e-3; 1e-6 Inf];
%! steps = [10 3; 0 10];
%! cases = {
%!   "tolerance", {p{:}, 0, "sphere", uu, vv, tolerance, 10, 0}, [2 2]
%!   "max_steps", {p{:}, 1, "projective", uu, vv, 1e-9, steps, 0}, [2 2]
%!   "single u", {p{:}, 0, "sphere", 5, vv, 1e-9, 10, 0}, [2 2]
%!   "single pixel, array tolerance", {p{:}, 0, "sphere", 5, 470, tolerance, 10, 0}, [2 2]
%!   "a camera number only", {p{1:5}, [300 301 302], p{7:9}, 0, "sphere", 5, 470, 1e-9, 10, 0}, [1 3]
%!   "1 x 1 x 3", {p{:}, 0, "sphere", reshape(uu(1:3), 1, 1, 3), 470, 1e-9, 10, 0}, [1 1 3]
%! };
%! for c = 1:rows (cases)
%!   [what, a, shape] = cases{c, :};
%!   got = kernel_refine (a{:});
%!   assert (isequal (cellfun (@size, got, "UniformOutput", false), repmat ({shape}, 1, 5)), what);
%!   for k = 1:prod (shape)
%!     one = a;
%!     for j = [1:9 12:15]
%!       if (! isscalar (a{j}))
%!         one{j} = a{j}(k);
%!       endif
%!     endfor
%!     alone = kernel_refine (one{:});
%!     assert (isequal (bytes (cellfun (@(x) x(k), got, "UniformOutput", false)), bytes (alone)), what);
%!   endfor
%! endfor

## The results do not depend on how the pixels are laid out: the same values
## as a row, a column, 1 x 1 x N, 1 x 1 x 1 x N or a matrix give the same bytes,
## for one camera and for a camera per pixel.
%!test
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! [uu, vv] = meshgrid (0:7:639, 0:9:479);
%! n = numel (uu);
%! xi = 0.5 + mod (1:n, 7) / 7;
%! shapes = {[1 n], [n 1], [1 1 n], [1 1 1 n], size(uu)};
%! for camera = {"one", "per pixel"}
%!   q = p;
%!   if (strcmp (camera{1}, "per pixel"))
%!     q{1} = xi(:);
%!   endif
%!   row = kernel_refine (q{:}, 0, "sphere", uu(:), vv(:), 1e-9, 10, 0);
%!   for s = 1:numel (shapes)
%!     r = q;
%!     if (! isscalar (r{1}))
%!       r{1} = reshape (r{1}, shapes{s});
%!     endif
%!     got = kernel_refine (r{:}, 0, "sphere", reshape (uu, shapes{s}), reshape (vv, shapes{s}), 1e-9, 10, 0);
%!     assert (size (got{1}), shapes{s});
%!     assert (isequal (bytes (got), bytes (row)), sprintf ("%s, %s", camera{1}, mat2str (shapes{s})));
%!   endfor
%! endfor

## The module reads every numeric class by its value and refuses complex
## numbers: uint8 200 is 200, not -56, as a fill and as a pixel; a uint16
## 40000 fill saturates to uint8's 255, int64 and single values are read as
## they are; dioptre keeps its own reading of integers as signed.
%!test
%! img = uint8 (100 * ones (4));
%! [mu, mv] = meshgrid (0:8, 0:8);
%! fills = {uint8(200), 200; uint16(40000), 255; int64(-3), 0; single(77.6), 78; int8(-100), 0; uint32(4e9), 255};
%! for k = 1:rows (fills)
%!   out = camera_kernels (function_ids ().remap, img, mu, mv, fills{k, 1}, 0);
%!   assert (out(9, 9), uint8 (fills{k, 2}), class (fills{k, 1}));
%! endfor
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! as_double = kernel_refine (p{:}, 0, "sphere", 200, 60000, 1e-9, 10, 0);
%! for u = {uint8(200), uint16(200), uint32(200), int64(200), single(200)}
%!   got = kernel_refine (p{:}, 0, "sphere", u{1}, uint16 (60000), 1e-9, uint8 (10), uint8 (0));
%!   assert (isequal (bytes (got), bytes (as_double)), class (u{1}));
%! endfor
%! file = calibration_file ([p{:}]);
%! h = dioptre (function_ids ().CataCamera_new, file);
%! [X1, Y1, Z1] = dioptre (function_ids ().CataCamera_lift_sphere, h, uint8 (200), 5);
%! [X2, Y2, Z2] = dioptre (function_ids ().CataCamera_lift_sphere, h, -56, 5);
%! assert (isequal ([X1 Y1 Z1], [X2 Y2 Z2]));
%! dioptre (function_ids ().CataCamera_delete, h);

%!error <camera_kernels: Expecting numeric scalar for argument fill> camera_kernels (1, uint8 (ones (4)), 1, 1, 200 + 1i, 0)
%!error <camera_kernels: Expecting numeric scalar for argument fill> camera_kernels (1, uint8 (ones (4)), 1, 1, true, 0)
%!error <camera_kernels: Expecting numeric matrix for argument u> [X, Y, Z, e, s] = camera_kernels (2, 0.9, 0, 0, 0, 0, 300, 300, 320, 240, 0, "sphere", complex (1, 0), 2, 1e-9, 10, 0)

% A map's second half takes the first's size: its shape is tested before its
% class, and mu's own tests come before it.
%!error <camera_kernels: Error in dimension of argument mv> camera_kernels (1, ones (4), zeros (2, 3), single (zeros (3, 2)), 0, 1)
%!error <camera_kernels: Error in dimension of argument mv> camera_kernels (1, ones (4), zeros (2, 3), zeros (2, 3, 2), 0, 1)
%!error <camera_kernels: Expecting a real array of class double for argument mv> camera_kernels (1, ones (4), zeros (2, 3), single (zeros (2, 3)), 0, 1)
%!error <camera_kernels: Expecting a real array of class double for argument mu> camera_kernels (1, ones (4), single (zeros (2, 3)), zeros (3, 2), 0, 1)
