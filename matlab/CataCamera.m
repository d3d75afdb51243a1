classdef CataCamera < UnifiedSphereCamera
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
%     [X, Y, Z, residual, steps] = cam.lift_sphere (u, v, 'Refine', true)
%     [X, Y, Z, residual, steps] = cam.lift_projective (u, v, 'Refine', true)
%                                              the same, exact to 1e-9 px (below)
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
%   the round trip space2plane (lift_sphere (u, v)) leaves a residual.  With
%   xi = 0.9, k1 = -0.3, k2 = 0.1, p1 = p2 = 1e-3 and gamma1 = gamma2 = 300
%   it is below 1e-12 px at undistorted radius 0.1, 5e-4 px at 0.5, 0.04 px
%   at 0.75, 0.17 px at 1 and up to 10 px in the corners of a 640 x 480
%   image.
%
%   Refined lifting, exact at the image's edge: with the option 'Refine',
%   true, lift_sphere and lift_projective start from the module's lift and
%   move each point on the unit sphere by Gauss-Newton steps, with the pixel
%   and its Jacobian from space2plane, until it projects back to its pixel
%   within the tolerance.  Name-value options, names in any case:
%     'Refine'     true to refine; false (the default) is the module's lift,
%                  value for value
%     'Tolerance'  round-trip error to reach, in pixels (default 1e-9)
%     'MaxSteps'   most Gauss-Newton steps per pixel (default 10)
%   Tolerance and MaxSteps without 'Refine', true are an error.  The refined
%   lift is within the tolerance or NaN, never a wrong finite number: a pixel
%   the module lifts to NaN (xi > 1 beyond the fold), or that does not reach
%   the tolerance within MaxSteps, is NaN in X, Y and Z.  For xi > 1 the
%   latter are the pixels just beyond the fold that the six steps still put
%   on the sphere.  Steps never leave the part of the sphere that the lift
%   maps onto (z + xi > 0, and 1 + xi*z > 0 before the fold), so no pixel
%   ends on the other sheet.  The refined ray is the refined sphere point
%   divided by its lambda = Z + xi, so X and Y are the undistorted point and
%   undist2plane (X, Y) is the pixel.  The fourth output is the round-trip
%   error in pixels of each result, the fifth the number of steps each pixel
%   took; asked for without 'Refine', true they are the module's residual
%   (one more projection) and zeros.  Cost: one projection with Jacobian per
%   step over the pixels still refining; over that strongly distorted image
%   about 2.6 projections per pixel, 30 to 40 times the module's lift.
%
%   Example:
%       cam = CataCamera ('calib.dat');
%       [u, v] = meshgrid (0:639, 0:479);
%       [X, Y, Z] = cam.lift_sphere (u, v);       % 480 x 640 each
%       [u2, v2] = cam.space2plane (X, Y, Z);
%       max (hypot (u2(:) - u(:), v2(:) - v(:)))  % round-trip error, pixels
%       [X, Y, Z, err] = cam.lift_sphere (u, v, 'Refine', true);
%       max (err(:))                              % at most 1e-9
%       clear cam                                 % frees the camera
%
%   See also OmniLines, dioptre.

  properties (SetAccess = private)
    file = '';
  end

  methods
    function obj = CataCamera (varargin)
      % cam = CataCamera (FILENAME): see help CataCamera.
      if (nargin > 0 && isstring (varargin{1}))
        varargin{1} = char (varargin{1});   % the module takes character arrays
      end
      ids = UnifiedSphereCamera.FunctionIDs.dioptre;
      ptr = dioptre (ids.CataCamera_new, varargin{:});
      V = dioptre (ids.CataCamera_getV, ptr);
      % An anonymous function, not a handle to the local function lifting:
      % Octave cannot call such a handle from another file.
      obj@UnifiedSphereCamera ('dioptre', @(ptr, xi, id) lifting (ptr, xi, id), ...
                               ptr, num2cell (V([1:5 8:11])));
      obj.file = varargin{1};
    end

    function varargout = space2plane (obj, x, y, z)
      % [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (x, y, z):
      % 3-D points to pixels, with the Jacobian of the pixel with respect to
      % the point.  Ask for as many outputs as you need.
      m = obj.module;
      r = cell (1, 8);
      [r{:}] = dioptre (m.id.space2plane, m.ptr, x, y, z);
      varargout = r(1:max (nargout, 1));
    end

    function V = getV (obj)
      % V = cam.getV (): 1 x 11 parameter vector xi k1 k2 p1 p2 0 0 gamma1 gamma2 u0 v0.
      m = obj.module;
      V = dioptre (m.id.getV, m.ptr);
    end
  end
end

% The camera of the module handle ptr for the lifting methods
% (private/lift_pixels), id the module's function IDs by operation.  The
% module's ray is the sphere point divided by lambda = z + xi > 0.  The
% refinement takes pixels and Jacobians from the module's space2plane; the
% lift's points have z + xi > 0 and, for xi > 1, lie on the near side of
% the fold, 1 + xi*z > 0; steps are kept there.
function camera = lifting (ptr, xi, id)
  camera.sphere = @(u, v) dioptre (id.lift_sphere, ptr, u, v);
  camera.ray = @(u, v) dioptre (id.lift_projective, ptr, u, v);
  camera.pixels = @(x, y, z) pixels (ptr, x, y, z, id);
  camera.project = @(k, x, y, z) dioptre (id.space2plane, ptr, x, y, z);
  camera.on_sheet = @(k, z) z + xi > 0 & 1 + xi .* z > 0;
  camera.lambda = @(z) z + xi;
end

% The pixels of points, from the module's space2plane as the class's
% space2plane calls it (with the Jacobian).
function [pu, pv] = pixels (ptr, x, y, z, id)
  J = cell (1, 6);
  [pu, pv, J{:}] = dioptre (id.space2plane, ptr, x, y, z);
end
