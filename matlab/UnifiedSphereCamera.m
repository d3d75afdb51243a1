classdef UnifiedSphereCamera < handle
% UnifiedSphereCamera  What CataCamera and OmniLines share: the nine camera
% parameters, the module object(s) behind them and the methods that are the
% same for both modules.
%
%   Not made on its own: see help CataCamera and help OmniLines, which
%   describe every method.  Written here once for both classes:
%     the read-only properties xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0
%     delete (cam)                             frees the module object(s)
%     cam.lift_sphere, cam.lift_projective     with the options of the refined lift
%     cam.undist2plane, cam.reprojectionDist, cam.distortion
%     cam.parameters, saveobj, disp, display   (subclasses add what is theirs)
%     cam.rectify_map, cam.remap, cam.rectify, cam.panorama, cam.perspective
%                                              rectified views (module camera_kernels)
%   with the matrix forms of the lifting methods and reprojectionDist, the
%   checks of private/real_arguments and errors catadioptric:... (a
%   module's error with its text: private/module_call, private/module_error).
%
%   A subclass makes its module object(s) and then calls
%   obj@UnifiedSphereCamera (MODULE, LIFTING, PTR, PARAMETERS, QUIET): MODULE is the
%   name of its module ('dioptre' or 'meridian'), whose functions are named
%   after the subclass (CataCamera_lift_sphere, ...); LIFTING a function
%   camera = LIFTING (ptr, xi, id) that describes the camera of the module
%   handles ptr to the lifting methods (private/lift_pixels), id being the
%   module's function IDs by operation (id.lift_sphere, ...); PTR the module
%   handles; PARAMETERS a cell of the nine parameters in the order xi, k1,
%   k2, p1, p2, gamma1, gamma2, u0, v0; QUIET (default false) true for a
%   camera whose module objects are freed with standard output silenced
%   (private/silenced), as they were made.  The subclass's own methods call
%   the module with the IDs and handles of obj.module (below), and raise a
%   module's error with an identifier (private/module_error).  The refined
%   lift runs in module camera_kernels on the nine parameters, in the
%   orientation of the module (meridian's sphere is mirrored).
%
%   UnifiedSphereCamera.FunctionIDs (at the end) is the one table of the
%   modules' function IDs on the script side.

  properties (SetAccess = private)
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

  properties (SetAccess = private, GetAccess = protected)
    % What the object holds of its module, in one property because each
    % property read costs a method call about a fifth of its time:
    %   call     the module function, @dioptre or @meridian
    %   id       its function IDs by operation (id.lift_sphere, ...)
    %   ptr      the module's object handles, null (address 0) once freed
    %   freed    true once delete has freed them
    %   quiet    true when freeing them is to print nothing
    %   lifting  the subclass's LIFTING
    %   camera   the camera as the lifting methods see it: made by lifting
    %            with ptr, and made again whenever ptr changes
    % module stays empty when the subclass's constructor fails before it
    % calls this class's.
    module = [];
  end

  methods
    function obj = UnifiedSphereCamera (module, lifting, ptr, parameters, quiet)
      % obj@UnifiedSphereCamera (MODULE, LIFTING, PTR, PARAMETERS, QUIET) in a
      % subclass's constructor, once the module object(s) exist.
      if (nargin < 5)
        quiet = false;
      end
      ids = UnifiedSphereCamera.FunctionIDs.(module);
      % The operation is the name after the class's prefix:
      % CataCamera_lift_sphere is id.lift_sphere.
      operations = regexprep (fieldnames (ids), '^[A-Za-z]+_', '');
      id = cell2struct (struct2cell (ids), operations, 1);
      names = UnifiedSphereCamera.ParameterNames;
      for k = 1:numel (names)
        obj.(names{k}) = parameters{k};
      end
      refine = kernel_refinement (parameters, strcmp (module, 'meridian'), ...
                                  UnifiedSphereCamera.FunctionIDs.camera_kernels.refine_lift);
      lifting = @(ptr, xi, id) refining (lifting (ptr, xi, id), refine, ptr);
      obj.module = struct ('call', str2func (module), 'id', id, 'ptr', ptr, 'freed', false, 'quiet', quiet, ...
                           'lifting', lifting, 'camera', lifting (ptr, obj.xi, id));
    end

    function delete (obj)
      % delete (cam) frees the module's camera(s), each once; later calls do
      % nothing, nor does the delete Octave runs on an object whose
      % constructor failed (see private/released).  A quiet camera's module
      % prints nothing as it frees them.
      m = obj.module;
      if (isempty (m))
        return;
      end
      [m.ptr, live] = released (m.ptr);
      m.freed = true;
      m.camera = m.lifting (m.ptr, obj.xi, m.id);
      obj.module = m;
      restore = silenced (m.quiet && ~isempty (live));
      for h = live
        m.call (m.id.delete, h);
      end
    end

    function [X, Y, Z, residual, steps] = lift_sphere (obj, u, v, varargin)
      % [X, Y, Z] = cam.lift_sphere (u, v): pixels to points of the unit sphere.
      % [X, Y, Z, residual, steps] = cam.lift_sphere (u, v, 'Refine', true, ...):
      % refined to the tolerance, with the round-trip error in pixels and the
      % number of refinement steps of each pixel (see help CataCamera).
      % [P, residual, steps] = cam.lift_sphere (uv, ...): N x 2 pixels in,
      % N x 3 points out (private/pixel_arguments tells the forms apart).
      % The checks of private/real_arguments written out: a function call
      % would cost as much as the module call of a few pixels.
      if (nargin == 3 && nargout <= 3 && isreal (u) && isreal (v) && ~isinteger (u) && ~isinteger (v))
        m = obj.module;
        try
          [X, Y, Z] = m.call (m.id.lift_sphere, m.ptr, u, v);  % the plain lift costs what the module call costs
        catch err
          module_error (err, 'catadioptric:arguments');
        end
        return;
      end
      switch (nargin)   % the arguments given, u and v among them when given
        case 1
          args = {};
        case 2
          args = {u};
        otherwise
          args = [{u, v}, varargin];
      end
      [X, Y, Z, residual, steps] = lifted (obj, 'lift_sphere', args, nargout);
    end

    function [X, Y, Z, residual, steps] = lift_projective (obj, u, v, varargin)
      % [X, Y, Z] = cam.lift_projective (u, v): pixels to projective rays; X and Y
      % are the undistorted plane point, the length carries no meaning.
      % [X, Y, Z, residual, steps] = cam.lift_projective (u, v, 'Refine', true, ...):
      % the ray of the refined point of the sphere (see help CataCamera).
      % [R, residual, steps] = cam.lift_projective (uv, ...): N x 2 in, N x 3 out.
      % OmniLines' module hands no ray back: its rays are derived from
      % lift_sphere (see help OmniLines).
      m = obj.module;
      if (nargin == 3 && nargout <= 3 && ~isempty (m.camera.ray) ...
          && isreal (u) && isreal (v) && ~isinteger (u) && ~isinteger (v))
        try
          [X, Y, Z] = m.call (m.id.lift_projective, m.ptr, u, v);  % the plain lift costs what the module call costs
        catch err
          module_error (err, 'catadioptric:arguments');
        end
        return;
      end
      switch (nargin)   % the arguments given, u and v among them when given
        case 1
          args = {};
        case 2
          args = {u};
        otherwise
          args = [{u, v}, varargin];
      end
      [X, Y, Z, residual, steps] = lifted (obj, 'lift_projective', args, nargout);
    end

    function [u, v] = undist2plane (obj, varargin)
      % [u, v] = cam.undist2plane (mx_u, my_u): undistorted normalised points to pixels.
      args = plane_arguments (obj, 'undist2plane', varargin);
      m = obj.module;
      [u, v] = module_call ('catadioptric:arguments', m.call, m.id.undist2plane, m.ptr, args{:});
    end

    function d = reprojectionDist (obj, varargin)
      % d = cam.reprojectionDist (x1, y1, z1, x2, y2, z2): distance in pixels
      % between the projections of two 3-D points.
      % d = cam.reprojectionDist (P1, P2): the same for the rows of two N x 3
      % matrices (or one of them 1 x 3), d N x 1.
      method = [class(obj) '.reprojectionDist'];
      what = 'x1, y1, z1, x2, y2, z2 (arrays of one size) or two N x 3 matrices';
      if (numel (varargin) == 6)
        args = real_arguments (method, {'x1', 'y1', 'z1', 'x2', 'y2', 'z2'}, varargin);
      elseif (numel (varargin) == 2)
        one_camera (obj, method);
        args = cell (1, 6);
        [args{1:3}] = point_rows (method, what, 'P1', varargin{1});
        [args{4:6}] = point_rows (method, what, 'P2', varargin{2});
      else
        expects (method, what);
      end
      m = obj.module;
      d = module_call ('catadioptric:arguments', m.call, m.id.reprojectionDist, m.ptr, args{:});
    end

    function [dx, dy] = distortion (obj, varargin)
      % [dx, dy] = cam.distortion (mx_u, my_u): distortion displacement at
      % undistorted points of the normalised plane (distorted = undistorted +
      % displacement).  The module's own distortion function hands nothing
      % back, so the displacement is evaluated here from the camera's
      % parameters after the module's undist2plane has checked the arguments
      % (their messages are those of undist2plane).
      args = plane_arguments (obj, 'distortion', varargin);
      m = obj.module;
      [u, ~] = module_call ('catadioptric:arguments', m.call, m.id.undist2plane, m.ptr, args{:});
      [dx, dy] = displacement (size (u), args{:}, obj.k1, obj.k2, obj.p1, obj.p2);
    end

    function s = parameters (obj)
      % s = cam.parameters (): the camera as plain data, a struct of doubles
      % xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0 (CataCamera adds roi and
      % file), which every save format keeps; from_parameters rebuilds it.
      names = UnifiedSphereCamera.ParameterNames;
      s = struct ();
      for k = 1:numel (names)
        s.(names{k}) = obj.(names{k});
      end
    end

    function s = saveobj (obj)
      % MATLAB saves the camera as its parameters and loadobj rebuilds it.
      % Octave 7 does not call saveobj for classdef objects: save
      % cam.parameters () there.  Not run by the test suite, which has no
      % MATLAB.
      s = obj.parameters ();
    end

    function disp (obj)
      % disp (cam): the camera's parameters in one short block, or that it
      % was deleted.
      if (~obj.holds_camera ())
        if (numel (obj.module.ptr) == 1)
          fprintf ('  %s, deleted: its module object is freed\n', obj.heading ());
        else
          fprintf ('  %s, deleted: its module objects are freed\n', obj.heading ());
        end
        return;
      end
      fprintf ('  %s\n', obj.heading ());
      fprintf ('    xi = %s\n', shown (obj.xi));
      fprintf ('    k1 = %s,  k2 = %s\n', shown (obj.k1), shown (obj.k2));
      fprintf ('    p1 = %s,  p2 = %s\n', shown (obj.p1), shown (obj.p2));
      fprintf ('    gamma1 = %s,  gamma2 = %s\n', shown (obj.gamma1), shown (obj.gamma2));
      fprintf ('    centre (u0, v0) = (%s, %s)\n', shown (obj.u0), shown (obj.v0));
      for line = obj.details ()
        fprintf ('    %s\n', line{1});
      end
    end

    function display (obj)
      % Typing cam shows "cam =", then disp (cam).
      name = inputname (1);
      if (isempty (name))
        name = 'ans';
      end
      fprintf ('%s =\n\n', name);
      disp (obj);
      fprintf ('\n');
    end

    function [mu, mv] = rectify_map (obj, mode, Knew, out_size, varargin)
      % [mu, mv] = cam.rectify_map (mode, Knew, out_size, R, ...): the source
      % pixel of every pixel of a rectified view (see help CataCamera).
      [mu, mv] = camera_rectify_map (obj, mode, Knew, out_size, varargin);
    end

    function plan = rectify_plan (obj, mode, Knew, out_size, varargin)
      % plan = cam.rectify_plan (mode, Knew, out_size, R, 'ImageSize', sz, ...):
      % a view's map prepared once for the frames of one image size
      % (default: the calibration's; OmniLines needs 'ImageSize'): a struct
      % of the map mu, mv, image_size and the uint8 taps index, fractions.
      plan = camera_rectify_plan (obj, mode, Knew, out_size, varargin);
    end

    function out = remap (obj, img, varargin)
      % out = cam.remap (img, mu, mv, 'Fill', f, ...): img sampled at a map;
      % out = cam.remap (img, plan, 'Fill', f, ...): through a rectify_plan,
      % img of the plan's size: as the map samples it for every class but
      % uint8, which a fixed-point blend keeps within one grey level.
      out = camera_remap (img, varargin);
    end

    function out = rectify (obj, img, mode, Knew, out_size, varargin)
      % out = cam.rectify (img, mode, Knew, out_size, R, ...): a rectified view
      % of img, each pixel's source found and sampled in one pass; it is
      % cam.remap (img, cam.rectify_plan (...)) for img's size, to the bit.
      out = camera_rectify (obj, img, mode, Knew, out_size, varargin);
    end

    function [out, Knew] = panorama (obj, img, varargin)
      % [out, Knew] = cam.panorama (img, ...): a cylindrical panorama of img
      % around the mirror's axis z, 360 degrees of azimuth across its width,
      % each pixel's source found and sampled in one pass.  out is Height x
      % Width x img's channels, of img's class; Knew is the view's camera
      % matrix (mode 'cylindrical'), which rectify_map, rectify_plan and
      % rectify take to make the same view again.  Options, names in any case:
      %   'Width'      columns for the full azimuth; column j (from 0) at
      %                360*(j + 0.5)/Width - 180 degrees (default: twice
      %                img's columns)
      %   'Elevation'  [lo hi] degrees above the plane z = 0 towards the
      %                mirror's axis, -90 < lo < hi < 90, hi on the top row
      %                (default [-30 60])
      %   'Height'     rows, at least 2 (default: square pixels at elevation 0)
      %   'Rotation'   R: output pixels look along R \ t (default eye (3))
      %   'Fill'       the value where there is no image (default 0)
      %   'Threads'    how many threads, 0 or [] for all cores (the default);
      %                the result does not depend on it
      % Knew = [fx 0 Width/2 - 0.5; 0 fy -fy*tand(hi); 0 0 1] with
      % fx = Width/(2*pi) and fy = -(Height - 1)/(tand(hi) - tand(lo)).  Bad
      % options are errors catadioptric:options; an image of another size
      % than the camera's draws the warning catadioptric:imageSize.
      [out, Knew] = camera_panorama (obj, img, varargin);
    end

    function [out, Knew] = perspective (obj, img, varargin)
      % [out, Knew] = cam.perspective (img, ...): a pinhole view of img along
      % the camera's axis z (or R \ z), found and sampled in one pass; Knew
      % is its camera matrix (mode 'perspective').  Options, names in any
      % case: 'FieldOfView' degrees across the columns (default 90), 'Size'
      % [rows cols] (default img's), 'Rotation' R (default eye (3)), 'Fill'
      % (default 0), 'Threads' (0 or [] for all cores, the default).  Bad
      % options are errors catadioptric:options; an image of another size
      % than the camera's draws the warning catadioptric:imageSize.
      [out, Knew] = camera_perspective (obj, img, varargin);
    end
  end

  methods (Hidden)
    function live = holds_camera (obj)
      % Whether the object still holds its module object(s): false once
      % deleted.  isvalid (cam) asks this (matlab/isvalid.m).
      live = ~isempty (obj.module) && ~obj.module.freed;
    end
  end

  methods (Access = protected)
    function [X, Y, Z, residual, steps] = lifted (obj, method, args, nout)
      % The lifting methods past their plain case: the argument forms of
      % private/pixel_arguments, then private/lift_pixels.  In the matrix
      % form the outputs are [X Y Z], residual and steps.
      % The module's errors leave with catadioptric:arguments.
      [u, v, options, matrix] = pixel_arguments ([class(obj) '.' method], args);
      m = obj.module;
      if (matrix)
        one_camera (obj, [class(obj) '.' method]);
        nout = nout + 2 * (nout > 1);
      end
      try
        [X, Y, Z, residual, steps] = lift_pixels (m.camera, method, options, nout, u, v);
      catch err
        module_error (err, 'catadioptric:arguments');
      end
      if (matrix)
        [X, Y, Z] = deal ([X Y Z], residual, steps);
      end
    end

    function args = plane_arguments (obj, method, args)
      % The points (mx_u, my_u) of undist2plane and distortion.
      method = [class(obj) '.' method];
      if (numel (args) ~= 2)
        expects (method, 'mx_u, my_u (arrays of one size)');
      end
      args = real_arguments (method, {'mx_u', 'my_u'}, args);
    end

    function one_camera (obj, method)
      % The matrix forms pair rows with one camera: an OmniLines of several
      % is refused.
      if (numel (obj.module.ptr) ~= 1)
        expects (method, sprintf ('one camera for the matrix form; this %s holds %d', ...
                                  class (obj), numel (obj.module.ptr)));
      end
    end
  end

  properties (Constant, Hidden)
    % The nine parameters in the order of the module and the calibration file.
    ParameterNames = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  end

  properties (Constant, Hidden)
    % The modules' function IDs by module and function name: each function's
    % position in its module's table, under the name the module's messages
    % give it ("Wrong number of arguments to function CataCamera_getV").  The
    % classes, the tests and the benchmark take the IDs from here; hidden,
    % as nothing a user of the classes needs.
    FunctionIDs = struct ( ...
      'dioptre', struct ( ...
        'CataCamera_delete', 0, ...
        'CataCamera_distortion', 1, ...
        'CataCamera_getV', 2, ...
        'CataCamera_lift_projective', 3, ...
        'CataCamera_lift_sphere', 4, ...
        'CataCamera_new', 5, ...
        'CataCamera_reprojectionDist', 6, ...
        'CataCamera_space2plane', 7, ...
        'CataCamera_undist2plane', 8), ...
      'meridian', struct ( ...
        'OmniLines_delete', 0, ...
        'OmniLines_distortion', 1, ...
        'OmniLines_lift_projective', 2, ...
        'OmniLines_lift_sphere', 3, ...
        'OmniLines_new', 4, ...
        'OmniLines_reprojectionDist', 5, ...
        'OmniLines_space2plane', 6, ...
        'OmniLines_stepNormalisedPlane', 7, ...
        'OmniLines_undist2plane', 8), ...
      'sampler', struct ( ...
        'get_some_global_var', 0, ...
        'set_some_global_var', 1, ...
        'flip_case', 2, ...
        'get_str', 3, ...
        'print_cmat', 4, ...
        'print_mat', 5, ...
        'print_num', 6, ...
        'print_str', 7, ...
        'print_vec', 8, ...
        'real_strcmp', 9, ...
        'abc_delete', 10, ...
        'abc_get_ghi', 11, ...
        'abc_set_ghi', 12, ...
        'abc_get_jkl', 13, ...
        'abc_set_jkl', 14, ...
        'abc_jkl_plus', 15, ...
        'abc_new', 16), ...
      'camera_calibration', struct ( ...
        'calibrate', 0, ...
        'calibrate_stereo', 1), ...
      'camera_kernels', struct ( ...
        'map', 0, ...
        'remap', 1, ...
        'refine_lift', 2, ...
        'plan', 3, ...
        'remap_plan', 4, ...
        'rectify', 5), ...
      'camera_console', struct ( ...
        'silence', 0, ...
        'restore', 1), ...
      'camera_files', struct ( ...
        'read_opencv', 0, ...
        'write_opencv', 1, ...
        'read_kalibr', 2, ...
        'write_kalibr', 3), ...
      'camera_detection', struct ( ...
        'checkerboard', 0, ...
        'charuco', 1, ...
        'charuco_board', 2, ...
        'charuco_image', 3, ...
        'checkerboard_camera', 4));
  end
end

