function [fixed, initial, robust, verbose, quiet] = calibration_options (options)
% [fixed, initial, robust, verbose, quiet] = calibration_options (OPTIONS)
%
% Reads the name-value options of CataCamera.calibrate: Fix (a cell of
% parameter names, or one name), Initial (a struct of starting values; xi
% above -1 and focal lengths above 0, as no other value is a camera),
% Robust, Verbose and Quiet (true or false).  Names are case-insensitive.  Returns
% FIXED as a 1 x 9 logical and INITIAL as 1 x 9 with NaN where no value was
% given, in the order xi k1 k2 p1 p2 gamma1 gamma2 u0 v0.

  id = 'catadioptric:calibrate:options';
  fixed = false (1, 9);
  initial = NaN (1, 9);
  robust = true;
  verbose = false;
  quiet = false;
  if (mod (numel (options), 2) ~= 0)
    error (id, 'Options of CataCamera.calibrate come in name-value pairs');
  end
  for k = 1:2:numel (options)
    name = option_name ('CataCamera.calibrate', options{k}, id);
    value = options{k+1};
    switch (lower (name))
      case 'fix'
        fixed = fixed_parameters (fixed, value, id, 'Fix');
      case 'initial'
        initial = initial_parameters (initial, value, id, 'Initial');
      case {'robust', 'verbose', 'quiet'}
        flag = flag_option (id, 'CataCamera.calibrate', name, value);
        switch (lower (name))
          case 'robust'
            robust = flag;
          case 'verbose'
            verbose = flag;
          otherwise
            quiet = flag;
        end
      otherwise
        error (id, ['Unknown option ''%s'' of CataCamera.calibrate; the options are ' ...
                    'Fix, Initial, Robust, Verbose and Quiet'], name);
    end
  end
  check_fixed_start (fixed, initial, id, 'Fix', 'Initial');
end
