function write_calibration_file (file, params, method)
% write_calibration_file (FILE, PARAMS)
% write_calibration_file (FILE, PARAMS, METHOD)
%
% Writes the 120-byte calibration file that CataCamera reads: fifteen
% little-endian doubles xi k1 k2 p1 p2 k5 gamma1 gamma2 u0 v0 alpha_c
% roi_min(2) roi_max(2), with k5 = alpha_c = 0, on every host.  PARAMS is a
% scalar struct with the fields xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0
% and either image_size ([width height], the region of interest (0, 0) to
% (width, height)) or roi ([umin vmin umax vmax]).  Every value must be a
% finite real number; integer classes count by their value.  A missing,
% unknown or non-finite value and a file that cannot be written are errors
% catadioptric:calibrationFile, named after METHOD (default
% CataCamera.write_calibration); nothing is left on disk then.

  if (nargin < 3)
    method = 'CataCamera.write_calibration';
  end
  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  if (~(ischar (file) && isrow (file)) && ~(isstring (file) && isscalar (file)))
    refuse (method, 'expects the name of the file to write first');
  end
  file = char (file);
  if (~isstruct (params) || ~isscalar (params))
    refuse (method, 'expects a struct or name-value pairs of %s and image_size or roi', ...
            strjoin (names, ', '));
  end
  given = fieldnames (params);
  unknown = setdiff (given, [names, {'image_size', 'roi'}]);
  if (~isempty (unknown))
    refuse (method, 'unknown field ''%s''; the fields are %s and image_size or roi', ...
            unknown{1}, strjoin (names, ', '));
  end
  values = zeros (1, 9);
  for k = 1:9
    if (~isfield (params, names{k}))
      refuse (method, 'no value for %s', names{k});
    end
    values(k) = number (method, names{k}, params.(names{k}), 1);
  end
  has_size = isfield (params, 'image_size');
  if (has_size == isfield (params, 'roi'))
    refuse (method, 'expects either image_size [width height] or roi [umin vmin umax vmax]');
  end
  if (has_size)
    roi = [0 0 number(method, 'image_size', params.image_size, 2)];
  else
    roi = number (method, 'roi', params.roi, 4);
  end

  [fid, reason] = fopen (file, 'w', 'ieee-le');
  if (fid < 0)
    refuse (method, 'cannot write the file ''%s'': %s', file, reason);
  end
  count = fwrite (fid, [values(1:5), 0, values(6:9), 0, roi], 'double', 0, 'ieee-le');
  if (fclose (fid) ~= 0 || count ~= 15)
    delete (file);
    refuse (method, 'cannot write the file ''%s''', file);
  end
end

% The value of field NAME as a row of N finite real doubles.
function value = number (method, name, value, n)
  if (~isnumeric (value) || ~isreal (value) || numel (value) ~= n ...
      || ~all (isfinite (double (value(:)))))
    if (n == 1)
      refuse (method, '%s must be a finite real number', name);
    end
    refuse (method, '%s must be %d finite real numbers', name, n);
  end
  value = double (value(:).');
end

function refuse (method, varargin)
  error ('catadioptric:calibrationFile', '%s: %s', method, sprintf (varargin{:}));
end
