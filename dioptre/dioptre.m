function varargout = dioptre (varargin)
% dioptre  The catadioptric camera module: CataCamera objects read from calibration files.
%
%   [OUT1, OUT2, ...] = dioptre (ID, ARG1, ARG2, ...) calls the module
%   function ID.  Most code wants the class CataCamera instead, which holds
%   the module's object and frees it by itself (help CataCamera).
%
%   Objects live inside the module; script code holds them as handles, 1 x 1
%   complex doubles with the type code 249056 in the imaginary part, and
%   deletes them with ID 0, one handle per call (clearing a handle frees
%   nothing).  Vectorised arguments are arrays of one common size or single
%   values, and the outputs have the common size; a function with several
%   outputs must be asked for all of them.
%
%   ID  function                     arguments after the ID        outputs
%    0  CataCamera_delete            h (one handle)                none
%    1  CataCamera_distortion        h, mx_u, my_u, mx_d, my_d     none
%                                    (single numbers)
%    2  CataCamera_getV              h (vectorised)                1 x 11 per camera: xi k1 k2
%                                                                  p1 p2 0 0 gamma1 gamma2 u0 v0
%    3  CataCamera_lift_projective   h, u, v (vectorised)          X, Y, Z: rays
%    4  CataCamera_lift_sphere       h, u, v (vectorised)          X, Y, Z: unit sphere
%    5  CataCamera_new               fileName (text)               h
%    6  CataCamera_reprojectionDist  h, x1, y1, z1, x2, y2, z2     distance in pixels
%                                    (vectorised)
%    7  CataCamera_space2plane       h, x, y, z (vectorised)       u, v, dudx, dvdx, dudy, dvdy,
%                                                                  dudz, dvdz
%    8  CataCamera_undist2plane      h, mx_u, my_u (vectorised)    u, v
%
%   Pixel coordinates count from 0: pixel (u, v) is img(v + 1, u + 1), so
%   (0, 0) is img(1, 1), the first pixel of the first row.  The calibration
%   file holds fifteen little-endian doubles (help CataCamera).
%
%   Example:
%     h = dioptre (5, 'calib.dat');                 % prints the parameter line
%     [X, Y, Z] = dioptre (4, h, [0 320 639], 240);  % three pixels to the sphere
%     dioptre (0, h);                               % "Destroying class CataCamera!"
%
%   This file holds the module's help; the module itself is the compiled
%   dioptre.mex beside it, which Octave and MATLAB call in its place.
%
%   See also CataCamera, meridian, sampler.

  error ('dioptre: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% A calibration file of a 640 x 480 camera, deleted when REMOVED is cleared:
% at the end of the test, passed or failed.
%!function [file, removed] = written_calibration ()
%!  file = [tempname() ".dat"];
%!  removed = onCleanup (@() delete (file));
%!  fid = fopen (file, "w");
%!  fwrite (fid, [0.9 -0.08 0.015 1e-3 1e-3 0 300 300 320 240 0 0 0 640 480], "double", 0, "ieee-le");
%!  fclose (fid);
%!endfunction

% The compiled module runs, not this file.
%!assert (regexp (which ("dioptre"), "dioptre\\.mex$") > 0)

% A camera read from a written file holds the file's parameters.
%!test
%! [file, removed] = written_calibration ();
%! cam = CataCamera (file);
%! assert (cam.getV (), [0.9 -0.08 0.015 1e-3 1e-3 0 0 300 300 320 240]);
%! assert ([cam.xi cam.gamma1 cam.u0 cam.v0], [0.9 300 320 240]);

% Lifting a grid over the whole image then projecting it gives the pixels
% back, and the lifted points lie on the unit sphere.
%!test
%! [file, removed] = written_calibration ();
%! cam = CataCamera (file);
%! [u, v] = meshgrid (0:80:640, 0:60:480);
%! [X, Y, Z] = cam.lift_sphere (u, v);
%! assert (X.^2 + Y.^2 + Z.^2, ones (size (u)), 4 * eps);
%! [u2, v2] = cam.space2plane (X, Y, Z);
%! assert ([u2 v2], [u v], 0.01);
%! [Xr, Yr, Zr] = cam.lift_sphere (u, v, "Refine", true);
%! [u3, v3] = cam.space2plane (Xr, Yr, Zr);
%! assert ([u3 v3], [u v], 1e-9);

% Bad arguments are refused with the module's messages.
%!error <Expecting string for argument fileName> CataCamera (3)
%!error <Cannot open file> CataCamera ([tempname() ".missing"])
%!test
%! [file, removed] = written_calibration ();
%! cam = CataCamera (file);
%! fail ("[X, Y, Z] = cam.lift_sphere ([1 2 3], [1 2])", "dioptre: Error in dimension of argument v");
%! fail ("cam.space2plane (1, 2, 'z')", "dioptre: Expecting numeric matrix for argument z");

% The table above names the module's functions by their IDs: each ID called
% with too many arguments names its function.
%!test
%! rows = regexp (get_help_text ("dioptre"), '^ +(\d+)  +(\w+)', "tokens", "lineanchors");
%! assert (numel (rows), 9);
%! for k = 1:numel (rows)
%!   [id, name] = deal (str2double (rows{k}{1}), rows{k}{2});
%!   assert (id, k - 1);
%!   try
%!     dioptre (id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
%!     error ("no error for ID %d", id);
%!   catch err
%!     assert (err.message, ["dioptre: Wrong number of arguments to function " name]);
%!   end_try_catch
%! endfor
