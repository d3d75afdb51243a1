function [fixed, initial, robust, verbose, quiet] = calibration_options (options)
% [fixed, initial, robust, verbose, quiet] = calibration_options (OPTIONS)
%
% Reads the name-value options of CataCamera.calibrate: Fix (a cell of
% parameter names, or one name), Initial (a struct of starting values; xi
% above -1 and focal lengths above 0, as no other value is a camera),
% Robust, Verbose and Quiet (true or false).  Names are case-insensitive.  Returns
% FIXED as a 1 x 9 logical and INITIAL as 1 x 9 with NaN where no value was
% given, in the order xi k1 k2 p1 p2 gamma1 gamma2 u0 v0.

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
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
        if (ischar (value) || isstring (value))
          value = cellstr (value);
        end
        if (~iscellstr (value))
          error (id, 'Option Fix is a cell array of parameter names');
        end
        for j = 1:numel (value)
          at = find (strcmpi (value{j}, names));
          if (isempty (at))
            error (id, 'Option Fix: unknown parameter ''%s''; the parameters are %s', ...
                   value{j}, strjoin (names, ', '));
          end
          fixed(at) = true;
        end
      case 'initial'
        if (~isstruct (value) || ~isscalar (value))
          error (id, 'Option Initial is a struct of starting values');
        end
        given = fieldnames (value);
        for j = 1:numel (given)
          at = find (strcmp (given{j}, names));
          if (isempty (at))
            error (id, 'Option Initial: unknown parameter ''%s''; the parameters are %s', ...
                   given{j}, strjoin (names, ', '));
          end
          x = value.(given{j});
          if (~isnumeric (x) || ~isscalar (x) || ~isreal (x) || ~isfinite (x))
            error (id, 'Option Initial: %s must be a finite real number', given{j});
          end
          if (strcmp (given{j}, 'xi') && ~(x > -1))
            error (id, 'Option Initial: xi = %g is no camera (xi must be above -1)', x);
          end
          if (any (strcmp (given{j}, {'gamma1', 'gamma2'})) && ~(x > 0))
            error (id, 'Option Initial: %s = %g is no camera (a focal length must be above 0)', ...
                   given{j}, x);
          end
          initial(at) = double (x);
        end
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
  needs = fixed & isnan (initial) & ismember (names, {'xi', 'gamma1', 'gamma2'});
  if (any (needs))
    error (id, 'Option Fix: a fixed %s needs its value in Initial', strjoin (names(needs), ', '));
  end
end
