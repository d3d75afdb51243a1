function initial = initial_parameters (initial, value, id, option)
% initial = initial_parameters (INITIAL, VALUE, ID, OPTION)
%
% The calibration option OPTION (Initial, or one camera's of a rig): a
% struct of start values, xi above -1 and focal lengths above 0, as no
% other value is a camera; set in INITIAL (1 x 9, NaN where none is given,
% xi k1 k2 p1 p2 gamma1 gamma2 u0 v0).  Errors ID.

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  if (~isstruct (value) || ~isscalar (value))
    error (id, 'Option %s is a struct of starting values', option);
  end
  given = fieldnames (value);
  for j = 1:numel (given)
    at = find (strcmp (given{j}, names));
    if (isempty (at))
      error (id, 'Option %s: unknown parameter ''%s''; the parameters are %s', ...
             option, given{j}, strjoin (names, ', '));
    end
    x = value.(given{j});
    if (~isnumeric (x) || ~isscalar (x) || ~isreal (x) || ~isfinite (x))
      error (id, 'Option %s: %s must be a finite real number', option, given{j});
    end
    if (strcmp (given{j}, 'xi') && ~(x > -1))
      error (id, 'Option %s: xi = %g is no camera (xi must be above -1)', option, x);
    end
    if (any (strcmp (given{j}, {'gamma1', 'gamma2'})) && ~(x > 0))
      error (id, 'Option %s: %s = %g is no camera (a focal length must be above 0)', ...
             option, given{j}, x);
    end
    initial(at) = double (x);
  end
end
