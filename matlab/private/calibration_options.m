function [fixed, initial, robust, verbose, quiet] = calibration_options (options, method, cameras)
% [fixed, initial, robust, verbose, quiet] = calibration_options (OPTIONS, METHOD, CAMERAS)
%
% Reads the name-value options of the calibration METHOD of CAMERAS
% cameras.  One camera: Fix (a cell of parameter names, or one name) and
% Initial (a struct of starting values; xi above -1 and focal lengths above
% 0, as no other value is a camera).  A rig: Fix1, Fix2, ... and Initial1,
% Initial2, ..., each camera's.  Then Robust, Verbose and Quiet (true or
% false).  Names are case-insensitive.  Returns FIXED as a CAMERAS x 9
% logical and INITIAL as CAMERAS x 9 with NaN where no value was given, a
% row per camera, in the order xi k1 k2 p1 p2 gamma1 gamma2 u0 v0.

  id = 'catadioptric:calibrate:options';
  if (cameras == 1)
    suffix = {''};
  else
    suffix = arrayfun (@(c) sprintf ('%d', c), 1:cameras, 'UniformOutput', false);
  end
  fix_names = strcat ('Fix', suffix);
  initial_names = strcat ('Initial', suffix);
  fixed = false (cameras, 9);
  initial = NaN (cameras, 9);
  robust = true;
  verbose = false;
  quiet = false;
  if (mod (numel (options), 2) ~= 0)
    error (id, 'Options of %s come in name-value pairs', method);
  end
  for k = 1:2:numel (options)
    name = option_name (method, options{k}, id);
    value = options{k+1};
    fix_of = find (strcmpi (name, fix_names));
    initial_of = find (strcmpi (name, initial_names));
    if (~isempty (fix_of))
      fixed(fix_of, :) = fixed_parameters (fixed(fix_of, :), value, id, fix_names{fix_of});
    elseif (~isempty (initial_of))
      initial(initial_of, :) = initial_parameters (initial(initial_of, :), value, id, ...
                                                   initial_names{initial_of});
    else
      switch (lower (name))
        case 'robust'
          robust = flag_option (id, method, name, value);
        case 'verbose'
          verbose = flag_option (id, method, name, value);
        case 'quiet'
          quiet = flag_option (id, method, name, value);
        otherwise
          known = [fix_names, initial_names, {'Robust', 'Verbose'}];
          error (id, 'Unknown option ''%s'' of %s; the options are %s and Quiet', name, ...
                 method, strjoin (known, ', '));
      end
    end
  end
  for c = 1:cameras
    check_fixed_start (fixed(c, :), initial(c, :), id, fix_names{c}, initial_names{c});
  end
end
