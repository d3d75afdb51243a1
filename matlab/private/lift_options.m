function [refine, tolerance, max_steps] = lift_options (method, options)
% [refine, tolerance, max_steps] = lift_options (METHOD, OPTIONS)
%
% Reads the name-value options of the lifting methods of CataCamera and
% OmniLines: Refine (true or false, default false), Tolerance (pixels,
% default 1e-9) and MaxSteps (default 10).  Names are case-insensitive and
% may be strings.  Tolerance and MaxSteps tune the refinement, so giving
% either without Refine set to true is an error rather than a silent raw lift.
% METHOD names the method in the messages.

  refine = false;
  tolerance = 1e-9;
  max_steps = 10;
  tuned = false;
  if (mod (numel (options), 2) ~= 0)
    error ('catadioptric:options', 'Options of %s come in name-value pairs', method);
  end
  for k = 1:2:numel (options)
    name = option_name (method, options{k}, 'catadioptric:options');
    value = options{k+1};
    switch (lower (name))
      case 'refine'
        refine = flag_option ('catadioptric:options', method, 'Refine', value);
      case 'tolerance'
        if (~isscalar (value) || ~isreal (value) || ~isnumeric (value) ...
            || ~(value > 0) || ~isfinite (value))
          error ('catadioptric:options', 'Option Tolerance of %s must be a positive number of pixels', method);
        end
        tolerance = double (value);
        tuned = true;
      case 'maxsteps'
        if (~isscalar (value) || ~isreal (value) || ~isnumeric (value) ...
            || ~(value >= 1) || value ~= fix (value) || ~(value <= flintmax))
          error ('catadioptric:options', 'Option MaxSteps of %s must be a whole number from 1 to 2^53', method);
        end
        max_steps = double (value);
        tuned = true;
      otherwise
        error ('catadioptric:options', 'Unknown option ''%s'' of %s; the options are Refine, Tolerance and MaxSteps', ...
               name, method);
    end
  end
  if (tuned && ~refine)
    error ('catadioptric:options', 'Options Tolerance and MaxSteps of %s need ''Refine'', true', method);
  end
end
