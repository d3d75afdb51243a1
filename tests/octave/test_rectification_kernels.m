## Module camera_kernels from Octave: rectification maps against the views'
## formulas evaluated here and the camera modules' own space2plane, NaN
## exactly where the model has no image; remap against the bilinear rule for
## every class and channel count; the same bytes for one thread and many;
## every message.

%!shared id
%! id = function_ids ();

## The view's direction of output pixel (i, j), 0-based, from the formulas.
%!function t = directions (mode, K, rows, cols)
%!  [j, i] = meshgrid (0:cols-1, 0:rows-1);
%!  q = K \ [j(:).'; i(:).'; ones(1, numel (i))];
%!  a = q(1,:);  b = q(2,:);
%!  switch (mode)
%!    case "perspective"
%!      t = q;
%!    case "cylindrical"
%!      t = [cos(a); sin(a); b];
%!    case "longlat"
%!      t = [-cos(a); -sin(a) .* cos(b); sin(a) .* sin(b)];
%!    case "stereographic"
%!      A = a.^2 + b.^2 + 4;  B = -2 * (a.^2 + b.^2);  C = a.^2 + b.^2 - 4;
%!      y = (-B - sqrt (B.^2 - 4 * A .* C)) ./ (2 * A);
%!      t = [a .* (1 - y) / 2; y; b .* (1 - y) / 2];
%!  endswitch
%!endfunction

## r^2 at the first maximum of r (1 + k1 r^2 + k2 r^4): the smallest positive
## root of 1 + 3 k1 s + 5 k2 s^2 where its sign changes; Inf without one.
%!function s = fold_r2 (k1, k2)
%!  s = Inf;
%!  r = roots ([5*k2, 3*k1, 1]);
%!  r = r(imag (r) == 0 & r > 0);
%!  for x = sort (r(:)).'
%!    if (1 + 3*k1*x*1.001 + 5*k2*(x*1.001)^2 < 0)
%!      s = x;
%!      return;
%!    endif
%!  endfor
%!endfunction

## The expected map: the camera module's space2plane of R \ t, NaN by the
## rules; and a mask of the pixels too near a rule's edge to decide.
%!function [u, v, edge] = expected_map (p, mirrored, mode, K, out_size, R, image_size)
%!  t = directions (mode, K, out_size(1), out_size(2));
%!  P = R \ t;
%!  id = function_ids ();
%!  if (mirrored)
%!    h = meridian (id.OmniLines_new, p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9));
%!    [u, v] = meridian (id.OmniLines_space2plane, h, P(1,:), P(2,:), P(3,:));
%!    meridian (id.OmniLines_delete, h);
%!    zs = -P(3,:) ./ sqrt (sum (P.^2));
%!  else
%!    file = calibration_file (p);
%!    h = dioptre (id.CataCamera_new, file);
%!    delete (file);
%!    [u, v, ~, ~, ~, ~, ~, ~] = dioptre (id.CataCamera_space2plane, h, P(1,:), P(2,:), P(3,:));
%!    dioptre (id.CataCamera_delete, h);
%!    zs = P(3,:) ./ sqrt (sum (P.^2));
%!  endif
%!  xi = p(1);
%!  r2 = (1 - zs.^2) ./ (zs + xi).^2;   # undistorted radius, from the sphere
%!  fold = fold_r2 (p(2), p(3));
%!  seen = zs + xi > 0 & (xi <= 1 | 1 + xi * zs > 0) & r2 <= fold;
%!  edge = abs (zs + xi) < 1e-9 | abs (1 + xi * zs) < 1e-9 | abs (r2 - fold) < 1e-6 * fold;
%!  if (! isempty (image_size))
%!    lo = -0.5;  hi = image_size([2 1]) - 0.5;
%!    seen &= u >= lo & u <= hi(1) & v >= lo & v <= hi(2);
%!    edge |= abs (u - lo) < 1e-6 | abs (v - lo) < 1e-6 | abs (u - hi(1)) < 1e-6 | abs (v - hi(2)) < 1e-6;
%!  endif
%!  u(! seen) = NaN;  v(! seen) = NaN;
%!  u = reshape (u, out_size);  v = reshape (v, out_size);  edge = reshape (edge, out_size);
%!endfunction

## Every mode, on cameras with xi below, at and above 1, with and without
## distortion, both orientations, with a rotation, with and without the image
## size: within 1e-9 px wherever the model has an image, NaN exactly where it
## has none.
%!test
%! cameras = {[0.8 -0.3 0.12 0.002 -0.0013 300 310 320 240], ...
%!            [1.0 0 0 0 0 250 250 320 240], ...
%!            [1.3 -0.3 0.1 1e-3 1e-3 300 310 320 240], ...
%!            [0.9 -0.5 0.1 0 0 300 300 320 240]};      # a fold of the radial map
%! W = 120;  H = 60;
%! views = {"perspective",   [100 0 W/2; 0 100 H/2; 0 0 1];
%!          "perspective",   [60 2 W/2; 0 70 H/2; 0 0 1];
%!          "cylindrical",   [W/(2*pi) 0 W/2; 0 -20 H/2; 0 0 1];
%!          "cylindrical",   [W/(2*pi) 0.5 W/2; 0 25 10; 0 0 1];
%!          "longlat",       [W/pi 0 0; 0 H/(2*pi) 0; 0 0 1];
%!          "stereographic", [20 0 W/2; 0 20 H/2; 0 0 1];
%!          "stereographic", [10 1 W/2; 0 12 H/2; 0 0 1]};
%! rotations = {eye(3), rotation_matrix(0.4 * [1 2 2] / 3), rotation_matrix([0 pi/2 0])};
%! seen_finite = 0;  seen_nan = 0;
%! for c = 1:numel (cameras)
%!   p = cameras{c};
%!   for k = 1:rows (views)
%!     for mirrored = [0 1]
%!       R = rotations{1 + mod (c + k + mirrored, numel (rotations))};
%!       image_size = {[], [480 640]}{1 + mod (k + mirrored, 2)};
%!       [u, v] = camera_kernels (id.map, views{k,1}, views{k,2}, [H W], R, p, mirrored, image_size, 2);
%!       [eu, ev, edge] = expected_map (p, mirrored, views{k,1}, views{k,2}, [H W], R, image_size);
%!       what = sprintf ("camera %d, %s %d, mirrored %d", c, views{k,1}, k, mirrored);
%!       assert (size (u), [H W]);
%!       ok = ! edge;
%!       assert (isequal (isnan (u(ok)), isnan (eu(ok))), what);
%!       assert (isequal (isnan (u), isnan (v)), what);
%!       ## Far outside any image (an unknown size lets them through) pixels
%!       ## are ill-conditioned: there to 1e-10 relative.
%!       finite = ok & isfinite (eu);
%!       near = finite & abs (eu) < 2000 & abs (ev) < 2000;
%!       assert (max ([0; abs(u(near) - eu(near)); abs(v(near) - ev(near))]) <= 1e-9, what);
%!       far = finite & ! near;
%!       assert (all (hypot (u(far) - eu(far), v(far) - ev(far)) <= 1e-10 * hypot (eu(far), ev(far))), what);
%!       seen_finite += nnz (near);  seen_nan += nnz (isnan (eu(ok)));
%!     endfor
%!   endfor
%! endfor
%! assert (seen_finite > 50000 && seen_nan > 20000);

## remap against the bilinear rule evaluated here, for each class and channel
## count, at the border, with NaN maps, fill values and saturation: the four
## neighbours blended, each outside the image taking the fill value (in the
## image's class), a centre giving its pixel.
%!function out = bilinear (img, mu, mv, fill, cls)
%!  [rows, cols, channels] = size (img);
%!  img = double (img);
%!  fill = double (cast (fill, cls));
%!  x0 = floor (mu);  y0 = floor (mv);
%!  a = mu - x0;  b = mv - y0;
%!  reach = mu > -1 & mu < cols & mv > -1 & mv < rows;
%!  out = zeros ([size(mu) channels]);
%!  for c = 1:channels
%!    I = img(:,:,c);
%!    at = @(y, x) neighbour (I, y, x, fill);
%!    o = ((1-a).*(1-b).*at(y0, x0) + a.*(1-b).*at(y0, x0+1)) + (1-a).*b.*at(y0+1, x0) + a.*b.*at(y0+1, x0+1);
%!    centre = a == 0 & b == 0;
%!    corner = at(y0, x0);
%!    o(centre) = corner(centre);
%!    o(! reach) = fill;
%!    out(:,:,c) = o;
%!  endfor
%!  out = cast (out, cls);      # rounds halves away from zero and saturates
%!endfunction

%!function value = neighbour (I, y, x, fill)
%!  inside = y >= 0 & y < rows (I) & x >= 0 & x < columns (I);
%!  value = repmat (fill, size (y));
%!  value(inside) = I(1 + y(inside) + rows (I) * x(inside));
%!endfunction

%!test
%! rand ("seed", 3);
%! [mu, mv] = meshgrid (linspace (-1.5, 9.5, 37), linspace (-1.5, 7.5, 23));
%! mu(1, 1:6) = [0 8 NaN 2 7.999 -1e-12];  mv(1, 1:6) = [0 6 3 NaN 5.5 2];
%! mu(2, 1:3) = [Inf -Inf 1e300];          mv(2, 1:3) = [1 1 1];
%! classes = {"uint8", 300, 255; "uint8", -4, 255; "uint16", 7, 65535; "single", 0.25, 1; "double", NaN, 1};
%! for k = 1:rows (classes)
%!   [cls, fill, top] = classes{k,:};
%!   for channels = [1 3 4]
%!     img = cast (top * (1.4 * rand (7, 9, channels) - 0.2), cls);
%!     out = camera_kernels (id.remap, img, mu, mv, fill, 3);
%!     expected = bilinear (img, mu, mv, fill, cls);
%!     assert (class (out), cls);
%!     assert (size (out, 1:3), [size(mu) channels]);
%!     if (any (strcmp (cls, {"single", "double"})))
%!       assert (out, expected, -2 * eps (cls));
%!     else
%!       ## A blend within 1e-9 of a half may round either way.
%!       d = bilinear (double (img), mu, mv, double (cast (fill, cls)), "double");
%!       sure = abs (d - floor (d) - 0.5) > 1e-9;
%!       assert (out(sure), expected(sure));
%!     endif
%!   endfor
%! endfor
%! ## In an image of one row the row below is the fill value.
%! assert (camera_kernels (id.remap, uint8 ([1 2 3]), [1 0.5], [0 0.25], 9, 1), uint8 ([2 3]));

## One thread and many give the same bytes.
%!test
%! p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! K = [640/(2*pi) 0 320; 0 -80 120; 0 0 1];
%! img = uint16 (65535 * rand (480, 640, 3));
%! for mode = {"cylindrical", "longlat", "perspective", "stereographic"}
%!   [u1, v1] = camera_kernels (id.map, mode{1}, K, [240 640], eye (3), p, 0, [480 640], 1);
%!   [u8, v8] = camera_kernels (id.map, mode{1}, K, [240 640], eye (3), p, 0, [480 640], 8);
%!   [ua, va] = camera_kernels (id.map, mode{1}, K, [240 640], eye (3), p, 0, [480 640], 0);
%!   assert (isequaln (typecast (u1(:), "uint64"), typecast (u8(:), "uint64"), typecast (ua(:), "uint64")));
%!   assert (isequaln (typecast (v1(:), "uint64"), typecast (v8(:), "uint64"), typecast (va(:), "uint64")));
%!   assert (isequal (camera_kernels (id.remap, img, u1, v1, 3, 1), camera_kernels (id.remap, img, u1, v1, 3, 7)));
%! endfor

## Every bad input, with its message; huge sizes run out of memory cleanly.
%!test
%! p = [0.9 0 0 0 0 300 300 320 240];
%! K = [100 0 50; 0 100 50; 0 0 1];
%! map = @(varargin) camera_kernels (id.map, varargin{:});
%! calls = {
%!   {"cylinder", K, [10 10], eye(3), p, 0, [], 1}, "Unknown mode 'cylinder': expecting perspective, cylindrical, longlat or stereographic";
%!   {"perspective", K(1:2,:), [10 10], eye(3), p, 0, [], 1}, "Expecting a 3 x 3 matrix for argument Knew";
%!   {"perspective", [1 2 3; 2 4 6; 0 0 1], [10 10], eye(3), p, 0, [], 1}, "Knew must be an invertible matrix of finite numbers";
%!   {"perspective", [1 0 NaN; 0 1 0; 0 0 1], [10 10], eye(3), p, 0, [], 1}, "Knew must be an invertible matrix of finite numbers";
%!   {"perspective", K, [10 10], 2 * eye(3), p, 0, [], 1}, "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0";
%!   {"perspective", K, [10 10], -eye(3), p, 0, [], 1}, "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0";
%!   {"perspective", K, [10 10], eye(3) + 2e-6, p, 0, [], 1}, "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0";
%!   {"perspective", K, [10 10.5], eye(3), p, 0, [], 1}, "out_size must be [rows cols], two positive integers";
%!   {"perspective", K, [0 10], eye(3), p, 0, [], 1}, "out_size must be [rows cols], two positive integers";
%!   {"perspective", K, [NaN 10], eye(3), p, 0, [], 1}, "out_size must be [rows cols], two positive integers";
%!   {"perspective", K, [10 10 1], eye(3), p, 0, [], 1}, "Expecting a 1 x 2 matrix for argument out_size";
%!   {"perspective", K, [10 10], eye(3), p, 0, [480 -640], 1}, "image_size must be [] or [rows cols], two positive integers";
%!   {"perspective", K, [10 10], eye(3), p, 0, [480 640 3], 1}, "Error in dimension of argument image_size";
%!   {"perspective", K, [10 10], eye(3), p, 0, 480, 1}, "Error in dimension of argument image_size";
%!   {"perspective", K, [10 10], eye(3), p, 0.5, [], 1}, "mirrored must be 0 or 1";
%!   {"perspective", K, [10 10], eye(3), p, 0, [], 1.5}, "Expecting a positive integer, or 0 for all cores, for argument threads";
%!   {"perspective", K, [10 10], single(eye(3)), p, 0, [], 1}, "Expecting real double matrix for argument R";
%!   {"perspective", K, [10 10], eye(3), p(1:8), 0, [], 1}, "Expecting a 1 x 9 matrix for argument params";
%!   {"perspective", K, [1e9 1e9], eye(3), p, 0, [], 1}, "Out of memory";
%!   {"perspective", K, [1e5 1e5], eye(3), p, 0, [], 1}, "Out of memory";
%!   {"perspective", K, [2^60 2^60], eye(3), p, 0, [], 1}, "Out of memory";
%! };
%! for k = 1:rows (calls)
%!   try
%!     [u, v] = map (calls{k,1}{:});
%!     error ("no error for call %d", k);
%!   catch e
%!     assert (e.message, ["camera_kernels: " calls{k,2}]);
%!   end_try_catch
%! endfor
%! [u, v] = map ("perspective", K, [10 10], eye(3), p, 0, [], 1);
%! bad = {
%!   {true(3), u, v, 0, 1}, "Expecting a real array of class uint8, uint16, single or double for argument img";
%!   {int8(ones(3)), u, v, 0, 1}, "Expecting a real array of class uint8, uint16, single or double for argument img";
%!   {complex(ones(3)), u, v, 0, 1}, "Expecting a real array of class uint8, uint16, single or double for argument img";
%!   {sparse(ones(3)), u, v, 0, 1}, "Expecting a real array of class uint8, uint16, single or double for argument img";
%!   {ones(3, 3, 3, 2), u, v, 0, 1}, "Expecting an array of at most 3 dimensions for argument img";
%!   {ones(3), single(u), v, 0, 1}, "Expecting a real array of class double for argument mu";
%!   {ones(3), u, v(1:5), 0, 1}, "Error in dimension of argument mv";
%!   {ones(3), u, v, [0 1], 1}, "Error in dimension of argument fill";
%!   {ones(3), u, v, 0, -1}, "Expecting a positive integer, or 0 for all cores, for argument threads";
%! };
%! for k = 1:rows (bad)
%!   try
%!     out = camera_kernels (id.remap, bad{k,1}{:});
%!     error ("no error for call %d", k);
%!   catch e
%!     assert (e.message, ["camera_kernels: " bad{k,2}]);
%!   end_try_catch
%! endfor
%! try
%!   camera_kernels (id.map, "perspective", K, [10 10], eye(3), p, 0, [], 1);
%!   error ("no error");
%! catch e
%!   assert (e.message, "camera_kernels: Wrong number of arguments to function map");
%! end_try_catch

## Random calls of every kind of argument in every place: each one returns or
## raises one of the module's messages; none brings the session down (the
## octave-asan flavour runs this under the sanitizers).
%!test
%! rand ("seed", 11);
%! pool = {[], 0, 1, -1, NaN, Inf, 2.5, 1e300, "perspective", "longlat", "", {1}, struct(), ...
%!         true(3), int8(ones(3)), single(eye(3)), complex(eye(3)), sparse(eye(3)), eye(3), ...
%!         [1 2; 3 4], [10 10], [1e7 1e7], [0 5], [3 NaN], ones(1, 9), [0.9 0 0 0 0 300 300 320 240], ...
%!         zeros(2, 2, 2, 2), uint8(ones(5, 6, 3)), uint16(ones(4)), single(ones(4, 4, 2)), ...
%!         NaN(3), [100 0 5; 0 100 5; 0 0 1], zeros(0, 3), ones(3, 1) * [1 2]};
%! pick = @(c) c{randi(numel (c))};
%! succeeded = 0;
%! for k = 1:600
%!   args = 0;
%!   ## Mostly the functions' own arities, each argument from the pool or, for
%!   ## the image and the camera, one that fits.
%!   fid = pick ({0, 1, 0, 1, -1, 2, 0.5, "x", [0 1]});
%!   nout = randi ([0 3]);
%!   if (isequal (fid, 0) && rand () < 0.8)
%!     args = {pick({"perspective", "cylindrical", "longlat", "stereographic"}), ...
%!             [20 0 5; 0 20 5; 0 0 1], [10 12], eye(3), [0.9 -0.1 0 0 0 300 300 320 240], ...
%!             randi([0 1]), pick({[], [480 640]}), randi([0 3])};
%!     nout = 2;
%!   elseif (isequal (fid, 1) && rand () < 0.8)
%!     args = {pick({uint8(ones(5, 6, 3)), uint16(ones(4)), single(ones(4, 4, 2)), rand(3)}), ...
%!             4*rand(7, 8) - 0.5, 4*rand(7, 8) - 0.5, 3, randi([0 3])};
%!     nout = 1;
%!   endif
%!   if (iscell (args) && rand () < 0.7)   # one or two arguments from the pool
%!     for m = randi (numel (args), 1, randi (2))
%!       args{m} = pool{randi (numel (pool))};
%!     endfor
%!   elseif (! iscell (args))
%!     args = pool(randi (numel (pool), 1, randi ([0 9])));
%!   endif
%!   try
%!     out = cell (1, nout);
%!     [out{:}] = camera_kernels (fid, args{:});
%!     succeeded += 1;
%!   catch e
%!     assert (strncmp (e.message, "camera_kernels: ", 16) || ...
%!             ! isempty (strfind (e.message, "value on right hand side of assignment")) || ...
%!             ! isempty (strfind (e.message, "element number")), e.message);
%!   end_try_catch
%! endfor
%! assert (succeeded > 50);

## An identity map gives the image back bit for bit, for every class and
## channel count, its last row and column included, -0, Inf and NaN too.
%!test
%! [mu, mv] = meshgrid (0:8, 0:6);
%! for cls = {"uint8", "uint16", "single", "double"}
%!   for channels = [1 2 3 4]
%!     img = cast (1000 * rand (7, 9, channels), cls{1});
%!     if (isfloat (img))
%!       img(1) = -0;  img(end) = Inf;  img(2, end, 1) = NaN;
%!     endif
%!     for threads = [1 3]
%!       out = camera_kernels (id.remap, img, mu, mv, 5, threads);
%!       assert (isequal (typecast (out(:), "uint8"), typecast (img(:), "uint8")), cls{1});
%!       plan = cell (1, 2);
%!       [plan{:}] = camera_kernels (id.plan, mu, mv, [7 9], threads);
%!       out = camera_kernels (id.remap_plan, img, mu, mv, plan{:}, [7 9], 5, threads);
%!       assert (isequal (typecast (out(:), "uint8"), typecast (img(:), "uint8")), cls{1});
%!     endfor
%!   endfor
%! endfor
%! ## Beyond the edge the image fades into the fill value.
%! out = camera_kernels (id.remap, uint8 (200 * ones (4)), [3.5 -0.25 4 -1], [1 1 1 1], 0, 1);
%! assert (out, uint8 ([100 150 0 0]));

## A plan gives what the map gives: the same bits for single and double (and
## uint16), within one grey level for uint8, and for every thread count;
## the fused rectification gives the plan's image.
%!test
%! p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! K = [640/(2*pi) 0 319.5; 0 -80 150; 0 0 1];
%! [c, r] = meshgrid (0:639, 0:479);
%! base = cat (3, mod (3 * c + r, 256), mod (c .* r, 251), 128 + 100 * sin (c / 7) .* cos (r / 5));
%! for mode = {"cylindrical", "perspective", "longlat", "stereographic"}
%!   [mu, mv] = camera_kernels (id.map, mode{1}, K, [300 640], eye (3), p, 0, [480 640], 0);
%!   [index, fractions] = camera_kernels (id.plan, mu, mv, [480 640], 0);
%!   assert (class (index), "int32");  assert (size (index), size (mu));
%!   assert (class (fractions), "uint16");  assert (size (fractions), [2 numel(mu)]);
%!   for cls = {"uint8", "uint16", "single", "double"}
%!     img = cast (base * {1, 250, 1 / 255, 1 / 255}{strcmp (cls{1}, {"uint8", "uint16", "single", "double"})}, cls{1});
%!     direct = camera_kernels (id.remap, img, mu, mv, 7, 1);
%!     planned = camera_kernels (id.remap_plan, img, mu, mv, index, fractions, [480 640], 7, 1);
%!     fused = camera_kernels (id.rectify, img, mode{1}, K, [300 640], eye (3), p, 0, 7, 1);
%!     if (strcmp (cls{1}, "uint8"))
%!       d = abs (double (planned) - double (direct));
%!       assert (max (d(:)) <= 1);
%!       assert (nnz (d) < 0.01 * numel (d));
%!     else
%!       assert (isequal (typecast (planned(:), "uint8"), typecast (direct(:), "uint8")));
%!     endif
%!     assert (isequal (fused, planned));
%!     for threads = [2 7 0]
%!       assert (isequal (camera_kernels (id.remap_plan, img, mu, mv, index, fractions, [480 640], 7, threads), planned));
%!       assert (isequal (camera_kernels (id.rectify, img, mode{1}, K, [300 640], eye (3), p, 0, 7, threads), planned));
%!       assert (isequal (camera_kernels (id.remap, img, mu, mv, 7, threads), direct));
%!     endfor
%!   endfor
%! endfor

## A plan that was tampered with reads nothing outside the image.
%!test
%! img = uint8 (magic (6));
%! [mu, mv] = meshgrid (linspace (-2, 7, 9), linspace (-2, 7, 8));
%! [index, fractions] = camera_kernels (id.plan, mu, mv, [6 6], 1);
%! for bad = {intmax("int32"), intmin("int32"), int32(-2), int32(29), int32(30), int32(35)}
%!   out = camera_kernels (id.remap_plan, img, mu, mv, repmat (bad{1}, size (mu)), ...
%!                         repmat (uint16 (65535), size (fractions)), [6 6], 3, 2);
%!   assert (size (out), size (mu));
%! endfor
%! assert (isequal (camera_kernels (id.remap_plan, img, mu, mv, index, fractions, [6 6], 3, 2), ...
%!                 camera_kernels (id.remap_plan, img, mu, mv, index, fractions, [6 6], 3, 1)));

## The messages of the plan, the remap through it and the fused rectification.
%!test
%! p = [0.9 0 0 0 0 300 300 320 240];
%! K = [100 0 50; 0 100 50; 0 0 1];
%! u = ones (3, 4);  idx = zeros (3, 4, "int32");  fr = zeros (2, 12, "uint16");
%! calls = {
%!   {id.plan, u, u(1:2,:), [480 640], 1}, "Error in dimension of argument mv";
%!   {id.plan, u, u, [480 0], 1}, "image_size must be [rows cols], two positive integers";
%!   {id.plan, u, u, [], 1}, "Error in dimension of argument image_size";
%!   {id.remap_plan, ones(4, 5), u, u, idx, fr, [4 5 1], 0, 1}, "Error in dimension of argument image_size";
%!   {id.plan, u, u, [1e5 1e5], 1}, "image_size must have at most 2^31 - 1 pixels for a plan";
%!   {id.plan, u, u, [4 5], 1.5}, "Expecting a positive integer, or 0 for all cores, for argument threads";
%!   {id.remap_plan, ones(4, 5), u, u, idx, fr, [5 4], 0, 1}, "img must be of the plan's image_size";
%!   {id.remap_plan, ones(4, 5), u, u, idx(1:2,:), fr, [4 5], 0, 1}, "Error in dimension of argument index";
%!   {id.remap_plan, ones(4, 5), u, u, idx, fr(:, 1:11), [4 5], 0, 1}, "Error in dimension of argument fractions";
%!   {id.remap_plan, ones(4, 5), u, u, double(idx), fr, [4 5], 0, 1}, "Expecting a real array of class int32 for argument index";
%!   {id.remap_plan, ones(4, 5), u, u, idx, double(fr), [4 5], 0, 1}, "Expecting a real array of class uint16 for argument fractions";
%!   {id.rectify, ones(4, 5), "cylinder", K, [10 10], eye(3), p, 0, 0, 1}, "Unknown mode 'cylinder': expecting perspective, cylindrical, longlat or stereographic";
%!   {id.rectify, ones(4, 5), "perspective", K, [10 10], 2 * eye(3), p, 0, 0, 1}, "R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0";
%!   {id.rectify, ones(4, 5), "perspective", K, [0 10], eye(3), p, 0, 0, 1}, "out_size must be [rows cols], two positive integers";
%!   {id.rectify, int8(ones(4, 5)), "perspective", K, [10 10], eye(3), p, 0, 0, 1}, "Expecting a real array of class uint8, uint16, single or double for argument img";
%!   {id.rectify, ones(4, 5), "perspective", K, [1e6 1e6], eye(3), p, 0, 0, 1}, "Out of memory";
%! };
%! for k = 1:rows (calls)
%!   try
%!     out = cell (1, 1 + (calls{k,1}{1} == id.plan));
%!     [out{:}] = camera_kernels (calls{k,1}{:});
%!     error ("no error for call %d", k);
%!   catch e
%!     assert (e.message, ["camera_kernels: " calls{k,2}]);
%!   end_try_catch
%! endfor

## Outputs that the machine has but cannot give now are refused before they
## are made: a map whose outputs take the memory available now passes the
## check against the machine's size, but with the room the call needs beside
## them it cannot fit. Nothing of that size is allocated.
%!test
%! text = fileread ("/proc/meminfo");
%! available = 1024 * sscanf (text(strfind (text, "MemAvailable:") + 13:end), "%f", 1);
%! pixels = floor (available / 16);
%! side = ceil (sqrt (pixels));
%! try
%!   [u, v] = camera_kernels (id.map, "perspective", [300 0 320; 0 300 240; 0 0 1], ...
%!                            [side side], eye (3), [0.9 0 0 0 0 300 300 320 240], 0, [480 640], 1);
%!   error ("no error");
%! catch e
%!   assert (e.message, "camera_kernels: Out of memory");
%! end_try_catch
%! try
%!   out = camera_kernels (id.rectify, zeros (4, 4, 2), "perspective", [300 0 320; 0 300 240; 0 0 1], ...
%!                         [side side], eye (3), [0.9 0 0 0 0 300 300 320 240], 0, 0, 1);
%!   error ("no error");
%! catch e
%!   assert (e.message, "camera_kernels: Out of memory");
%! end_try_catch
