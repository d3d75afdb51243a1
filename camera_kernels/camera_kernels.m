function varargout = camera_kernels (varargin)
% camera_kernels  Loops over whole images in compiled code: rectification maps, remapping, plans, the refined lift.
%
%   [OUT1, OUT2, ...] = camera_kernels (ID, ARG1, ARG2, ...) calls the module
%   function ID.  Most code wants the methods of CataCamera and OmniLines
%   instead (rectify_map, remap, rectify, panorama, perspective, and the
%   lifts with 'Refine', true: help CataCamera), which hand the module the
%   camera's parameters.  The camera is given as numbers, not as a handle:
%   its nine parameters xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0, and
%   mirrored, 0 for CataCamera's sphere, 1 for OmniLines' (mirrored through
%   the origin); nothing lives in the module between calls.  Loops run on
%   several threads (threads: how many, 0 for all cores); the results are
%   the same bit for bit for every count.  On x86-64 processors with AVX2
%   or AVX-512 the maps, the plans and the uint8 blends run on code
%   compiled for those instructions, chosen when called, with the same
%   bits as on any other processor.
%
%   ID  function     arguments after the ID                        outputs
%    0  map          mode, Knew, out_size, R, params, mirrored,     u, v (both asked for)
%                    image_size, threads
%    1  remap        img, mu, mv, fill, threads                     out
%    2  refine_lift  xi, k1, k2, p1, p2, gamma1, gamma2,            X, Y, Z, residual, steps
%                    u0, v0, mirrored, form, u, v,
%                    tolerance, max_steps, threads
%    3  plan         mu, mv, image_size, threads                    index, fractions
%    4  remap_plan   img, mu, mv, index, fractions, image_size,     out
%                    fill, threads
%    5  rectify      img, mode, Knew, out_size, R, params,          out
%                    mirrored, fill, threads
%
%   map: the source pixel (u, v) of every pixel of a rectified view,
%   out_size(1) x out_size(2) each.  mode is 'perspective', 'cylindrical',
%   'longlat' or 'stereographic'; Knew an invertible 3 x 3 camera matrix,
%   usually [fx s cx; 0 fy cy; 0 0 1]; out_size [rows cols]; R a 3 x 3
%   rotation (R'*R within 1e-6 of eye (3) in every entry, det (R) > 0);
%   params the nine parameters [xi k1 k2 p1 p2 gamma1 gamma2 u0 v0];
%   mirrored 0 for CataCamera's sphere, 1 for OmniLines' mirrored one;
%   image_size [] or the source image's [rows cols].  Output pixel (i, j),
%   0-based row and column, looks along P = R \ t with q = Knew \ [j; i; 1],
%   (a, b) = (q(1), q(2)) and
%     perspective    t = q
%     cylindrical    t = [cos(a); sin(a); b]        (around the mirror's axis z)
%     longlat        t = [-cos(a); -sin(a)*cos(b); sin(a)*sin(b)]
%     stereographic  t = [a*(1-y)/2; y; b*(1-y)/2], y = (-B - sqrt (B^2 - 4*A*C)) / (2*A),
%                    A = a^2 + b^2 + 4, B = -2*(a^2 + b^2), C = a^2 + b^2 - 4
%   and (u, v) is the camera's space2plane of P, NaN where P has no image:
%   behind the mirror's viewpoint (z_s + xi <= 0, z_s = P_z / |P|, -P_z / |P|
%   mirrored), beyond the mirror's fold (xi > 1 and 1 + xi*z_s <= 0), beyond
%   the first maximum of the radial map r*(1 + k1*r^2 + k2*r^4), or, with
%   image_size, outside the image (u in [-0.5, cols - 0.5], v likewise).
%
%   remap: img (rows x cols x channels, uint8, uint16, single or double)
%   sampled at the pixels mu, mv (double, one size): out has the size of mu
%   and img's channels and class.  Pixel (u, v) is the bilinear blend of
%   its four neighbours, as a constant border blends them: a neighbour
%   outside the image takes the value fill; where none is inside (u <= -1,
%   u >= cols, v likewise) and where the map is NaN, out is fill.  On a
%   pixel's centre (u, v whole) out is that pixel, so that an identity map
%   gives img back bit for bit.  Integer classes round to nearest and
%   saturate, as uint8 (x) does; fill is converted to img's class first.
%
%   plan, remap_plan: a map prepared once for many frames of image_size
%   [rows cols] (at most 2^31 - 1 pixels).  index (int32, mu's size) and
%   fractions (uint16, 2 x numel (mu)) are each pixel's taps for uint8
%   images: the top-left neighbour and the fractions in 1/2048ths, blended
%   in integers.  remap_plan samples img (of image_size) as remap does at
%   mu, mv, to the bit for every class but uint8, whose blend is within one
%   grey level of remap's everywhere (it differs only where remap's blend
%   lies within an eighth of a level of a half: about 0.2 % of the values
%   of a panorama).  A plan whose taps were changed reads nothing outside
%   img.  An mv, index or fractions of another shape is "Error in dimension
%   of argument NAME", tested before its class.
%
%   rectify: the view of img (mode, Knew, out_size, R as for map, the image
%   size img's), each output pixel's source found and sampled in one pass
%   without a map: remap_plan of the view's map and plan, to the bit.
%
%   refine_lift: the lift of the pixels u, v refined by Gauss-Newton steps on
%   the unit sphere until the pixel of space2plane is within tolerance
%   pixels of (u, v), or NaN (see help CataCamera); form 'sphere' for points
%   of the unit sphere, 'projective' for rays.  The nine camera numbers, u,
%   v, tolerance (> 0) and max_steps (whole numbers >= 0) broadcast as the
%   arguments of every vectorised function do: each is a single value or an
%   array of the one size they share (a camera, a tolerance, a bound per
%   pixel), and the outputs take that size; the work per pixel does not
%   depend on how the arrays are laid out.  mirrored, form and threads are
%   one value for the call.  residual is each result's round-trip error in
%   pixels, steps the Gauss-Newton candidates it took: at most max_steps,
%   and fewer where a pixel gets within the tolerance, or stops improving
%   (then it is NaN): a rejected step, halved, no longer moves its point
%   (about 1100 candidates after its last improvement at the most), or its
%   miss has not come down by a factor of 2^32 over a block of 1200
%   candidates (the first block aside).  No pixel takes more than 80,400
%   candidates, whatever the camera, tolerance and max_steps.
%
%   Numbers of every numeric class are read by their value (uint8 200 is
%   200; single, int64 and uint64 too); complex numbers, logical values and
%   characters given as numbers are refused ("Expecting numeric scalar for
%   argument fill", "Expecting numeric matrix for argument u").
%
%   Pixel coordinates count from 0: pixel (u, v) is img(v + 1, u + 1).
%   Outputs beyond the memory the system has available (with a sixteenth of
%   them and 64 MB to spare) are "Out of memory", refused before anything
%   is made; the call's peak memory is its outputs.
%
%   Examples:
%     p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%     K = [1280/(2*pi) 0 639.5; 0 -200 400; 0 0 1];       % a panorama
%     [u, v] = camera_kernels (0, 'cylindrical', K, [640 1280], eye (3), p, 0, [480 640], 0);
%     pano = camera_kernels (1, img, u, v, 0, 0);         % img: 480 x 640 x 3
%     [index, fractions] = camera_kernels (3, u, v, [480 640], 0);  % for each frame:
%     pano = camera_kernels (4, img, u, v, index, fractions, [480 640], 0, 0);
%     pano = camera_kernels (5, img, 'cylindrical', K, [640 1280], eye (3), p, 0, 0, 0);
%
%     [u, v] = meshgrid (0:639, 0:479);
%     [X, Y, Z, err] = camera_kernels (2, 0.9, -0.3, 0.1, 0, 0, 300, 300, 320, 240, ...
%                                      0, 'sphere', u, v, 1e-9, 10, 0);
%     max (err(:))                               % at most 1e-9
%
%   This file holds the module's help; the module itself is the compiled
%   camera_kernels.mex beside it, which Octave and MATLAB call in its place.
%
%   See also CataCamera, OmniLines, dioptre, meridian.

  error ('camera_kernels: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% The compiled module runs, not this file.
%!assert (regexp (which ("camera_kernels"), "camera_kernels\\.mex$") > 0)

% The example: a panorama whose middle row looks at the horizon.
%!test
%! p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! K = [1280/(2*pi) 0 639.5; 0 -200 400; 0 0 1];
%! [u, v] = camera_kernels (0, 'cylindrical', K, [640 1280], eye (3), p, 0, [480 640], 0);
%! assert (size (u), [640 1280]);
%! img = repmat (uint8 (200), [480 640 3]);
%! pano = camera_kernels (1, img, u, v, 0, 0);
%! assert (size (pano), [640 1280 3]);
%! assert (all (ismember ([0; 200], pano(:))) && max (pano(:)) == 200);
%! [index, fractions] = camera_kernels (3, u, v, [480 640], 0);
%! planned = camera_kernels (4, img, u, v, index, fractions, [480 640], 0, 0);
%! assert (planned, camera_kernels (5, img, 'cylindrical', K, [640 1280], eye (3), p, 0, 0, 0));
%! assert (max (abs (double (planned(:)) - double (pano(:)))) <= 1);

% The refined lift of a strongly distorted image: within the tolerance
% through OmniLines' own projection, for one thread as for all.
%!test
%! [u, v] = meshgrid (0:16:639, 0:12:479);
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! [X, Y, Z, err, steps] = camera_kernels (2, p{:}, 1, "sphere", u, v, 1e-9, 10, 1);
%! cam = OmniLines (p{:});
%! [u2, v2] = cam.space2plane (X, Y, Z);
%! assert (max (hypot (u2(:) - u(:), v2(:) - v(:))) <= 1e-9);
%! assert (err, hypot (u2 - u, v2 - v), -2 * eps);
%! assert (any (steps(:) > 0));
%! many = cell (1, 5);
%! [many{:}] = camera_kernels (2, p{:}, 1, "sphere", u, v, 1e-9, 10, 0);
%! assert (isequal (many, {X, Y, Z, err, steps}));

% Bad arguments are refused with the module's messages.
%!error <camera_kernels: mirrored must be 0 or 1> [X, Y, Z, e, s] = camera_kernels (2, 0.9, 0, 0, 0, 0, 300, 300, 320, 240, 2, "sphere", 1, 2, 1e-9, 10, 0)
%!error <camera_kernels: Wrong number of arguments to function refine_lift> camera_kernels (2, 1, 2)
%!error <camera_kernels: Illegal function ID parameter> camera_kernels (6)
