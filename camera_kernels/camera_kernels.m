function varargout = camera_kernels (varargin)
% camera_kernels  Loops over whole images in compiled code, for a camera given as its numbers.
%
%   [OUT1, OUT2, ...] = camera_kernels (ID, ARG1, ARG2, ...) calls the module
%   function ID.  Most code wants the classes instead: CataCamera and
%   OmniLines call it for their refined lift ('Refine', true).
%
%   The camera is given as its nine parameters xi, k1, k2, p1, p2, gamma1,
%   gamma2, u0, v0 rather than as a handle, and mirrored is 0 for
%   CataCamera's sphere, 1 for OmniLines' (mirrored through the origin).
%   The loops run on threads (threads: how many, 0 for all cores); the
%   results do not depend on their number.
%
%   ID  function      arguments after the ID                outputs
%    0  refine_lift   xi, k1, k2, p1, p2, gamma1, gamma2,   X, Y, Z, residual, steps
%                     u0, v0, mirrored, form, u, v,
%                     tolerance, max_steps, threads
%
%   refine_lift: the lift of the pixels u, v refined by Gauss-Newton steps on
%   the unit sphere until the pixel of space2plane is within tolerance
%   pixels of (u, v), or NaN (see help CataCamera); form 'sphere' for points
%   of the unit sphere, 'projective' for rays.  u gives the outputs' size; v
%   and each camera number are a single value or of u's size (a camera per
%   pixel).  residual is each result's round-trip error in pixels, steps the
%   Gauss-Newton steps it took (at most max_steps, a whole number).
%
%   Pixel coordinates count from 0: pixel (u, v) is img(v + 1, u + 1).
%
%   Example:
%     [u, v] = meshgrid (0:639, 0:479);
%     [X, Y, Z, err] = camera_kernels (0, 0.9, -0.3, 0.1, 0, 0, 300, 300, 320, 240, ...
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

% The refined lift of a strongly distorted image: within the tolerance
% through OmniLines' own projection, for one thread as for all.
%!test
%! [u, v] = meshgrid (0:16:639, 0:12:479);
%! p = {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240};
%! [X, Y, Z, err, steps] = camera_kernels (0, p{:}, 1, "sphere", u, v, 1e-9, 10, 1);
%! cam = OmniLines (p{:});
%! [u2, v2] = cam.space2plane (X, Y, Z);
%! assert (max (hypot (u2(:) - u(:), v2(:) - v(:))) <= 1e-9);
%! assert (err, hypot (u2 - u, v2 - v));
%! assert (any (steps(:) > 0));
%! many = cell (1, 5);
%! [many{:}] = camera_kernels (0, p{:}, 1, "sphere", u, v, 1e-9, 10, 0);
%! assert (isequal (many, {X, Y, Z, err, steps}));

% Bad arguments are refused with the module's messages.
%!error <camera_kernels: mirrored must be 0 or 1> [X, Y, Z, e, s] = camera_kernels (0, 0.9, 0, 0, 0, 0, 300, 300, 320, 240, 2, "sphere", 1, 2, 1e-9, 10, 0)
%!error <camera_kernels: Wrong number of arguments to function refine_lift> camera_kernels (0, 1, 2)
%!error <camera_kernels: Illegal function ID parameter> camera_kernels (1)
