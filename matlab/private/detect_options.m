function [threads, verbose, camera] = detect_options (options)
% [threads, verbose, camera] = detect_options (OPTIONS)
%
% The name-value options of CataCamera.detect_board: Threads (a whole number
% of at least 1, or 0 for all cores; the default) and Verbose (true or
% false, default false) and Camera (a CataCamera; CAMERA its nine
% parameters, [] without one).  Names are case-insensitive.

  id = 'catadioptric:detect:options';
  threads = 0;
  verbose = false;
  camera = [];
  if (mod (numel (options), 2) ~= 0)
    error (id, 'Options of CataCamera.detect_board come in name-value pairs');
  end
  for k = 1:2:numel (options)
    name = option_name ('CataCamera.detect_board', options{k}, id);
    value = options{k+1};
    switch (lower (name))
      case 'threads'
        if (~isnumeric (value) || ~isreal (value) || ~isscalar (value) || ~(value >= 0) ...
            || value ~= round (value) || ~isfinite (value))
          error (id, 'Option Threads of CataCamera.detect_board is a whole number, 0 for all cores');
        end
        threads = double (value);
      case 'verbose'
        if (~isscalar (value) || ~(islogical (value) || isnumeric (value)) ...
            || ~(value == 0 || value == 1))
          error (id, 'Option Verbose of CataCamera.detect_board must be true or false');
        end
        verbose = logical (value);
      case 'camera'
        if (~isa (value, 'CataCamera'))
          error (id, 'Option Camera of CataCamera.detect_board is a CataCamera');
        end
        camera = kernel_camera (value, 'detect_board');
      otherwise
        error (id, 'Unknown option ''%s'' of CataCamera.detect_board: Threads, Verbose or Camera', name);
    end
  end
end
