function varargout = camera_files (varargin)
% camera_files  The camera files module: cameras in and out of OpenCV's and Kalibr's files.
%
%   [OUT1, ...] = camera_files (ID, ARG1, ...) calls the module function ID.
%   Most code wants the methods of CataCamera instead (CataCamera.read_opencv,
%   cam.write_opencv, CataCamera.read_kalibr, cam.write_kalibr: help
%   CataCamera), which make the camera and give errors identifiers.  The
%   module reads and writes plain numbers: K, the 3 x 3 camera matrix
%   [gamma1 s u0; 0 gamma2 v0; 0 0 1] as the file holds it, D = [k1 k2 p1 p2],
%   the mirror parameter xi and image_size [rows cols].  An image_size of
%   neither two values nor none is "Error in dimension of argument
%   image_size", tested before its class.
%
%   ID  function      arguments after the ID                   outputs
%    0  read_opencv   file                                     K, D, xi, image_size
%    1  write_opencv  file, K, D, xi, image_size               none
%    2  read_kalibr   file, name                               K, D, xi, image_size
%    3  write_kalibr  file, name, K, D, xi, image_size         none
%
%   OpenCV files are those of cv::FileStorage, read with it: YAML, XML or
%   JSON, told apart by their contents when read and by the extension of the
%   name (.yml, .yaml, .xml, .json, any case) when written.  The nodes are
%   those of OpenCV's omnidirectional calibration (cv::omnidir): camera_matrix
%   (a 3 x 3 matrix), distortion_coefficients (1 x 4 or 4 x 1: k1 k2 p1 p2),
%   xi (a number or a 1 x 1 matrix), and image_width and image_height, read
%   when the file has them (image_size is [] when it has neither) and
%   written when image_size is not [].  FileStorage reads in a child
%   process: OpenCV 4.6's parsers crash on some malformed XML and never
%   return on some malformed YAML, and such a file is an error here, not
%   the end of the session (a reader still busy after 5 s is stopped).
%
%   Kalibr files are camchain YAML files, read and written with yaml-cpp.
%   Camera NAME (cam0, cam1, ...) must have camera_model omni with
%   intrinsics [xi, fu, fv, pu, pv] and distortion_model radtan with
%   distortion_coeffs [k1, k2, r1, r2]; resolution is [width, height].  Other
%   models are refused with their name.  A written file holds the one camera
%   NAME, without skew and with its resolution.
%
%   Both tools count pixels as this toolbox does, from 0 at the centre of
%   the first pixel, so the numbers pass unchanged: fu, fv are gamma1,
%   gamma2, (pu, pv) = (u0, v0), r1, r2 the tangential p1, p2.  Doubles are
%   written with 17 significant digits and read back bit for bit.  A
%   written file is first complete in a temporary file beside it, read back,
%   then renamed over the target: on any failure the old file stays whole.
%
%   Errors name the file, and the node that is missing or wrong
%   ("the OpenCV file 'c.yaml': node 'xi' is missing", "the Kalibr file
%   'camchain.yaml': node 'cam0.camera_model' is 'pinhole': only the omni
%   model is read"); nothing is handed out then.
%
%   This file holds the module's help; the module itself is the compiled
%   camera_files.mex beside it, which Octave and MATLAB call in its place.
%
%   See also CataCamera.

  error ('camera_files: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% The compiled module runs, not this file.
%!assert (regexp (which ("camera_files"), "camera_files\\.mex$") > 0)

% Round trips through every format, bit for bit; the skew and an absent
% image size are kept as they are.
%!test
%! K = [300 + 1/3, 1/7, 319.5 - 1e-9; 0, 301 * sqrt(2), 239.5 + pi; 0 0 1];
%! D = [-0.3 / 7, 0.1 / 3, 1e-3 * pi, -2e-4 * e];
%! xi = 0.9 + 1/3;
%! d = tempname ();
%! mkdir (d);
%! unwind_protect
%!   for ext = {".yaml", ".YML", ".xml", ".json"}
%!     f = fullfile (d, ["cam" ext{1}]);
%!     camera_files (1, f, K, D, xi, [480 640]);
%!     [K2, D2, xi2, s2] = camera_files (0, f);
%!     assert (isequal ({K2, D2, xi2, s2}, {K, D, xi, [480 640]}));
%!     camera_files (1, f, K, D, xi, []);
%!     [~, ~, ~, s2] = camera_files (0, f);
%!     assert (isempty (s2));
%!   endfor
%!   K(1, 2) = 0;
%!   f = fullfile (d, "camchain.yaml");
%!   camera_files (3, f, "cam2", K, D, xi, [480 640]);
%!   [K2, D2, xi2, s2] = camera_files (2, f, "cam2");
%!   assert (isequal ({K2, D2, xi2, s2}, {K, D, xi, [480 640]}));
%!   assert (numel (dir (d)), 2 + 5);   # no temporary file left
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect

% Bad calls and files are refused with the module's messages.
%!error <camera_files: cannot open the file 'no such file.yaml'> [K, D, xi, s] = camera_files (0, "no such file.yaml")
%!error <camera_files: cannot write the OpenCV file 'a.txt': the name must end in .yml, .yaml, .xml or .json> camera_files (1, "a.txt", eye (3), zeros (1, 4), 1, [])
%!error <camera_files: Error in dimension of argument image_size> camera_files (1, "a.yaml", eye (3), zeros (1, 4), 1, 480)
%!error <camera_files: Expecting real double matrix for argument image_size> camera_files (1, "a.yaml", eye (3), zeros (1, 4), 1, int32 ([480 640]))
%!error <camera_files: image_size must be \[\] or \[rows cols\], two positive whole numbers> camera_files (1, "a.yaml", eye (3), zeros (1, 4), 1, [480.5 640])
%!error <camera_files: cannot write the Kalibr file 'a.yaml': Kalibr's omni model has no skew> camera_files (3, "a.yaml", "cam0", [1 1 0; 0 1 0; 0 0 1], zeros (1, 4), 1, [4 4])
%!error <camera_files: Wrong number of arguments to function read_kalibr> camera_files (2, "a.yaml")
%!error <camera_files: Illegal function ID parameter> camera_files (4)
