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
%   is ignored); the module does not use the region of interest, the
%   properties roi = [umin vmin umax vmax], width = umax - umin and
%   height = vmax - vmin hold it.  A missing file or one shorter than 120
%   bytes is an error ("Cannot open file 'NAME'." / "Calibration file 'NAME'
%   is shorter than 120 bytes").
%
%   Making a calibration file, keeping a camera:
%     CataCamera.write_calibration (file, params)
%         params a struct or name-value pairs of xi k1 k2 p1 p2 gamma1 gamma2
%         u0 v0 and image_size [width height] (region of interest (0, 0) to
%         (width, height)) or roi [umin vmin umax vmax]; k5 = alpha_c = 0
%     cam = CataCamera.from_intrinsics (K, D, xi, image_size, file)
%         K = [gamma1 0 u0; 0 gamma2 v0; 0 0 1] (no skew), D = [k1 k2 p1 p2]
%     [K, D, xi, image_size] = cam.intrinsics ()
%     s = cam.parameters ()                    struct of doubles, with roi and
%                                              file: save it in any format
%     cam = CataCamera.from_parameters (s, file)   writes file, reads it back
%     [cam, report] = CataCamera.calibrate (points, board, image_size, file, ...)
%         fits the camera to checkerboard corners and writes file (help
%         CataCamera.calibrate)
%   Refused values and files are errors catadioptric:calibrationFile and
%   catadioptric:intrinsics.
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
%   module would read -56); complex values are refused.  The classes' own
%   errors carry identifiers: catadioptric:arguments (what the method
%   expects), catadioptric:complex, catadioptric:options; the module's
%   errors keep their text.  disp (cam) shows the parameters, isvalid (cam)
%   is false once delete (cam) has freed the camera.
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
%   the tolerance within MaxSteps, is NaN in X, Y and Z.  For xi > 1 the
%   latter are the pixels just beyond the fold that the six steps still put
%   on the sphere.  Steps never leave the part of the sphere that the lift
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
%     out = cam.rectify (img, mode, Knew, out_size, R, ...)
%                      the view of img: remap of the map made for img's size
%     [out, Knew] = cam.panorama (img, ...)    cylindrical, 360 degrees wide
%     [out, Knew] = cam.perspective (img, ...) a pinhole view
%   mode is 'perspective', 'cylindrical' (around the mirror's axis z),
%   'longlat' or 'stereographic'; Knew a 3 x 3 camera matrix [fx s cx; 0 fy
%   cy; 0 0 1]; out_size [rows cols]; R a rotation (optional, default
%   eye (3)).  Output pixel (i, j), row and column from 0, looks along
%   R \ t, t the mode's direction of Knew \ [j; i; 1] (help camera_kernels).
%   Images are rows x cols x channels of class uint8, uint16, single or
%   double and keep their class; integers round and saturate.  The source
%   pixel (u, v) is the blend of its four neighbours when all four are in
%   the image, else the fill value.  Name-value options, names in any case:
%     'ImageSize'    rectify_map: the source image's [rows cols]; pixels
%                    outside it are NaN (default [height width] of the
%                    calibration file; [] looks at no image's edges)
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
      % cam = CataCamera (FILENAME): see help CataCamera.
      if (nargin ~= 1)
        expects ('CataCamera', 'the name of a calibration file (see help CataCamera)');
      end
      file = varargin{1};
      if (isstring (file))
        file = char (file);   % the module takes character arrays
      end
      ids = UnifiedSphereCamera.FunctionIDs.dioptre;
      ptr = dioptre (ids.CataCamera_new, file);
      V = dioptre (ids.CataCamera_getV, ptr);
      % An anonymous function, not a handle to the local function lifting:
      % Octave cannot call such a handle from another file.
      obj@UnifiedSphereCamera ('dioptre', @(ptr, xi, id) lifting (ptr, xi, id), ...
                               ptr, num2cell (V([1:5 8:11])));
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
        [r{:}] = dioptre (m.id.space2plane, m.ptr, x, y, z);
        varargout = r(1:max (nargout, 1));
      elseif (nargin == 2 && nargout <= 2)
        [x, y, z] = point_rows ('CataCamera.space2plane', expected, 'P', x);
        [r{:}] = dioptre (m.id.space2plane, m.ptr, x, y, z);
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
      V = dioptre (m.id.getV, m.ptr);
    end

    function [K, D, xi, image_size] = intrinsics (obj)
      % [K, D, xi, image_size] = cam.intrinsics (): K = [gamma1 0 u0; 0
      % gamma2 v0; 0 0 1], D = [k1 k2 p1 p2], the mirror parameter xi and
      % image_size = [width height], the layout from_intrinsics takes.
      K = [obj.gamma1 0 obj.u0; 0 obj.gamma2 obj.v0; 0 0 1];
      D = [obj.k1 obj.k2 obj.p1 obj.p2];
      xi = obj.xi;
      image_size = [obj.width obj.height];
    end

    function s = parameters (obj)
      % s = cam.parameters (): the nine parameters, roi and file as plain
      % data; CataCamera.from_parameters (s, file) rebuilds the camera.
      s = parameters@UnifiedSphereCamera (obj);
      s.roi = obj.roi;
      s.file = obj.file;
    end
  end

  methods (Static)
    function write_calibration (file, varargin)
      % CataCamera.write_calibration (file, params) writes the 120-byte
      % calibration file: params is a struct, or name-value pairs, of xi, k1,
      % k2, p1, p2, gamma1, gamma2, u0, v0 and either image_size [width
      % height] (region of interest (0, 0) to (width, height)) or roi [umin
      % vmin umax vmax].  k5 and alpha_c are written as 0.  Missing, unknown
      % or non-finite values and a file that cannot be written are errors
      % catadioptric:calibrationFile.
      if (numel (varargin) == 1)
        params = varargin{1};
      else
        params = pairs ('CataCamera.write_calibration', varargin);
      end
      write_calibration_file (file, params);
    end

    function cam = from_intrinsics (K, D, xi, image_size, file)
      % cam = CataCamera.from_intrinsics (K, D, xi, image_size, file): the
      % camera of K = [gamma1 s u0; 0 gamma2 v0; 0 0 1] with skew s = 0,
      % D = [k1 k2 p1 p2] and the mirror parameter xi, written to the
      % calibration file FILE with the region of interest (0, 0) to
      % image_size = [width height], and read back.
      method = 'CataCamera.from_intrinsics';
      if (nargin ~= 5)
        expects (method, 'K, D, xi, image_size and the file to write');
      end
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
      write_calibration_file (file, params, method);
      cam = CataCamera (file);
    end

    function cam = from_parameters (s, file)
      % cam = CataCamera.from_parameters (s, file): the camera of the plain
      % data s = cam.parameters () (the nine parameters and roi; its field
      % file is not used), written to the calibration file FILE and read back.
      method = 'CataCamera.from_parameters';
      if (nargin ~= 2 || ~isstruct (s) || ~isscalar (s))
        expects (method, 'the struct of cam.parameters () and the file to write');
      end
      if (isfield (s, 'file'))
        s = rmfield (s, 'file');
      end
      write_calibration_file (file, s, method);
      cam = CataCamera (file);
    end

    function cam = loadobj (s)
      % MATLAB's load: the camera of the saved parameters (saveobj), written
      % to a new temporary calibration file, as the saved one may have gone
      % or changed.  Not run by the test suite, which has no MATLAB.
      cam = CataCamera.from_parameters (s, [tempname() '.dat']);
    end

    function [cam, report] = calibrate (varargin)
      % [cam, report] = CataCamera.calibrate (points, board, image_size, file, ...)
      % fits the nine parameters and one pose per view to checkerboard
      % corners, writes the calibration file FILE (region of interest the
      % whole image) and returns the camera read from it.
      %   points      cell array, one N x 2 matrix of 0-based pixels per view,
      %               rows in the order of board; a row of NaN: not seen
      %   board       N x 3 (or N x 2, z = 0) corner coordinates, any unit
      %   image_size  [width height]
      % Options: 'Fix' (cell of parameter names held at their start value),
      % 'Initial' (struct of start values; without it k1, k2, p1, p2 start
      % at 0), 'Robust' (default true: wrong corners are found with a robust
      % loss and left out of the final plain least-squares fit), 'Verbose'.
      % report: parameters, sigma (standard deviations from the plain
      % least-squares covariance at the estimate), covariance, correlation,
      % R (3 x 3 x V) and t (3 x V) with X_camera = R*X_board + t, rms and
      % view_rms (pixels, inliers), residuals (observed minus projected),
      % inliers (cell of N x 1 logical), iterations.  Views with fewer than
      % four corners seen are skipped with a warning.  Errors carry
      % identifiers catadioptric:calibrate:...; then no file is written.
      [cam, report] = calibrate_camera (varargin{:});
    end

    function [R1, R2] = stereo_rectify (varargin)
      % [R1, R2] = CataCamera.stereo_rectify (R, t): the rotations of the
      % rectified views of a rig of two cameras, X2 = R * X1 + t (camera 2's
      % pose in camera 1's frame, as calibrate_stereo and OpenCV's omnidir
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
      lines = {sprintf('image %g x %g, region of interest (%g, %g) to (%g, %g)', ...
                       obj.width, obj.height, obj.roi), ...
               ['file ' obj.file]};
    end
  end
end

% What CataCamera.space2plane expects.
function text = expected ()
  text = 'x, y, z (arrays of one size) or one N x 3 matrix';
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
