classdef CataCamera < handle
% CataCamera  Catadioptric camera of the unified sphere model, read from a calibration file.
%
%   cam = CataCamera (FILENAME) reads the camera from the binary calibration
%   file FILENAME through the module dioptre and keeps the module's object
%   for as long as cam lives: clearing the last variable that holds cam (or
%   delete (cam)) frees it.  The module prints the parameter line when the
%   camera is built and "Destroying class CataCamera!" when it is freed.
%
%   The model: a 3-D point P is projected onto the unit sphere, from there
%   through a centre shifted by the mirror parameter xi onto the normalised
%   image plane (mx, my) = (x, y) / (z + xi*|P|), distorted there by the
%   radial (k1, k2) and tangential (p1, p2) coefficients, and mapped to pixels
%   by u = gamma1*mx + u0, v = gamma2*my + v0.
%
%   Calibration file: fifteen little-endian IEEE doubles, 120 bytes, no header:
%       xi k1 k2 p1 p2 k5 gamma1 gamma2 u0 v0 alpha_c roi_min(2) roi_max(2)
%   k5 and alpha_c are not modelled (a value other than 0 draws a warning and
%   is ignored); the region of interest is printed and not used.  Write one with
%       fid = fopen ('calib.dat', 'w');
%       fwrite (fid, [xi k1 k2 p1 p2 0 gamma1 gamma2 u0 v0 0 0 0 640 480], ...
%               'double', 0, 'ieee-le');
%       fclose (fid);
%   A missing file or one shorter than 120 bytes is an error ("Cannot open
%   file 'NAME'." / "Calibration file 'NAME' is shorter than 120 bytes").
%
%   Methods (every argument may be a single value or an array; arrays of one
%   call must have the same size, single values serve every element, results
%   have the common size):
%     [X, Y, Z] = cam.lift_sphere (u, v)       pixel to the unit sphere
%     [X, Y, Z] = cam.lift_projective (u, v)   pixel to a projective ray
%     [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (x, y, z)
%                                              3-D point to pixel, and the
%                                              2 x 3 Jacobian column by column
%     [u, v] = cam.undist2plane (mx_u, my_u)   undistorted plane point to pixel
%     d = cam.reprojectionDist (x1, y1, z1, x2, y2, z2)
%                                              pixel distance of two projections
%     [dx, dy] = cam.distortion (mx_u, my_u)   displacement on the normalised
%                                              plane: distorted = undistorted + (dx, dy)
%     V = cam.getV ()                          1 x 11: xi k1 k2 p1 p2 0 0 gamma1 gamma2 u0 v0
%   The read-only properties xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 hold
%   the parameters, file the name the camera was read from.
%
%   Lifting runs a fixed number of undistortion steps (six for the sphere,
%   eight for rays), so with strong distortion far from the principal point
%   the round trip space2plane (lift_sphere (u, v)) leaves a residual.
%
%   Example:
%       cam = CataCamera ('calib.dat');
%       [u, v] = meshgrid (0:639, 0:479);
%       [X, Y, Z] = cam.lift_sphere (u, v);       % 480 x 640 each
%       [u2, v2] = cam.space2plane (X, Y, Z);
%       max (hypot (u2(:) - u(:), v2(:) - v(:)))  % round-trip error, pixels
%       clear cam                                 % frees the camera
%
%   See also OmniLines, dioptre.

  properties (SetAccess = private)
    file = '';
    xi = [];
    k1 = [];
    k2 = [];
    p1 = [];
    p2 = [];
    gamma1 = [];
    gamma2 = [];
    u0 = [];
    v0 = [];
  end

  properties (Access = private)
    % The module's object handle: empty when construction failed, null
    % (address 0) once freed.
    ptr = [];
  end

  methods
    function obj = CataCamera (varargin)
      % cam = CataCamera (FILENAME): see help CataCamera.
      if (nargin > 0 && isstring (varargin{1}))
        varargin{1} = char (varargin{1});   % the module takes character arrays
      end
      obj.ptr = dioptre (5, varargin{:});
      V = dioptre (2, obj.ptr);
      obj.file = varargin{1};
      obj.xi = V(1);
      obj.k1 = V(2);
      obj.k2 = V(3);
      obj.p1 = V(4);
      obj.p2 = V(5);
      obj.gamma1 = V(8);
      obj.gamma2 = V(9);
      obj.u0 = V(10);
      obj.v0 = V(11);
    end

    function delete (obj)
      % delete (cam) frees the module's camera; later calls do nothing.
      % Octave runs delete again when the variable is cleared after an
      % explicit delete, and also on an object whose constructor failed (its
      % handle is still empty).  A freed camera keeps a null handle, which
      % the module refuses ("Invalid or deleted CataCamera object for
      % argument THIS") and which deletes nothing.
      if (isempty (obj.ptr) || real (obj.ptr) == 0)
        return;
      end
      p = obj.ptr;
      obj.ptr = complex (0, imag (p));
      dioptre (0, p);
    end

    function [X, Y, Z] = lift_sphere (obj, u, v)
      % [X, Y, Z] = cam.lift_sphere (u, v): pixels to points of the unit sphere.
      [X, Y, Z] = dioptre (4, obj.ptr, u, v);
    end

    function [X, Y, Z] = lift_projective (obj, u, v)
      % [X, Y, Z] = cam.lift_projective (u, v): pixels to projective rays; X and Y
      % are the undistorted plane point, the length carries no meaning.
      [X, Y, Z] = dioptre (3, obj.ptr, u, v);
    end

    function varargout = space2plane (obj, x, y, z)
      % [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (x, y, z):
      % 3-D points to pixels, with the Jacobian of the pixel with respect to
      % the point.  Ask for as many outputs as you need.
      r = cell (1, 8);
      [r{:}] = dioptre (7, obj.ptr, x, y, z);
      varargout = r(1:max (nargout, 1));
    end

    function [u, v] = undist2plane (obj, mx_u, my_u)
      % [u, v] = cam.undist2plane (mx_u, my_u): undistorted normalised points to pixels.
      [u, v] = dioptre (8, obj.ptr, mx_u, my_u);
    end

    function d = reprojectionDist (obj, x1, y1, z1, x2, y2, z2)
      % d = cam.reprojectionDist (x1, y1, z1, x2, y2, z2): distance in pixels
      % between the projections of two 3-D points.
      d = dioptre (6, obj.ptr, x1, y1, z1, x2, y2, z2);
    end

    function V = getV (obj)
      % V = cam.getV (): 1 x 11 parameter vector xi k1 k2 p1 p2 0 0 gamma1 gamma2 u0 v0.
      V = dioptre (2, obj.ptr);
    end

    function [dx, dy] = distortion (obj, mx_u, my_u)
      % [dx, dy] = cam.distortion (mx_u, my_u): distortion displacement at
      % undistorted points of the normalised plane.  The module's own
      % distortion function hands nothing back, so the displacement is
      % evaluated here from the camera's parameters after the module has
      % checked the arguments (their messages are those of undist2plane).
      [u, ~] = dioptre (8, obj.ptr, mx_u, my_u);
      [dx, dy] = camera_displacement (obj, size (u), mx_u, my_u);
    end
  end

  methods (Access = private)
    function [dx, dy] = camera_displacement (obj, shape, mx, my)
      mx = double (mx) .* ones (shape);
      my = double (my) .* ones (shape);
      mx2 = mx .* mx;
      my2 = my .* my;
      r2 = mx2 + my2;
      radial = obj.k1 .* r2 + (obj.k2 .* r2) .* r2;
      dx = mx .* radial + 2 .* obj.p1 .* mx .* my + obj.p2 .* (r2 + 2 .* mx2);
      dy = my .* radial + 2 .* obj.p2 .* mx .* my + obj.p1 .* (r2 + 2 .* my2);
    end
  end
end
