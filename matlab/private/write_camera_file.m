function write_camera_file (method, format, cam, args)
% write_camera_file (METHOD, FORMAT, CAM, ARGS)
%
% Writes the camera CAM to another tool's camera file, for cam.write_opencv
% (FORMAT 'opencv', ARGS {file}) and cam.write_kalibr (FORMAT 'kalibr',
% ARGS {file} or {file, name}; name [] or absent is cam0), through the
% module camera_files with the numbers of cam.intrinsics ().  The file is
% replaced whole or not at all; a file that cannot be written is an error
% catadioptric:export naming it.  An OpenCV file of a camera whose image
% size is not known has no image_width and image_height; a Kalibr file
% needs it.

  ids = UnifiedSphereCamera.FunctionIDs.camera_files;
  if (strcmp (format, 'opencv'))
    most = 1;
    usage = 'the name of the OpenCV file to write (.yml, .yaml, .xml or .json)';
  else
    most = 2;
    usage = 'the name of the Kalibr file to write and, optionally, the camera''s name (default cam0)';
  end
  if (numel (args) < 1 || numel (args) > most)
    expects (method, usage);
  end
  texts = args;
  if (numel (texts) == 2 && isnumeric (texts{2}) && isempty (texts{2}))
    texts{2} = 'cam0';
  elseif (numel (texts) == 1 && strcmp (format, 'kalibr'))
    texts{2} = 'cam0';
  end
  for k = 1:numel (texts)
    if (isstring (texts{k}) && isscalar (texts{k}))
      texts{k} = char (texts{k});
    end
    if (~ischar (texts{k}) || ~(isrow (texts{k}) || isequal (size (texts{k}), [0 0])))
      expects (method, usage);
    end
  end
  if (~isscalar (cam) || ~isvalid (cam))
    expects (method, 'one camera that has not been deleted');
  end

  [K, D, xi, image_size] = cam.intrinsics ();
  if (~all (isfinite (image_size)))
    image_size = [];   % the calibration file's region was not read
  end
  try
    if (strcmp (format, 'opencv'))
      camera_files (ids.write_opencv, texts{1}, K, D, xi, image_size);
    else
      camera_files (ids.write_kalibr, texts{1}, texts{2}, K, D, xi, image_size);
    end
  catch err
    error ('catadioptric:export', '%s: %s', method, regexprep (err.message, '^camera_files: ', ''));
  end
end
