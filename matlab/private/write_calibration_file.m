function write_calibration_file (file, params, method, warn)
% write_calibration_file (FILE, PARAMS)
% write_calibration_file (FILE, PARAMS, METHOD)
% write_calibration_file (FILE, PARAMS, METHOD, WARN)
%
% Writes the 120-byte calibration file that CataCamera reads: fifteen
% little-endian doubles xi k1 k2 p1 p2 k5 gamma1 gamma2 u0 v0 alpha_c
% roi_min(2) roi_max(2), with k5 = alpha_c = 0, on every host.  PARAMS is a
% scalar struct with the fields xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0
% and either image_size ([rows cols], the region of interest (0, 0) to
% (cols, rows)) or roi ([umin vmin umax vmax]).  Every value must be a
% finite real number; integer classes count by their value.  A missing,
% unknown or non-finite value and a file that cannot be written are errors
% catadioptric:calibrationFile, named after METHOD (default
% CataCamera.write_calibration).
%
% Values that are no camera, a focal length of zero or xi <= -1 (no point
% projects), are errors catadioptric:parameters.  With WARN true (default
% false) a negative focal length or a negative xi draws the warning
% catadioptric:parameters: the methods that write what a user gives warn,
% a calibration does not, as a fit can reach a negative xi as its genuine
% minimum.
%
% The file is written whole or not at all: the bytes go to a new file in
% the same folder, are read back and compared, and only then does that
% file replace FILE.  On any failure an existing FILE stays as it was and
% no new file is left.

  if (nargin < 3)
    method = 'CataCamera.write_calibration';
  end
  if (nargin < 4)
    warn = false;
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
  given = sort (fieldnames (params));
  allowed = [names, {'image_size', 'roi'}];
  for k = 1:numel (given)
    if (~any (strcmp (given{k}, allowed)))
      refuse (method, 'unknown field ''%s''; the fields are %s and image_size or roi', ...
              given{k}, strjoin (names, ', '));
    end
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
    refuse (method, 'expects either image_size [rows cols] or roi [umin vmin umax vmax]');
  end
  if (has_size)
    image_size = number (method, 'image_size', params.image_size, 2);
    roi = [0 0 image_size([2 1])];
  else
    roi = number (method, 'roi', params.roi, 4);
  end
  checked_camera (method, values, warn);
  written (file, [values(1:5), 0, values(6:9), 0, roi], method);
end

% Refuses the values that are no camera; with WARN, warns of those that a
% user rarely means.  VALUES in the order xi k1 k2 p1 p2 gamma1 gamma2 u0 v0.
function checked_camera (method, values, warn)
  xi = values(1);
  focal = {'gamma1', values(6); 'gamma2', values(7)};
  for k = 1:2
    if (focal{k, 2} == 0)
      error ('catadioptric:parameters', '%s: %s = 0 is no camera: a focal length must not be zero', ...
             method, focal{k, 1});
    end
  end
  if (xi <= -1)
    error ('catadioptric:parameters', '%s: xi = %g is no camera: xi must be greater than -1, or no point projects', ...
           method, xi);
  end
  if (~warn)
    return;
  end
  for k = 1:2
    if (focal{k, 2} < 0)
      warning ('catadioptric:parameters', '%s: %s = %g is a negative focal length, which mirrors the image', ...
               method, focal{k, 1}, focal{k, 2});
    end
  end
  if (xi < 0)
    warning ('catadioptric:parameters', '%s: xi = %g is negative, which a fit can reach but a mirror rarely has', ...
             method, xi);
  end
end

% Writes the fifteen VALUES to FILE whole or not at all (see above).
function written (file, values, method)
  if (exist (file, 'dir') == 7)
    refuse (method, 'cannot write the file ''%s'': it is a folder', file);
  end
  folder = fileparts (file);
  if (isempty (folder))
    folder = '.';
  end
  temporary = [tempname(folder) '.dat'];
  [fid, reason] = fopen (temporary, 'w', 'ieee-le');
  if (fid < 0)
    refuse (method, 'cannot write the file ''%s'': %s', file, reason);
  end
  count = fwrite (fid, values, 'double', 0, 'ieee-le');
  closed = fclose (fid);
  % The stream's own report may be success on a full disk: what counts is
  % what reads back.
  if (count ~= numel (values) || closed ~= 0)
    problem = 'the bytes could not be written';
  else
    problem = read_back (temporary, values);
  end
  if (isempty (problem))
    problem = replaced (temporary, file);
  end
  if (~isempty (problem))
    if (exist (temporary, 'file') == 2)
      delete (temporary);
    end
    refuse (method, 'cannot write the file ''%s'': %s; it is left as it was', file, problem);
  end
end

% Moves TEMPORARY over FILE in one step; what went wrong, or ''.  Octave's
% movefile hands the names to a shell, where a name holding $(...) or a
% quote would run as a command: Octave renames with the system call itself.
function problem = replaced (temporary, file)
  problem = '';
  if (exist ('OCTAVE_VERSION', 'builtin') ~= 0)
    [status, message] = rename (temporary, file);
    moved = status == 0;
  else
    [moved, message] = movefile (temporary, file, 'f');
  end
  if (~moved)
    problem = sprintf ('the new file could not replace it (%s)', strtrim (message));
  end
end

% What is wrong with the file TEMPORARY as read back against VALUES; '' if
% nothing is.
function problem = read_back (temporary, values)
  problem = '';
  expected = 8 * numel (values);
  fid = fopen (temporary, 'r', 'ieee-le');
  if (fid < 0)
    problem = 'the written bytes could not be read back';
    return;
  end
  % The file's length from its end (cheaper than listing its folder).
  bytes = -1;
  if (fseek (fid, 0, 'eof') == 0)
    bytes = ftell (fid);
  end
  if (bytes ~= expected || fseek (fid, 0, 'bof') ~= 0)
    fclose (fid);
    problem = sprintf ('%d of its %d bytes reached the disk', max (bytes, 0), expected);
    return;
  end
  back = fread (fid, Inf, 'double', 0, 'ieee-le');
  fclose (fid);
  if (numel (back) ~= numel (values) ...
      || ~isequal (typecast (back(:), 'uint64'), typecast (values(:), 'uint64')))
    problem = 'the bytes read back differ from those written';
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
