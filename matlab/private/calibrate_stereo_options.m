function [fixed, initial, robust, verbose, quiet] = calibrate_stereo_options (options)
% [fixed, initial, robust, verbose, quiet] = calibrate_stereo_options (OPTIONS)
%
% Reads the name-value options of CataCamera.calibrate_stereo: Fix1, Fix2,
% Initial1 and Initial2 (each camera's Fix and Initial, as
% CataCamera.calibrate takes them), Robust, Verbose and Quiet (true or
% false).  Names are case-insensitive.  Returns FIXED as a 2 x 9 logical and
% INITIAL as 2 x 9 with NaN where no value was given, a row per camera, in
% the order xi k1 k2 p1 p2 gamma1 gamma2 u0 v0.

  method = 'CataCamera.calibrate_stereo';
  id = 'catadioptric:calibrate:options';
  fixed = false (2, 9);
  initial = NaN (2, 9);
  robust = true;
  verbose = false;
  quiet = false;
  if (mod (numel (options), 2) ~= 0)
    error (id, 'Options of %s come in name-value pairs', method);
  end
  for k = 1:2:numel (options)
    name = option_name (method, options{k}, id);
    value = options{k+1};
    switch (lower (name))
      case {'fix1', 'fix2'}
        c = str2double (name(end));
        fixed(c, :) = fixed_parameters (fixed(c, :), value, id, sprintf ('Fix%d', c));
      case {'initial1', 'initial2'}
        c = str2double (name(end));
        initial(c, :) = initial_parameters (initial(c, :), value, id, sprintf ('Initial%d', c));
      case {'robust', 'verbose', 'quiet'}
        flag = flag_option (id, method, name, value);
        switch (lower (name))
          case 'robust'
            robust = flag;
          case 'verbose'
            verbose = flag;
          otherwise
            quiet = flag;
        end
      otherwise
        error (id, ['Unknown option ''%s'' of %s; the options are Fix1, Fix2, Initial1, ' ...
                    'Initial2, Robust, Verbose and Quiet'], name, method);
    end
  end
  for c = 1:2
    check_fixed_start (fixed(c, :), initial(c, :), id, sprintf ('Fix%d', c), ...
                       sprintf ('Initial%d', c));
  end
end
