function cam = read_camera_file (method, format, args)
% cam = read_camera_file (METHOD, FORMAT, ARGS)
%
% The camera of another tool's camera file, for CataCamera.read_opencv
% (FORMAT 'opencv', ARGS {file} or {file, calibration_file}) and
% CataCamera.read_kalibr (FORMAT 'kalibr', ARGS {file}, {file, name} or
% {file, name, calibration_file}; name [] or absent is cam0), each optionally
% followed by 'Quiet', value.  The module
% camera_files reads the numbers; the camera is made from them by
% CataCamera.from_intrinsics, with calibration_file when given.  A file the
% module cannot read is an error catadioptric:import naming the file and
% the node; a camera the numbers do not make keeps from_intrinsics'
% identifier and names the file.  No camera is made then and no
% calibration file written.

  ids = UnifiedSphereCamera.FunctionIDs.camera_files;
  % 'Quiet', value last goes to from_intrinsics, which checks it.
  options = {};
  if (numel (args) >= 3 && (ischar (args{end-1}) || isstring (args{end-1})) ...
      && strcmpi (args{end-1}, 'Quiet'))
    options = args(end-1:end);
    args = args(1:end-2);
  end
  if (strcmp (format, 'opencv'))
    most = 2;
    usage = 'the OpenCV file to read and, optionally, the calibration file to write';
  else
    most = 3;
    usage = 'the Kalibr file to read and, optionally, the camera''s name (default cam0) and the calibration file to write';
  end
  if (numel (args) < 1 || numel (args) > most)
    expects (method, usage);
  end
  file = text_argument (method, usage, args{1});
  target = {};
  if (numel (args) == most)
    target = {text_argument(method, usage, args{end})};
  end

  try
    if (strcmp (format, 'opencv'))
      [K, D, xi, image_size] = camera_files (ids.read_opencv, file);
    else
      name = 'cam0';
      if (numel (args) >= 2 && ~(isnumeric (args{2}) && isempty (args{2})))
        name = text_argument (method, usage, args{2});
      end
      [K, D, xi, image_size] = camera_files (ids.read_kalibr, file, name);
    end
  catch err
    error ('catadioptric:import', '%s: %s', method, regexprep (err.message, '^camera_files: ', ''));
  end

  if (isempty (image_size))
    % Without image_width and image_height the image is taken as the one
    % centred on the principal point, and the caller is told.
    image_size = max (1, round (2 * [K(2, 3) K(1, 3)] + 1));
    warning ('catadioptric:import:imageSize', ...
             '%s: the OpenCV file ''%s'' has no image_width and image_height; the image is taken as %d x %d (rows x columns), centred on the principal point', ...
             method, file, image_size(1), image_size(2));
  end
  try
    cam = CataCamera.from_intrinsics (K, D, xi, image_size, target{:}, options{:});
  catch err
    if (strcmp (err.identifier, 'catadioptric:options'))
      rethrow (err);
    end
    identifier = err.identifier;
    if (isempty (identifier))
      identifier = 'catadioptric:import';
    end
    error (identifier, '%s: the camera of ''%s'': %s', method, file, ...
           regexprep (err.message, '^CataCamera\.from_intrinsics: ', ''));
  end
end

% A character row or '' (a string scalar becomes one), else the usage error.
function text = text_argument (method, usage, text)
  if (isstring (text) && isscalar (text))
    text = char (text);
  end
  if (~ischar (text) || ~(isrow (text) || isequal (size (text), [0 0])))
    expects (method, usage);
  end
end
