classdef OmniLines < UnifiedSphereCamera
% OmniLines  Unified sphere camera (sphere mirrored) built from nine parameters.
%
%   cam = OmniLines (xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0) builds the
%   camera through the module meridian and keeps the module's object for as
%   long as cam lives: clearing the last variable that holds cam (or
%   delete (cam)) frees it.  Each parameter may be a single value or an array;
%   arrays must have the same size, and then cam holds one module object per
%   element (cam.xi, cam.k1, ... have that size), so one OmniLines stands for
%   a whole array of cameras.  The module prints one parameter line per camera
%   when they are built and "Destroying class OmniLines!" for each when they
%   are freed, on the process's standard output, which evalc does not catch.
%   cam = OmniLines (xi, ..., v0, 'Quiet', true) prints nothing when the
%   cameras are made or freed (help CataCamera).
%
%   The model is that of CataCamera (help CataCamera), with the sphere
%   mirrored through the origin: lift_sphere returns the opposite point of the
%   unit sphere and space2plane divides by z - xi*|P|, so that space2plane
%   takes the points of lift_sphere back to their pixels.  There is no
%   calibration file: the nine values are the ones a CataCamera file holds
%   at bytes 0-39 and 48-79 (xi k1 k2 p1 p2, then gamma1 gamma2 u0 v0).
%
%   Methods (every argument may be a single value or an array, and so may the
%   camera; arrays of one call must have the same size, single values and a
%   single camera serve every element, results have the common size):
%     [X, Y, Z] = cam.lift_sphere (u, v)       pixel to the unit sphere
%     [X, Y, Z] = cam.lift_projective (u, v)   pixel to a projective ray, see below
%     [X, Y, Z, residual, steps] = cam.lift_sphere (u, v, 'Refine', true)
%     [X, Y, Z, residual, steps] = cam.lift_projective (u, v, 'Refine', true)
%                                              the same, exact to 1e-9 px (below)
%     [u, v] = cam.space2plane (x, y, z)       3-D point to pixel
%     [u, v] = cam.undist2plane (mx_u, my_u)   undistorted plane point to pixel
%     d = cam.reprojectionDist (x1, y1, z1, x2, y2, z2)
%                                              pixel distance of two projections
%     s = cam.stepNormalisedPlane (step_pix)   a length in pixels as a length
%                                              on the normalised plane
%     [dx, dy] = cam.distortion (mx_u, my_u)   displacement on the normalised plane
%     s = cam.parameters ()                    the nine parameters as a struct of
%                                              doubles, each of the cameras' shape
%     cam = OmniLines.from_parameters (s)      the camera(s) again
%     cam = OmniLines.from_parameters (s, 'Quiet', true)
%   The matrix forms of CataCamera (help CataCamera) for an OmniLines of one
%   camera: P = cam.lift_sphere (uv), [uv, J] = cam.space2plane (P) (J from
%   central differences, to about 1e-10 of its size), d =
%   cam.reprojectionDist (P1, P2).  Integer-class arguments and parameters
%   count by their value, complex ones are refused, errors carry
%   identifiers, disp and isvalid work as for CataCamera.
%
%   lift_projective: the module's own ray function hands nothing back, so the
%   ray is derived from the module's lift_sphere as the sphere point divided
%   by its (negative) scale lambda = Z - xi.  X and Y are then the undistorted
%   plane point of the six-step undistortion, and the ray spans the same line
%   as the sphere point.  CataCamera's lift_projective runs eight steps; the
%   two rays agree up to rounding without distortion and up to the residual
%   of the sixth step with it.  distortion is evaluated here from the
%   parameters after the module has checked the arguments.
%
%   Refined lifting: the options 'Refine', 'Tolerance' and 'MaxSteps' of
%   CataCamera's lift_sphere and lift_projective (help CataCamera), with the
%   same meaning and results: within the tolerance (default 1e-9 px) or NaN,
%   in compiled code (module camera_kernels) at CataCamera's cost.  Each
%   Gauss-Newton step takes the Jacobian of the mirrored space2plane, which
%   is CataCamera's at the opposite point, negated.  Steps stay where the
%   mirrored lift maps onto (z - xi < 0, and 1 - xi*z > 0 before the fold).
%   A refined ray starts from the eight-step ray, as CataCamera's does, and
%   is the refined sphere point divided by its lambda = Z - xi, the same ray
%   as CataCamera's refined one.
%
%   Rectified views: rectify_map, remap, rectify, panorama and perspective,
%   with the options of CataCamera's (help CataCamera), for a single camera;
%   the directions of a view are in the mirrored sphere's frame, and
%   rectify_map looks at no image's edges unless 'ImageSize' is given.
%
%   Example:
%       cams = OmniLines ([0.7 0.8 0.9], -0.1, 0.01, 0, 0, 400, 400, 320, 240);
%       [X, Y, Z] = cams.lift_sphere (400, 300);  % one pixel, three cameras: 1 x 3
%       [u, v] = cams.space2plane (X, Y, Z);      % back to (400, 300)
%       clear cams                                % frees the three cameras
%
%   See also CataCamera, meridian.

  methods
    function obj = OmniLines (varargin)
      % cam = OmniLines (xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0),
      % OmniLines (..., 'Quiet', true): see help OmniLines.
      names = UnifiedSphereCamera.ParameterNames;
      if (nargin < 9 || mod (nargin - 9, 2) ~= 0)
        expects ('OmniLines', ['nine parameters ' strjoin(names, ', ') ...
                               ' (single values or arrays of one size)']);
      end
      quiet = quiet_option ('OmniLines', varargin(10:end));
      args = real_arguments ('OmniLines', names, varargin(1:9));
      restore = silenced (quiet);
      ptr = module_call ('catadioptric:arguments', @meridian, ...
                         UnifiedSphereCamera.FunctionIDs.meridian.OmniLines_new, args{:});
      clear restore
      shape = size (ptr);
      % An anonymous function, not a handle to the local function lifting:
      % Octave cannot call such a handle from another file.
      obj@UnifiedSphereCamera ('meridian', @(ptr, xi, id) lifting (ptr, xi, id), ptr, ...
                               cellfun (@(p) double (p) .* ones (shape), args, ...
                                        'UniformOutput', false), quiet);
    end

    function [u, v] = space2plane (obj, x, y, z)
      % [u, v] = cam.space2plane (x, y, z): 3-D points to pixels.
      % [uv, J] = cam.space2plane (P): the rows of the N x 3 matrix P to the
      % N x 2 pixels uv (one camera); J, 2 x 3 x N, is the Jacobian of
      % central differences (the module has none), to about 1e-10 of its size.
      method = 'OmniLines.space2plane';
      what = 'x, y, z (arrays of one size) or one N x 3 matrix';
      m = obj.module;
      if (nargin == 4)
        if (~(isreal (x) && isreal (y) && isreal (z)) || isinteger (x) || isinteger (y) || isinteger (z))
          args = real_arguments (method, {'x', 'y', 'z'}, {x, y, z});
          [x, y, z] = args{:};
        end
        try
          [u, v] = meridian (m.id.space2plane, m.ptr, x, y, z);
        catch err
          module_error (err, 'catadioptric:arguments');
        end
      elseif (nargin == 2 && nargout <= 2)
        [x, y, z] = point_rows (method, what, 'P', x);
        one_camera (obj, method);
        [pu, pv] = module_call ('catadioptric:arguments', @meridian, m.id.space2plane, m.ptr, x, y, z);
        u = [pu pv];
        if (nargout > 1)
          % The pixel depends on the direction alone: the derivatives on
          % the unit sphere, divided by the length.
          n = sqrt (x .* x + y .* y + z .* z);
          J = cell (1, 8);
          [J{:}] = tangent_differences (m.ptr, x ./ n, y ./ n, z ./ n, m.id);
          columns = bsxfun (@rdivide, [J{3:8}], n);
          v = reshape (columns.', 2, 3, numel (x));
        end
      else
        expects (method, what);
      end
    end

    function s = stepNormalisedPlane (obj, varargin)
      % s = cam.stepNormalisedPlane (step_pix): |2*step_pix / (gamma1 + gamma2)|.
      method = 'OmniLines.stepNormalisedPlane';
      if (numel (varargin) ~= 1)
        expects (method, 'step_pix (an array of lengths in pixels)');
      end
      args = real_arguments (method, {'step_pix'}, varargin);
      m = obj.module;
      s = module_call ('catadioptric:arguments', @meridian, m.id.stepNormalisedPlane, m.ptr, args{1});
    end
  end

  methods (Static)
    function cam = from_parameters (s, varargin)
      % cam = OmniLines.from_parameters (s): the camera(s) of the plain data
      % s = cam.parameters ().  ..., 'Quiet', true: they print nothing when
      % made or freed.
      names = UnifiedSphereCamera.ParameterNames;
      if (nargin < 1 || ~isstruct (s) || ~isscalar (s) || ~all (isfield (s, names)))
        expects ('OmniLines.from_parameters', ...
                 ['the struct of cam.parameters (), with the fields ' strjoin(names, ', ')]);
      end
      quiet = quiet_option ('OmniLines.from_parameters', varargin);
      values = cellfun (@(name) s.(name), names, 'UniformOutput', false);
      cam = OmniLines (values{:}, 'Quiet', quiet);
    end

    function cam = loadobj (s)
      % MATLAB's load: the camera(s) of the saved parameters (saveobj).  Not
      % run by the test suite, which has no MATLAB.
      cam = OmniLines.from_parameters (s);
    end
  end

  methods (Hidden)
    % What disp shows besides the parameters: public as the base class calls
    % them, hidden as nothing a user needs.
    function text = heading (obj)
      n = numel (obj.xi);
      if (n == 1)
        text = 'OmniLines, one camera';
      else
        text = sprintf ('OmniLines of %d cameras (%s)', n, ...
                        strjoin (arrayfun (@num2str, size (obj.xi), 'UniformOutput', false), ' x '));
      end
    end

    function lines = details (obj)
      lines = {};
    end
  end
end

% The cameras of the module handles ptr, with mirror parameters xi of their
% shape, for the lifting methods (private/lift_pixels), id the module's
% function IDs by operation.  The module's own ray function hands nothing
% back, so the ray is derived from the sphere point, with its (negative)
% scale lambda = z - xi.
function camera = lifting (ptr, xi, id)
  camera.sphere = @(u, v) meridian (id.lift_sphere, ptr, u, v);
  camera.ray = [];
  camera.pixels = @(x, y, z) meridian (id.space2plane, ptr, x, y, z);
  camera.lambda = @(z) z - per_element (xi, size (z));
end

% Pixels of the points (x, y, z) of the unit sphere (columns) for the module
% handle(s) ptr (function IDs id), and the 2 x 3 Jacobian of the pixel,
% column by column, from one module call: the projection depends only on the direction, so the
% Jacobian is fixed by its derivatives along two tangents t1, t2 (central
% differences) and is zero along the point.  The step sits where its
% truncation error (step^2) and the rounding of the pixels (eps/step) are
% both about 1e-10 of the derivative.
function [pu, pv, ux, vx, uy, vy, uz, vz] = tangent_differences (ptr, x, y, z, id)
  step = 1e-5;
  n = numel (x);
  % t1 = P x e_z, or P x e_x near the poles; t2 = P x t1.
  polar = abs (z) > 0.9;
  t1x = y .* ~polar;
  t1y = z .* polar - x .* ~polar;
  t1z = -y .* polar;
  [t1x, t1y, t1z] = normalised (t1x, t1y, t1z);
  t2x = y .* t1z - z .* t1y;
  t2y = z .* t1x - x .* t1z;
  t2z = x .* t1y - y .* t1x;
  if (~isscalar (ptr))
    ptr = repmat (ptr, 5, 1);
  end
  [U, V] = meridian (id.space2plane, ptr, ...
                     [x; x + step * t1x; x - step * t1x; x + step * t2x; x - step * t2x], ...
                     [y; y + step * t1y; y - step * t1y; y + step * t2y; y - step * t2y], ...
                     [z; z + step * t1z; z - step * t1z; z + step * t2z; z - step * t2z]);
  U = reshape (U, n, 5);
  V = reshape (V, n, 5);
  pu = U(:, 1);
  pv = V(:, 1);
  du1 = (U(:, 2) - U(:, 3)) / (2 * step);
  dv1 = (V(:, 2) - V(:, 3)) / (2 * step);
  du2 = (U(:, 4) - U(:, 5)) / (2 * step);
  dv2 = (V(:, 4) - V(:, 5)) / (2 * step);
  ux = du1 .* t1x + du2 .* t2x;
  vx = dv1 .* t1x + dv2 .* t2x;
  uy = du1 .* t1y + du2 .* t2y;
  vy = dv1 .* t1y + dv2 .* t2y;
  uz = du1 .* t1z + du2 .* t2z;
  vz = dv1 .* t1z + dv2 .* t2z;
end
