function file = checked_file (file)
% file = checked_file (FILE)
%
% The calibration file FILE of CataCamera.calibrate and calibrate_images
% must be writable now, so that a long fit does not end in an error; a
% file made by this test is removed again.

  if (isstring (file) && isscalar (file))
    file = char (file);
  end
  if (~ischar (file) || ~isrow (file))
    error ('catadioptric:calibrate:file', 'file must be a file name');
  end
  existed = exist (file, 'file') == 2;
  fid = fopen (file, 'a');
  if (fid < 0)
    error ('catadioptric:calibrate:file', 'Cannot write the calibration file ''%s''', file);
  end
  fclose (fid);
  if (~existed)
    delete (file);
  end
end
