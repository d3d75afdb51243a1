function file = checked_file (file, name)
% file = checked_file (FILE)
% file = checked_file (FILE, NAME)
%
% A calibration file's name (of calibrate, calibrate_images,
% calibrate_stereo), as a character row; the file must be writable
% now, so that a long fit does not end in an error; a file made by this test
% is removed again.  Errors catadioptric:calibrate:file name the argument
% NAME (default 'file').

  if (nargin < 2)
    name = 'file';
  end
  if (isstring (file) && isscalar (file))
    file = char (file);
  end
  if (~ischar (file) || ~isrow (file))
    error ('catadioptric:calibrate:file', '%s must be a file name', name);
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
