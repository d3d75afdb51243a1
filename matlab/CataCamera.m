classdef CataCamera < UnifiedSphereCamera
% CataCamera  Catadioptric camera of the unified sphere model, read from a calibration file.
%
%   cam = CataCamera (FILENAME) reads the camera from the binary calibration
%   file FILENAME through the module dioptre and keeps the module's object
%   for as long as cam lives: clearing the last variable that holds cam (or
%   delete (cam)) frees it.  The module prints the parameter line (and "No
%   distortion!!!" for a camera without distortion) when the camera is built
%   and "Destroying class CataCamera!" when it is freed, on the process's
%   standard output, which evalc does not catch.
%   cam = CataCamera (FILENAME, 'Quiet', true) is a quiet camera: it prints
%   nothing when it is made or freed (standard output is silenced around
%   the module's calls by the module camera_console); errors still show.
%
%   Image sizes are [rows cols], rows first as size (img) gives them,
%   everywhere the class takes or gives one: write_calibration's
%   image_size, from_intrinsics, intrinsics, calibrate, out_size and the
%   options ImageSize and Size.  The calibration file's region of interest
%   keeps its (u, v) layout [umin vmin umax vmax]: image_size [480 640] is
%   the region (0, 0) to (640, 480), 640 columns wide and 480 rows high.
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
%   is ignored); the module does not use the region of interest, the
%   properties roi = [umin vmin umax vmax], width = umax - umin and
%   height = vmax - vmin hold it.  A missing file or one shorter than 120
%   bytes is an error ("Cannot open file 'NAME'." / "Calibration file 'NAME'
%   is shorter than 120 bytes").
%
%   Making a calibration file, keeping a camera:
%     CataCamera.write_calibration (file, params)
%         params a struct or name-value pairs of xi k1 k2 p1 p2 gamma1 gamma2
%         u0 v0 and image_size [rows cols] (region of interest (0, 0) to
%         (cols, rows)) or roi [umin vmin umax vmax]; k5 = alpha_c = 0
%     cam = CataCamera.from_intrinsics (K, D, xi, image_size)
%     cam = CataCamera.from_intrinsics (K, D, xi, image_size, file)
%         K = [gamma1 0 u0; 0 gamma2 v0; 0 0 1] (no skew), D = [k1 k2 p1 p2],
%         image_size [rows cols]
%     [K, D, xi, image_size] = cam.intrinsics ()   image_size [rows cols]
%     s = cam.parameters ()                    struct of doubles, with roi and
%                                              file: save it in any format
%     cam = CataCamera.from_parameters (s)
%     cam = CataCamera.from_parameters (s, file)
%     [cam, report] = CataCamera.calibrate (points, board, image_size, file, ...)
%         fits the camera to checkerboard corners and writes file (help
%         CataCamera.calibrate)
%     [cam, report] = CataCamera.calibrate_images (images, board, file, ...)
%         finds the board in pictures and calibrates from them (help
%         CataCamera.calibrate_images)
%     h = CataCamera.plot_report (report), h = CataCamera.plot_extrinsics (report)
%         figures of the report (a CalibrationReport): residuals, coverage
%         and the boards' poses
%   With a file, from_intrinsics and from_parameters write it and read the
%   camera from it; without one they write a temporary file, read it and
%   remove it, and cam.file is ''.  Both take 'Quiet', true last, as the
%   constructor does.  A file is written whole or not at all: should the
%   write fail (a full disk, a folder that cannot be written), an existing
%   file keeps its bytes and the error says what failed.  Refused values
%   and files are errors catadioptric:calibrationFile and
%   catadioptric:intrinsics; values that are no camera, a focal length
%   (gamma1, gamma2) of zero or xi <= -1, with which no point projects, are
%   errors catadioptric:parameters, and a negative focal length or a
%   negative xi, which a fit can reach but a user rarely means, draws the
%   warning catadioptric:parameters.  The constructor reads a file as the
%   module does, whatever its values.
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
%   the parameters, file the name the camera was read from ('' for a camera
%   made without a file).
%
%   Matrix forms, beside the per-coordinate ones:
%     [P, residual, steps] = cam.lift_sphere (uv, ...)   N x 2 pixels in, N x 3 out
%     [R, residual, steps] = cam.lift_projective (uv, ...)
%     [uv, J] = cam.space2plane (P)            N x 3 points in, N x 2 pixels
%                                              and J 2 x 3 x N out
%     d = cam.reprojectionDist (P1, P2)        rows of two N x 3 (or 1 x 3)
%   A lifting method takes the matrix form when its second argument is an
%   option name or absent: a 2 x 2 matrix is two pixels, a 2 x 3 one is
%   refused.  Rows are always points: space2plane of a 3 x 3 matrix projects
%   three points.
%
%   Integer classes count by their value (uint8 (200) is pixel 200; the raw
%   module would read -56); complex values are refused.  Every error that
%   leaves the class carries an identifier: catadioptric:arguments (what the
%   method expects, and the module's refusals of arguments, a deleted
%   camera among them), catadioptric:complex, catadioptric:options,
%   catadioptric:calibrationFile (the module's refusal of a file: "Cannot
%   open file 'NAME'."); the module's errors keep their text.  disp (cam)
%   shows the parameters, isvalid (cam) is false once delete (cam) has
%   freed the camera.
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
%   within the tolerance.  The steps run in compiled code (module
%   camera_kernels), on one thread per processor; the results do not depend
%   on the number of threads.  Name-value options, names in any case:
%     'Refine'     true to refine; false (the default) is the module's lift,
%                  value for value
%     'Tolerance'  round-trip error to reach, in pixels (default 1e-9)
%     'MaxSteps'   most Gauss-Newton steps per pixel (default 10)
%   Tolerance and MaxSteps without 'Refine', true are an error.  The refined
%   lift is within the tolerance or NaN, never a wrong finite number: a pixel
%   the module lifts to NaN (xi > 1 beyond the fold), or that does not reach
%   the tolerance within MaxSteps or stops improving (a rejected step, halved,
%   no longer moves its point, or 1200 steps bring its error down by less
%   than a factor of 2^32; at most 80,400 steps whatever MaxSteps), is NaN
%   in X, Y and Z.  For xi > 1 the latter are the pixels just beyond the
%   fold that the six steps still put on the sphere.  Steps never leave the part of the sphere that the lift
%   maps onto (z + xi > 0, and 1 + xi*z > 0 before the fold), so no pixel
%   ends on the other sheet.  The refined ray is the refined sphere point
%   divided by its lambda = Z + xi, so X and Y are the undistorted point and
%   undist2plane (X, Y) is the pixel.  The fourth output is the round-trip
%   error in pixels of each result, the fifth the number of steps each pixel
%   took; asked for without 'Refine', true they are the module's residual
%   (one more projection) and zeros.  Cost: one projection per candidate of
%   each pixel still refining and one Gauss-Newton step per kept one; over
%   that strongly distorted image about 2.6 projections and 1.6 steps per
%   pixel, about as much as the module's lift on fifteen processors and
%   four times it on one.
%
%   Rectified views, in compiled code (module camera_kernels, several
%   threads; a map is made once and applied to every frame of a video):
%     [mu, mv] = cam.rectify_map (mode, Knew, out_size, R, ...)
%                      the source pixel (u, v) of every pixel of a view,
%                      NaN where the view's direction has no image
%     out = cam.remap (img, mu, mv, ...)  img sampled at a map, bilinearly
%     plan = cam.rectify_plan (mode, Knew, out_size, R, ...)
%                      the map prepared once for many frames of one size
%     out = cam.remap (img, plan, ...)    a frame through the plan
%     out = cam.rectify (img, mode, Knew, out_size, R, ...)
%                      the view of img, found and sampled in one pass
%     [out, Knew] = cam.panorama (img, ...)    cylindrical, 360 degrees wide
%     [out, Knew] = cam.perspective (img, ...) a pinhole view
%   mode is 'perspective', 'cylindrical' (around the mirror's axis z),
%   'longlat' or 'stereographic'; Knew a 3 x 3 camera matrix [fx s cx; 0 fy
%   cy; 0 0 1]; out_size [rows cols]; R a rotation (optional, default
%   eye (3)).  Output pixel (i, j), row and column from 0, looks along
%   R \ t, t the mode's direction of Knew \ [j; i; 1] (help camera_kernels).
%   Images are rows x cols x channels of class uint8, uint16, single or
%   double and keep their class; integers round and saturate.  The source
%   pixel (u, v) is the blend of its four neighbours, a neighbour outside
%   the image taking the fill value (OpenCV's constant border): an identity
%   map gives the image back bit for bit.  Through a plan, uint8 images
%   blend in fixed point, within one grey level of that blend; every other
%   class gives its bits.  Name-value options, names in any case:
%     'ImageSize'    rectify_map, rectify_plan: the source image's [rows
%                    cols]; pixels outside it are NaN (default [height
%                    width] of the calibration file; [] looks at no
%                    image's edges; a plan needs a size)
%     'Fill'         remap, rectify, panorama, perspective: the value where
%                    there is no image (default 0)
%     'Threads'      every one: how many threads, 0 or [] for all cores
%                    (the default); results do not depend on it
%     'Width'        panorama: columns for the full azimuth, column j at
%                    360*(j + 0.5)/Width - 180 degrees (default twice img's)
%     'Elevation'    panorama: [lo hi] degrees above the plane z = 0 towards
%                    the mirror's axis, hi on the top row (default [-30 60])
%     'Height'       panorama: rows (default: square pixels at elevation 0)
%     'FieldOfView'  perspective: degrees across the columns (default 90)
%     'Size'         perspective: [rows cols] (default img's)
%     'Rotation'     panorama, perspective: R (default eye (3))
%   The second output of panorama and perspective is the Knew they chose.
%   Bad options raise catadioptric:options, an array of cameras or a deleted
%   one catadioptric:arguments; the module's own messages name it.
%
%   Other tools' camera files (module camera_files; help of each method):
%     cam = CataCamera.read_opencv (file, ...)     OpenCV's omnidir YAML, XML or JSON
%     cam.write_opencv (file)
%     cam = CataCamera.read_kalibr (file, name, ...)   Kalibr's camchain, omni + radtan
%     cam.write_kalibr (file, name)
%   A bad file is an error catadioptric:import, a file that cannot be
%   written catadioptric:export.
%
%   Boards in pictures (module camera_detection, on OpenCV; help of each):
%     board = CataCamera.checkerboard ([cols rows], square)
%     board = CataCamera.charuco ([squares_x squares_y], square, marker, dictionary)
%     [points, found] = CataCamera.detect_board (images, board, ...)
%                      corners in board order, NaN rows unseen; points(found)
%                      and board.points go to calibrate as they are
%
%   Stereo rigs of two cameras, X2 = R * X1 + t (help of each method):
%     [cam1, cam2, R, t, report] = CataCamera.calibrate_stereo (points1, points2,
%         board, image_size1, image_size2, file1, file2, ...)
%                      both cameras and camera 2's pose from views of a
%                      board, in one fit; writes file1 and file2
%     [R1, R2] = CataCamera.stereo_rectify (R, t)
%                      the view rotations of a rectified pair: one Knew and
%                      out_size in cam1.rectify (img1, mode, Knew, out_size,
%                      R1) and cam2.rectify (..., R2) put every scene point
%                      on the same row of both views
%     [P, err] = CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2)
%                      N x 3 points in camera 1's frame from N x 2 pixels of
%                      each camera, err their reprojection errors (N x 2)
%   Cameras are CataCamera or OmniLines; bad arguments are errors
%   catadioptric:arguments.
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
    % The region of interest of the calibration file, [umin vmin umax vmax],
    % and its size: width = umax - umin, height = vmax - vmin.
    roi = [];
    width = [];
    height = [];
  end

  methods
    function obj = CataCamera (varargin)
      % cam = CataCamera (FILENAME), CataCamera (FILENAME, 'Quiet', true):
      % see help CataCamera.
      if (nargin < 1 || mod (nargin, 2) ~= 1)
        expects ('CataCamera', 'the name of a calibration file (see help CataCamera)');
      end
      file = varargin{1};
      if (isstring (file) && isscalar (file))
        file = char (file);   % the module takes character arrays
      end
      quiet = quiet_option ('CataCamera', varargin(2:end));
      % What the module refuses of a file name is about the file; of
      % anything else, about the argument.
      if (ischar (file) && isrow (file))
        refused = 'catadioptric:calibrationFile';
      else
        refused = 'catadioptric:arguments';
      end
      ids = UnifiedSphereCamera.FunctionIDs.dioptre;
      restore = silenced (quiet);
      ptr = module_call (refused, @dioptre, ids.CataCamera_new, file);
      clear restore
      V = dioptre (ids.CataCamera_getV, ptr);
      % An anonymous function, not a handle to the local function lifting:
      % Octave cannot call such a handle from another file.
      obj@UnifiedSphereCamera ('dioptre', @(ptr, xi, id) lifting (ptr, xi, id), ...
                               ptr, num2cell (V([1:5 8:11])), quiet);
      obj.file = file;
      % The module prints the region of interest and hands it out nowhere:
      % it is read here, from the file the module has just read whole.
      % Should the file go in between, the region stays unknown (NaN).
      values = NaN (15, 1);
      fid = fopen (file, 'r', 'ieee-le');
      if (fid >= 0)
        read = fread (fid, 15, 'double', 0, 'ieee-le');
        fclose (fid);
        values(1:numel (read)) = read;
      end
      obj.roi = values(12:15).';
      obj.width = obj.roi(3) - obj.roi(1);
      obj.height = obj.roi(4) - obj.roi(2);
    end

    function varargout = space2plane (obj, x, y, z)
      % [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (x, y, z):
      % 3-D points to pixels, with the Jacobian of the pixel with respect to
      % the point.  Ask for as many outputs as you need.
      % [uv, J] = cam.space2plane (P): the rows of the N x 3 matrix P to the
      % N x 2 pixels uv, J 2 x 3 x N with J(:, :, k) = d(u, v) / d(x, y, z).
      m = obj.module;
      r = cell (1, 8);
      if (nargin == 4)
        % The checks of private/real_arguments, written out on the common path.
        if (~(isreal (x) && isreal (y) && isreal (z)) || isinteger (x) || isinteger (y) || isinteger (z))
          args = real_arguments ('CataCamera.space2plane', {'x', 'y', 'z'}, {x, y, z});
          [x, y, z] = args{:};
        end
        try
          [r{:}] = dioptre (m.id.space2plane, m.ptr, x, y, z);
        catch err
          module_error (err, 'catadioptric:arguments');
        end
        varargout = r(1:max (nargout, 1));
      elseif (nargin == 2 && nargout <= 2)
        [x, y, z] = point_rows ('CataCamera.space2plane', expected, 'P', x);
        [r{:}] = module_call ('catadioptric:arguments', @dioptre, m.id.space2plane, m.ptr, x, y, z);
        columns = [r{3:8}];
        varargout = {[r{1} r{2}], reshape(columns.', 2, 3, numel (x))};
      else
        expects ('CataCamera.space2plane', expected);
      end
    end

    function V = getV (obj, varargin)
      % V = cam.getV (): 1 x 11 parameter vector xi k1 k2 p1 p2 0 0 gamma1 gamma2 u0 v0.
      if (~isempty (varargin))
        expects ('CataCamera.getV', 'no arguments');
      end
      m = obj.module;
      V = module_call ('catadioptric:arguments', @dioptre, m.id.getV, m.ptr);
    end

    function [K, D, xi, image_size] = intrinsics (obj)
      % [K, D, xi, image_size] = cam.intrinsics (): K = [gamma1 0 u0; 0
      % gamma2 v0; 0 0 1], D = [k1 k2 p1 p2], the mirror parameter xi and
      % image_size = [rows cols] = [height width], as from_intrinsics takes it.
      K = [obj.gamma1 0 obj.u0; 0 obj.gamma2 obj.v0; 0 0 1];
      D = [obj.k1 obj.k2 obj.p1 obj.p2];
      xi = obj.xi;
      image_size = [obj.height obj.width];
    end

    function s = parameters (obj)
      % s = cam.parameters (): the nine parameters, roi and file as plain
      % data; CataCamera.from_parameters (s, file) rebuilds the camera.
      s = parameters@UnifiedSphereCamera (obj);
      s.roi = obj.roi;
      s.file = obj.file;
    end
    function write_opencv (obj, varargin)
      % cam.write_opencv (file) writes the camera to an OpenCV file of
      % cv::FileStorage, in the format of the name's extension (.yml, .yaml,
      % .xml or .json): the nodes image_width, image_height, camera_matrix
      % (3 x 3, no skew), distortion_coefficients (1 x 4: k1 k2 p1 p2) and
      % xi of OpenCV's omnidirectional calibration, so that
      % cv::omnidir::projectPoints with them gives the pixels of
      % cam.space2plane.  Both count pixels from 0 at the first pixel's
      % centre.  The numbers read back bit for bit; the file is replaced
      % whole or not at all.  A file that cannot be written is an error
      % catadioptric:export (help camera_files).
      write_camera_file ('CataCamera.write_opencv', 'opencv', obj, varargin);
    end

    function write_kalibr (obj, varargin)
      % cam.write_kalibr (file, name) writes a Kalibr camchain file holding
      % the one camera NAME (default cam0): camera_model omni, intrinsics
      % [xi, gamma1, gamma2, u0, v0], distortion_model radtan,
      % distortion_coeffs [k1, k2, p1, p2], resolution [width, height].
      % Kalibr counts pixels from 0 at the first pixel's centre as well.
      % The numbers read back bit for bit; the file is replaced whole or not
      % at all.  A file that cannot be written is an error
      % catadioptric:export (help camera_files).
      write_camera_file ('CataCamera.write_kalibr', 'kalibr', obj, varargin);
    end
  end

  methods (Static)
    function write_calibration (file, varargin)
      % CataCamera.write_calibration (file, params) writes the 120-byte
      % calibration file: params is a struct, or name-value pairs, of xi, k1,
      % k2, p1, p2, gamma1, gamma2, u0, v0 and either image_size [rows cols]
      % (region of interest (0, 0) to (cols, rows)) or roi [umin vmin umax
      % vmax].  k5 and alpha_c are written as 0.  Missing, unknown or
      % non-finite values and a file that cannot be written are errors
      % catadioptric:calibrationFile; a focal length of zero or xi <= -1
      % (no camera) the error catadioptric:parameters, a negative focal
      % length or a negative xi the warning catadioptric:parameters.  The
      % file is written whole or not at all: a failed write leaves an
      % existing file as it was.
      if (numel (varargin) == 1)
        params = varargin{1};
      else
        params = pairs ('CataCamera.write_calibration', varargin);
      end
      write_calibration_file (file, params, 'CataCamera.write_calibration', true);
    end

    function cam = from_intrinsics (K, D, xi, image_size, varargin)
      % cam = CataCamera.from_intrinsics (K, D, xi, image_size): the camera
      % of K = [gamma1 s u0; 0 gamma2 v0; 0 0 1] with skew s = 0, D = [k1
      % k2 p1 p2] and the mirror parameter xi, with the region of interest
      % (0, 0) to (cols, rows) of image_size = [rows cols].  No file is
      % kept: cam.file is ''.
      % cam = CataCamera.from_intrinsics (K, D, xi, image_size, file) writes
      % the calibration file FILE and reads the camera from it.
      % ..., 'Quiet', true: the camera prints nothing when made or freed.
      % The values are checked as write_calibration checks them.
      method = 'CataCamera.from_intrinsics';
      if (nargin < 4)
        expects (method, 'K, D, xi and image_size, then the file to write and the options');
      end
      [file, quiet] = file_and_options (method, varargin);
      if (~isnumeric (K) || ~isreal (K) || ~isequal (size (K), [3 3]))
        error ('catadioptric:intrinsics', '%s: expects K as a real 3 x 3 matrix [gamma1 0 u0; 0 gamma2 v0; 0 0 1]', method);
      end
      K = double (K);
      if (K(1, 2) ~= 0)
        error ('catadioptric:intrinsics', '%s: the model has no skew; K(1, 2) must be 0, not %g', method, K(1, 2));
      end
      if (~isequal (K([2 3 6 9]), [0 0 0 1]))
        error ('catadioptric:intrinsics', '%s: expects K of the form [gamma1 0 u0; 0 gamma2 v0; 0 0 1]', method);
      end
      if (~isnumeric (D) || numel (D) ~= 4)
        error ('catadioptric:intrinsics', '%s: expects D as the four numbers [k1 k2 p1 p2]', method);
      end
      D = D(:).';
      params = struct ('xi', xi, 'k1', D(1), 'k2', D(2), 'p1', D(3), 'p2', D(4), ...
                       'gamma1', K(1, 1), 'gamma2', K(2, 2), 'u0', K(1, 3), 'v0', K(2, 3), ...
                       'image_size', image_size);
      [cam, kept] = written_camera (method, params, file, quiet);
      if (~kept)
        cam.file = '';
      end
    end

    function cam = from_parameters (s, varargin)
      % cam = CataCamera.from_parameters (s): the camera of the plain data
      % s = cam.parameters () (the nine parameters and roi; its field file
      % is not used).  No file is kept: cam.file is ''.
      % cam = CataCamera.from_parameters (s, file) writes the calibration
      % file FILE and reads the camera from it.
      % ..., 'Quiet', true: the camera prints nothing when made or freed.
      % The values are checked as write_calibration checks them.
      method = 'CataCamera.from_parameters';
      if (nargin < 1 || ~isstruct (s) || ~isscalar (s))
        expects (method, 'the struct of cam.parameters (), then the file to write and the options');
      end
      [file, quiet] = file_and_options (method, varargin);
      if (isfield (s, 'file'))
        s = rmfield (s, 'file');
      end
      [cam, kept] = written_camera (method, s, file, quiet);
      if (~kept)
        cam.file = '';
      end
    end

    function cam = loadobj (s)
      % MATLAB's load: the camera of the saved parameters (saveobj), with no
      % file, as the saved one may have gone or changed.  Not run by the
      % test suite, which has no MATLAB.
      cam = CataCamera.from_parameters (s);
    end

    function [cam, report] = calibrate (varargin)
      % [cam, report] = CataCamera.calibrate (points, board, image_size, file, ...)
      % fits the nine parameters and one pose per view to checkerboard
      % corners, writes the calibration file FILE (region of interest the
      % whole image, [0 0 cols rows]) and returns the camera read from it.
      %   points      cell array, one N x 2 matrix of 0-based pixels (u, v)
      %               per view, rows in the order of board; a row of NaN:
      %               not seen.  Every corner seen must lie on the image, u
      %               in [-0.5, cols - 0.5] and v in [-0.5, rows - 0.5]
      %               (error catadioptric:calibrate:outsideImage, which says
      %               so when image_size given as [cols rows] would fit)
      %   board       N x 3 (or N x 2, z = 0) corner coordinates, any unit
      %               and any origin (the board is centred before use)
      %   image_size  [rows cols], as size (image) gives them
      % Options (name-value):
      %   'Fix'      cell of parameter names held at their start value
      %              (none); a fixed xi, gamma1 or gamma2 needs 'Initial'
      %   'Initial'  struct of start values (none: k1, k2, p1, p2 start at
      %              0, u0 and v0 at the image centre ((cols-1)/2,
      %              (rows-1)/2), where a fixed u0 or v0 stays; xi and the
      %              focal lengths from several starts).  Values of fixed
      %              parameters hold in every start; those of free ones make
      %              one more start, and a warning
      %              catadioptric:calibrate:initial names them when that
      %              start places no view or fits worse than the best.  xi
      %              must be above -1 and gamma1, gamma2 above 0
      %   'Robust'   true (default): wrong corners are found, from the
      %              starts on, and left out of the final plain least-squares
      %              fit; the robust rounds run only when corners lie beyond
      %              5 robust standard deviations
      %   'Verbose'  false (default): true prints the stages, the solver's
      %              own log and the estimate
      %   'Quiet'    false (default): true makes the camera quiet (see
      %              CataCamera (FILENAME, 'Quiet', true))
      % report (a CalibrationReport: its properties read as a struct's
      % fields, struct (report) gives the struct, showing it prints a
      % summary; help CalibrationReport): points, board and image_size as
      % fitted, parameters, sigma (standard deviations from the plain
      % least-squares covariance at the estimate), covariance, correlation,
      % R (3 x 3 x V) and t (3 x V) with X_camera = R*X_board + t, rms and
      % view_rms (pixels, inliers), rms_all (every corner seen), residuals
      % (observed minus projected), inliers (cell of N x 1 logical),
      % iterations, converged and termination (why the solver stopped),
      % alternative ([] or, when the two best starts end in minima apart by
      % more than a sigma, the other one: parameters, sse, rms, sse_best,
      % variance).  Views with fewer than four corners seen are skipped with
      % a warning.  Warnings say when the answer is weaker than it looks:
      %   catadioptric:calibrate:oneView         one view only
      %   catadioptric:calibrate:duplicateViews  a view given more than once
      %   catadioptric:calibrate:principalPoint  u0, v0 off the image
      %   catadioptric:calibrate:weak            a parameter's sigma above
      %       its magnitude and worth more than half a pixel (times the
      %       focal length for xi and the distortion terms)
      %   catadioptric:calibrate:ambiguous       the other minimum's sum of
      %       squares within 3.84 s^2 of the best (chi-square, one degree
      %       of freedom, 95 %): the data cannot tell them apart
      % Errors carry identifiers catadioptric:calibrate:...; then no file
      % is written.  Random corners are refused early ('the corners do not
      % fit the camera model').
      [cam, report] = calibrate_camera (varargin{:});
    end

    function [cam, report] = calibrate_images (varargin)
      % [cam, report] = CataCamera.calibrate_images (images, board, file, ...)
      % calibrates the camera from pictures of a board: detect_board finds
      % it in every image (images and board as detect_board takes them: one
      % image, a cell of images or file names, a folder or a pattern), a
      % first calibration places the camera, detect_board looks again
      % through that camera ('Camera') in the views where a checkerboard
      % was not found, and the final calibration of every view found writes
      % FILE and gives the camera, as calibrate does.  The options are
      % calibrate's (Fix, Initial, Robust, Verbose, Quiet) and detect_board's
      % Threads; Verbose serves both.  report is calibrate's (a
      % CalibrationReport, help CalibrationReport) with also
      %   images      V x 1 cell of the file names, or V x 1 indices 1:V
      %               where images are given in memory
      %   points      V x 1 cell of N x 2 pixels: the corners fitted (NaN
      %               rows unseen; a view without a board all NaN)
      %   found       V x 1 logical: a board found, in either detection
      %   recovered   V x 1 cell of N x 1 logical: the corners that only
      %               the detection through the camera found (for a
      %               checkerboard the whole view);
      %               find (cellfun (@any, report.recovered)) the views
      %   image_size  [rows cols] of the images
      % Images without a board are skipped with the warning
      % catadioptric:calibrate:viewSkipped that names them.  Errors, and
      % no file written: catadioptric:calibrate:noBoard (no board in any
      % image), catadioptric:calibrate:imageSize (images of different
      % sizes), detect_board's catadioptric:detect:... (a missing file,
      % named; a folder without images; complex or empty images; a bad
      % board) and calibrate's catadioptric:calibrate:...  A file that
      % cannot be read is a view without a board, with the warning
      % catadioptric:detect:unreadable.
      [cam, report] = calibrate_images (varargin{:});
    end

    function h = plot_report (report)
      % h = CataCamera.plot_report (report): a figure of a calibration's
      % report (of calibrate or calibrate_images), made invisible, for
      % print (h, '-dpng', file) or set (h, 'visible', 'on'): each view's
      % RMS as a bar (outliers left out, views not used as gaps), every
      % corner's residual as an arrow over the image (scaled, outliers in
      % red), and the image's regions by the corners seen in them (a region
      % without corners stays dark).  Works without a display.  Errors
      % catadioptric:arguments for anything but a report.
      h = plot_calibration_report (report);
    end

    function h = plot_extrinsics (report)
      % h = CataCamera.plot_extrinsics (report): a 3-D figure, made
      % invisible, of every board where the calibration placed it around
      % the camera (X_camera = R*X_board + t of the report), each labelled
      % with its view's number, and the camera's axes at the origin (z the
      % optical axis).  Works without a display.  Errors
      % catadioptric:arguments for anything but a report.
      h = plot_calibration_poses (report);
    end

    function [cam1, cam2, R, t, report] = calibrate_stereo (varargin)
      % [cam1, cam2, R, t, report] = CataCamera.calibrate_stereo (points1,
      %     points2, board, image_size1, image_size2, file1, file2, ...)
      % calibrates a rig of two cameras from views of a board in one
      % least-squares fit: both cameras' nine parameters, camera 2's pose in
      % camera 1's frame, X2 = R * X1 + t (t in the board's unit, OpenCV's
      % convention for stereoCalibrate), and one board pose per view in
      % camera 1's frame.  Each camera starts from its own calibrate over
      % the views it sees, R and t from the views both see (the relative
      % rotation nearest the others', the median translation).  Writes
      % file1 and file2 (as calibrate writes its file) and returns the
      % cameras read from them.
      %   points1, points2  cell arrays of V views each, as calibrate takes
      %               them; view k of both is one pose of the board.  A view
      %               one camera does not see (all NaN, or fewer than four
      %               corners: a warning catadioptric:calibrate:viewSkipped)
      %               counts for the other camera's parameters; one view at
      %               least is seen by both
      %   board       N x 3 (or N x 2) corner coordinates, any unit
      %   image_size1, image_size2  [rows cols] of each camera's images
      % Options (name-value): 'Fix1', 'Initial1', 'Fix2', 'Initial2' as
      % calibrate's 'Fix' and 'Initial' for camera 1 and camera 2;
      % 'Robust' (true: corners beyond 5 robust standard deviations of their
      % camera's residuals are left out, found by Cauchy reweighting, only
      % when there are any), 'Verbose' and 'Quiet' as calibrate's.
      % report: parameters1, parameters2, sigma1, sigma2 (structs as
      % calibrate's), covariance1, covariance2, sigma_rotation (3 x 1, the
      % standard deviations of R's rotation vector, radians), sigma_t (3 x
      % 1), pose_covariance (6 x 6, rotation vector then t), rms (inliers of
      % both cameras) and rms_all (every corner seen), view_rms (V x 2, NaN
      % where a camera does not see the view), residuals and inliers (V x 2
      % cells), board_R (3 x 3 x V) and board_t (3 x V) in camera 1's frame
      % (NaN for a view neither camera sees), iterations, converged and
      % termination.  Sigma come from the plain least-squares covariance at
      % the optimum with every pose counted.  The same input gives the same
      % bits.  Warnings as calibrate's (oneView, duplicateViews,
      % principalPoint, weak), led by the camera's name; errors
      % catadioptric:calibrate:..., among them viewCount (points1 and
      % points2 of different lengths), noViews (a camera without a view of
      % four corners) and noCommonView; then no file is written.
      [cam1, cam2, R, t, report] = calibrate_stereo_rig (varargin{:});
    end

    function [R1, R2] = stereo_rectify (varargin)
      % [R1, R2] = CataCamera.stereo_rectify (R, t): the rotations of the
      % rectified views of a rig of two cameras, X2 = R * X1 + t (camera 2's
      % pose in camera 1's frame, as OpenCV's omnidir
      % stereo functions give it), for rectify_map, rectify and remap:
      %   cam1.rectify (img1, 'longlat', Knew, out_size, R1)
      %   cam2.rectify (img2, 'longlat', Knew, out_size, R2)
      % with one Knew and out_size for both put every scene point on the
      % same row of the two views ('perspective' as well, for points in
      % front of the rectified frames).  Both views look in one frame,
      % R2 * R = R1, whose x axis is the baseline towards camera 2's centre
      % -R' * t; its y axis is horizontal in camera 1's frame (camera 1's y
      % axis for a baseline along its z axis) and its z axis completes it.
      % These are the R1, R2 of OpenCV's cv::omnidir::stereoRectify (4.5.2
      % and later) on the same R, t, which has none for a baseline along z.
      % For a longlat pair Knew = [cols/pi 0 0; 0 rows/pi 0; 0 0 1] gives
      % the angle from the baseline across the columns, 0 to 180 degrees,
      % and the epipolar plane's angle down the rows.  R must be a rotation
      % (R'*R within 1e-6 of eye (3), det (R) > 0) and t three finite
      % numbers, not all zero; errors catadioptric:arguments.
      [R1, R2] = stereo_rectification (varargin{:});
    end

    function [P, err] = triangulate (varargin)
      % [P, err] = CataCamera.triangulate (cam1, cam2, R, t, uv1, uv2): the
      % N x 3 points P, in camera 1's frame, seen at the N x 2 pixels uv1 by
      % camera cam1 and uv2 by cam2 (row k of both one point), of a rig with
      % X2 = R * X1 + t; err (N x 2) is each point's reprojection error in
      % pixels in cam1 and cam2.  Each pixel is lifted exactly (lift_sphere
      % with 'Refine', true) and the midpoint of the rays' closest points
      % refined by Gauss-Newton steps to the point of least squared
      % reprojection error in both images.  Rows are NaN in P and err where
      % the rays are parallel (less than 1e-9 rad apart), where they meet
      % behind either camera, or where a pixel has no lift or the point no
      % pixel.  Cameras are CataCamera or OmniLines, one each, in any mix
      % (an OmniLines' frame is its mirrored sphere's).  Bad arguments are
      % errors catadioptric:arguments (catadioptric:complex for complex
      % pixels); R as for stereo_rectify, t may be zero (then every row is NaN).
      [P, err] = triangulate_points (varargin{:});
    end

    function cam = read_opencv (varargin)
      % cam = CataCamera.read_opencv (file) reads the camera of an OpenCV
      % file (YAML, XML or JSON of cv::FileStorage) as OpenCV's
      % omnidirectional calibration writes it: camera_matrix [gamma1 s u0;
      % 0 gamma2 v0; 0 0 1] with s = 0, distortion_coefficients [k1 k2 p1
      % p2], xi, and image_width and image_height.  Without the image size
      % the image is taken as the one centred on the principal point, with
      % a warning catadioptric:import:imageSize.  OpenCV counts pixels from
      % 0 at the first pixel's centre as this toolbox does: the numbers are
      % taken as they are.
      % cam = CataCamera.read_opencv (file, calibration_file) also writes
      % the toolbox's calibration file CALIBRATION_FILE; without it the
      % camera keeps no file (cam.file is '').
      % ..., 'Quiet', true: the camera prints nothing when made or freed.
      % A missing or malformed file, or a missing or wrong node, is an error
      % catadioptric:import naming the file and the node; a skew other than
      % 0 is refused as from_intrinsics refuses it.  No camera is made then.
      cam = read_camera_file ('CataCamera.read_opencv', 'opencv', varargin);
    end

    function cam = read_kalibr (varargin)
      % cam = CataCamera.read_kalibr (file, name) reads camera NAME (default
      % cam0; [] for the default) of a Kalibr camchain file: camera_model
      % omni, intrinsics [xi, fu, fv, pu, pv], distortion_model radtan,
      % distortion_coeffs [k1, k2, r1, r2], resolution [width, height].
      % Kalibr's omni model is this toolbox's (gamma1 = fu, gamma2 = fv,
      % u0 = pu, v0 = pv, p1 = r1, p2 = r2) and counts pixels from 0 at the
      % first pixel's centre as well.  Other camera or distortion models are
      % refused with their name.
      % cam = CataCamera.read_kalibr (file, name, calibration_file) also
      % writes the toolbox's calibration file CALIBRATION_FILE; without it
      % the camera keeps no file (cam.file is '').
      % ..., 'Quiet', true: the camera prints nothing when made or freed.
      % A missing or malformed file, or a missing or wrong node, is an error
      % catadioptric:import naming the file and the node.  No camera is made
      % then.
      cam = read_camera_file ('CataCamera.read_kalibr', 'kalibr', varargin);
    end

    function board = checkerboard (sizes, square)
      % board = CataCamera.checkerboard ([cols rows], square): a checkerboard
      % of cols x rows inner corners (at least 3 each) and squares of side
      % square (any unit), for detect_board.  board.kind is 'checkerboard',
      % board.size [cols rows], board.square, board.points (N x 3, z = 0):
      % corner k (0-based) at (mod (k, cols), floor (k / cols)) * square, in
      % the order detect_board returns them.  The square between corners 0,
      % 1, cols and cols + 1 is the dark one.  Errors catadioptric:detect:board.
      board = board_checkerboard (sizes, square);
    end

    function board = charuco (squares, square, marker, dictionary)
      % board = CataCamera.charuco ([squares_x squares_y], square, marker,
      % dictionary): a ChArUco board as OpenCV's aruco module defines it,
      % squares of side square, markers of side marker from the dictionary
      % of OpenCV's name (e.g. 'DICT_4X4_50', 'DICT_6X6_250',
      % 'DICT_APRILTAG_36h11').  board.points (N x 3, z = 0) holds its
      % (squares_x - 1) * (squares_y - 1) corners in OpenCV's corner-id
      % order; board.kind is 'charuco'.  Its corners carry their identity,
      % so views of part of it count.  Print it from camera_detection's
      % charuco_image.  Errors catadioptric:detect:board (an unknown
      % dictionary, one with too few markers for the board).
      board = board_charuco (squares, square, marker, dictionary);
    end

    function [points, found] = detect_board (images, board, varargin)
      % [points, found] = CataCamera.detect_board (images, board, ...) finds
      % the board (CataCamera.checkerboard or CataCamera.charuco) in each
      % image: images is one image, a cell of images or file names, a folder
      % (its image files by name) or a wildcard pattern ('shots/*.jpg'),
      % read with imread; any class (uint8, uint16, single, double, logical;
      % grey or RGB) and range.  points is a V x 1 cell of N x 2 pixel
      % matrices in the board's order (pixels counted from 0 at the first
      % pixel's centre), a row of NaN where a corner is not seen; found is
      % V x 1 logical.  A checkerboard is found whole or not at all (a NaN
      % view); a ChArUco view gives the corners it sees (found: at least
      % four).  Corners are sub-pixel (OpenCV's detectors, then
      % cv::cornerSubPix).  A checkerboard's labelling follows the board,
      % seen from its printed side: its dark first square at corner 0, its
      % axes turning as u to v; a board that is the same turned (cols + rows
      % even) has corner 0 at the candidate with the smallest u + v.
      % Options: 'Threads' (default 0, all cores; results are the same for
      % any count), 'Verbose' (a line per image: name, corners found, time),
      % 'Camera' (a CataCamera of the pictures, known roughly or from a
      % calibration: a checkerboard that OpenCV's detectors miss in the
      % image, often one bent near the rim, is looked for in perspective
      % views made through it and its corners refined in the image).
      % A file that does not exist, a folder without images, complex or
      % empty images are errors catadioptric:detect:...; a file that cannot
      % be read is a NaN view with warning catadioptric:detect:unreadable.
      [points, found] = detect_board_views (images, board, varargin{:});
    end
  end

  methods (Hidden)
    % What disp shows besides the parameters: public as the base class calls
    % them, hidden as nothing a user needs.
    function text = heading (obj)
      text = 'CataCamera';
    end

    function lines = details (obj)
      if (isempty (obj.file))
        file = 'file none: made from its parameters';
      else
        file = ['file ' obj.file];
      end
      lines = {sprintf('image %g rows x %g cols, region of interest (%g, %g) to (%g, %g)', ...
                       obj.height, obj.width, obj.roi), ...
               file};
    end
  end
end

% What CataCamera.space2plane expects.
function text = expected ()
  text = 'x, y, z (arrays of one size) or one N x 3 matrix';
end

% The arguments of from_intrinsics and from_parameters after their fixed
% ones: an optional file name first (an odd count), then the options.
function [file, quiet] = file_and_options (method, args)
  file = '';
  if (mod (numel (args), 2) == 1)
    file = args{1};
    if (isstring (file) && isscalar (file))
      file = char (file);
    end
    if (~ischar (file) || ~isrow (file))
      error ('catadioptric:calibrationFile', '%s: expects the name of the file to write', method);
    end
    args = args(2:end);
  end
  quiet = quiet_option (method, args);
end

% The camera of the calibration PARAMS written to FILE by METHOD, or, for no
% FILE (''), to a temporary file that is removed once the camera is made;
% KEPT tells which.
function [cam, kept] = written_camera (method, params, file, quiet)
  kept = ~isempty (file);
  if (~kept)
    file = [tempname() '.dat'];
  end
  write_calibration_file (file, params, method, true);
  if (~kept)
    removed = onCleanup (@() delete (file));
  end
  cam = CataCamera (file, 'Quiet', quiet);
end

% The struct of the name-value pairs ARGS of METHOD.
function params = pairs (method, args)
  if (mod (numel (args), 2) ~= 0 || ~all (cellfun (@(a) ischar (a) && isrow (a), args(1:2:end))))
    error ('catadioptric:calibrationFile', ...
           '%s: expects the file name, then a struct or name-value pairs', method);
  end
  params = struct ();
  for k = 1:2:numel (args)
    params.(args{k}) = args{k+1};
  end
end

% The camera of the module handle ptr for the lifting methods
% (private/lift_pixels), id the module's function IDs by operation.  The
% module's ray is the sphere point divided by lambda = z + xi > 0.
function camera = lifting (ptr, xi, id)
  camera.sphere = @(u, v) dioptre (id.lift_sphere, ptr, u, v);
  camera.ray = @(u, v) dioptre (id.lift_projective, ptr, u, v);
  camera.pixels = @(x, y, z) pixels (ptr, x, y, z, id);
  camera.lambda = @(z) z + xi;
end

% The pixels of points, from the module's space2plane as the class's
% space2plane calls it (with the Jacobian).
function [pu, pv] = pixels (ptr, x, y, z, id)
  J = cell (1, 6);
  [pu, pv, J{:}] = dioptre (id.space2plane, ptr, x, y, z);
end
