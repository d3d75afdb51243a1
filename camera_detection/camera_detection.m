function varargout = camera_detection (varargin)
% camera_detection  Calibration boards found in images, in compiled code on OpenCV.
%
%   [OUT1, OUT2, ...] = camera_detection (ID, ARG1, ARG2, ...) calls the
%   module function ID.  Most code wants CataCamera.detect_board,
%   CataCamera.checkerboard and CataCamera.charuco instead, which read the
%   images and hand the module one stack per image size.  Detection runs on
%   several threads, one image per thread (threads: how many, 0 for all
%   cores); the results are the same for every count.
%
%   ID  function       arguments after the ID                     outputs
%    0  checkerboard   images, cols, rows, threads                points, found, seconds
%    1  charuco        images, squares_x, squares_y, square,      points, found, seconds
%                      marker, dictionary, threads
%    2  charuco_board  squares_x, squares_y, square, marker,      corners
%                      dictionary
%    3  charuco_image  squares_x, squares_y, square, marker,      img
%                      dictionary, pixels_per_square
%    4  checkerboard_camera  images, cols, rows, params, threads  points, found, seconds
%
%   images: a stack rows x cols x channels x views (at least 32 x 32),
%   1 (grey) or 3 (RGB) channels, of class uint8, uint16, single or double; each view is made
%   grey (luminance weights 0.299, 0.587, 0.114) and stretched to its own
%   range, so any range of values works.  points: N x 2 x views, the
%   corners in pixels counted from 0 at the first pixel's centre, a row of
%   NaN where a corner is not seen; found: 1 x views, 1 where the board is
%   seen (a checkerboard whole, a ChArUco board with at least four corners);
%   seconds: 1 x views, each view's detection time.
%
%   checkerboard: cols x rows inner corners (at least 3 each), corner k of
%   the board at column mod (k, cols), row floor (k / cols).  OpenCV's
%   findChessboardCornersSB is tried first, findChessboardCorners second;
%   the corners are refined by cv::cornerSubPix, each with a window of four
%   tenths of its distance to its nearest neighbour.  The labelling follows
%   the board, not the detector: the square between corners 0, 1, cols and
%   cols + 1 is dark, and the board's axes (corner 0 to 1, corner 0 to cols)
%   turn as u to v do, as a board seen from its printed side with its z axis
%   pointing away from the camera is seen.  A board that is the same turned
%   by 180 degrees (cols + rows even) or by 90 degrees (square, even) is
%   labelled so that corner 0 is the candidate with the smallest u + v (then
%   v).  A grid that does not look like a view of the board (squares turning
%   both ways, a row stepping unevenly) gives a NaN view.
%
%   checkerboard_camera: checkerboard, and where it finds no board, through
%   the camera of params (1 x 9: xi k1 k2 p1 p2 gamma1 gamma2 u0 v0, the
%   direct sphere of CataCamera): the image is resampled into perspective
%   views 90 degrees wide, one along the axis and rings of eight 45, 80 and
%   105 degrees off it, each at about the image's own resolution there,
%   where a board bent near the rim is nearly straight.  The grid found in
%   the first view (in that order) that has one is mapped back through the
%   camera, refined by cv::cornerSubPix in the image itself and labelled
%   there as checkerboard labels it.
%
%   charuco: OpenCV's ChArUco board of squares_x x squares_y squares of side
%   square with markers of side marker from the named dictionary (OpenCV's
%   names: DICT_4X4_50 ... DICT_7X7_1000, DICT_ARUCO_ORIGINAL,
%   DICT_APRILTAG_16h5 ... DICT_APRILTAG_36h11).  Markers are found by
%   cv::aruco::detectMarkers, the corners between them by
%   interpolateCornersCharuco, then refined by cv::cornerSubPix from there
%   (OpenCV 4.6 leaves its own half a pixel off).  Corners not seen are NaN.
%   charuco_board: the board's (squares_x - 1) * (squares_y - 1) corners,
%   N x 3, in OpenCV's corner-id order.  charuco_image: the board drawn by
%   OpenCV, uint8, pixels_per_square (8 to 1000) pixels to a square.
%
%   Errors carry the binding layer's messages (wrong argument counts,
%   classes and shapes) or name the value that is wrong: an unknown
%   dictionary, one with fewer markers than the board needs.
  error ('camera_detection: the module is not built (build/octave)');
end

%!shared ids
%! ids = UnifiedSphereCamera.FunctionIDs.camera_detection;

%!test
%! ## A flat, sharp checkerboard: every corner within 0.05 px of its place.
%! s = 20; [u, v] = meshgrid (0:199, 0:159);
%! i = floor ((u - 29.5) / s); j = floor ((v - 19.5) / s);
%! dark = i >= 0 & i <= 4 & j >= 0 & j <= 3 & mod (i + j, 2) == 0;
%! [p, found, ~] = camera_detection (ids.checkerboard, uint8 (255 * ~dark), 4, 3, 1);
%! [i, j] = ndgrid (0:3, 0:2);
%! assert (found, 1);
%! assert (p, [29.5 + s * (i(:) + 1), 19.5 + s * (j(:) + 1)], 0.05);

%!test
%! ## A ChArUco board drawn by OpenCV, found whole where it is drawn.
%! img = camera_detection (ids.charuco_image, 5, 4, 1, 0.7, 'DICT_4X4_50', 30);
%! img = [255 * ones(20, 190, 'uint8'); [255 * ones(120, 20, 'uint8'), img, 255 * ones(120, 20, 'uint8')]; 255 * ones(20, 190, 'uint8')];
%! corners = camera_detection (ids.charuco_board, 5, 4, 1, 0.7, 'DICT_4X4_50');
%! [p, found, ~] = camera_detection (ids.charuco, img, 5, 4, 1, 0.7, 'DICT_4X4_50', 0);
%! assert (found, 1);
%! assert (size (p), [12 2]);
%! assert (all (isfinite (p(:))));

%!error <unknown dictionary 'DICT_9X9_1'>
%! camera_detection (UnifiedSphereCamera.FunctionIDs.camera_detection.charuco_board, 5, 4, 1, 0.7, 'DICT_9X9_1');
%!error <images must have at least 32 rows and 32 columns>
%! [p, f, s] = camera_detection (UnifiedSphereCamera.FunctionIDs.camera_detection.checkerboard, uint8 (ones (31, 40)), 4, 3, 1);
%!error <has 50 markers, the board needs 60>
%! camera_detection (UnifiedSphereCamera.FunctionIDs.camera_detection.charuco_board, 12, 10, 1, 0.7, 'DICT_4X4_50');
