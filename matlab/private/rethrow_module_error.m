function rethrow_module_error (err)
% rethrow_module_error (ERR)
%
% The calibration module's failures keep their text and get an identifier:
% catadioptric:calibrate:degenerate or catadioptric:calibrate:failed.

  message = regexprep (err.message, '^camera_calibration: ', '');
  if (strncmp (message, 'Degenerate calibration: ', 24))
    error ('catadioptric:calibrate:degenerate', '%s', message);
  end
  error ('catadioptric:calibrate:failed', '%s', message);
end
