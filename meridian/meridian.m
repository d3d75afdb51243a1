function varargout = meridian (varargin)
% meridian  The line camera module: OmniLines objects built from nine parameters.
%
%   [OUT1, OUT2, ...] = meridian (ID, ARG1, ARG2, ...) calls the module
%   function ID.  Most code wants the class OmniLines instead, which holds
%   the module's objects and frees them by itself (help OmniLines).
%
%   The camera model is that of dioptre, with the unit sphere mirrored
%   through the origin: lift_sphere gives the opposite point of CataCamera's
%   and space2plane divides by z - xi*norm(P).  OmniLines_new makes one
%   object per element when its parameters are arrays.  Objects live inside
%   the module; script code holds them as handles, complex doubles with the
%   type code 481256 in the imaginary part, and deletes them with ID 0, one
%   handle per call (clearing a handle frees nothing).  Vectorised arguments
%   are arrays of one common size or single values, and the outputs have the
%   common size; a function with several outputs must be asked for all of them.
%
%   ID  function                        arguments after the ID        outputs
%    0  OmniLines_delete                h (one handle)                none
%    1  OmniLines_distortion            h, mx_u, my_u, mx_d, my_d     none
%                                       (single numbers)
%    2  OmniLines_lift_projective       h, u, v, X, Y, Z              none
%                                       (single numbers)
%    3  OmniLines_lift_sphere           h, u, v (vectorised)          X, Y, Z: mirrored sphere
%    4  OmniLines_new                   xi, k1, k2, p1, p2, gamma1,   h, one handle per element
%                                       gamma2, u0, v0 (vectorised)
%    5  OmniLines_reprojectionDist      h, x1, y1, z1, x2, y2, z2     distance in pixels
%                                       (vectorised)
%    6  OmniLines_space2plane           h, x, y, z (vectorised)       u, v
%    7  OmniLines_stepNormalisedPlane   h, step_pix (vectorised)      abs (2 * step_pix /
%                                                                     (gamma1 + gamma2))
%    8  OmniLines_undist2plane          h, mx_u, my_u (vectorised)    u, v
%
%   Pixel coordinates count from 0: pixel (u, v) is img(v + 1, u + 1).
%
%   Example:
%     h = meridian (4, [0.8 0.9], -0.1, 0.01, 0, 0, 400, 400, 320, 240);  % two cameras
%     [X, Y, Z] = meridian (3, h, 400, 300);     % one pixel, both cameras: 1 x 2 each
%     meridian (0, h(1));  meridian (0, h(2));   % "Destroying class OmniLines!" twice
%
%   This file holds the module's help; the module itself is the compiled
%   meridian.mex beside it, which Octave and MATLAB call in its place.
%
%   See also OmniLines, dioptre, sampler.

  error ('meridian: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% The compiled module runs, not this file.
%!assert (regexp (which ("meridian"), "meridian\\.mex$") > 0)

% Array parameters make one camera per element, each with its own values.
%!test
%! cams = OmniLines ([0.5 0.8 1.2], -0.1, 0.01, 0, 0, [400 500 600], 400, 320, 240);
%! assert (size (cams.xi), [1 3]);
%! assert (cams.stepNormalisedPlane (3), 6 ./ ([400 500 600] + 400), eps);

% Lifting then projecting gives the pixels back, from points of the unit
% sphere; without distortion and with xi = 1 the lift is closed
% form: the pixel (720, 240) lies at (1, 0) on the plane, on the sphere at
% (-1, 0, 0).
%!test
%! u = [0 100 320 639; 320 200 600 5];
%! v = [0 240 240 479; 10 400 100 470];
%! for xi = [0.5 0.8 1]
%!   one = OmniLines (xi, -0.1, 0.01, 1e-3, 1e-3, 400, 400, 320, 240);
%!   [X, Y, Z] = one.lift_sphere (u, v);
%!   assert (X.^2 + Y.^2 + Z.^2, ones (size (u)), 4 * eps);
%!   [u2, v2] = one.space2plane (X, Y, Z);
%!   assert ([u2 v2], [u v], 0.05);
%! endfor
%! plain = OmniLines (1, 0, 0, 0, 0, 400, 400, 320, 240);
%! [X, Y, Z] = plain.lift_sphere (720, 240);
%! assert ([X Y Z], [-1 0 0], eps);

% Bad arguments are refused with the module's messages.
%!error <meridian: Error in dimension of argument k1> OmniLines ([0.5 0.8], [0 0 0], 0, 0, 0, 500, 500, 320, 240)
%!error <meridian: Expecting numeric matrix for argument xi> OmniLines ("xi", 0, 0, 0, 0, 500, 500, 320, 240)

% The table above names the module's functions by their IDs: each ID called
% with too many arguments names its function.
%!test
%! rows = regexp (get_help_text ("meridian"), '^ +(\d+)  +(\w+)', "tokens", "lineanchors");
%! assert (numel (rows), 9);
%! for k = 1:numel (rows)
%!   [id, name] = deal (str2double (rows{k}{1}), rows{k}{2});
%!   assert (id, k - 1);
%!   try
%!     meridian (id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
%!     error ("no error for ID %d", id);
%!   catch err
%!     assert (err.message, ["meridian: Wrong number of arguments to function " name]);
%!   end_try_catch
%! endfor
