function fixed = fixed_parameters (fixed, value, id, option)
% fixed = fixed_parameters (FIXED, VALUE, ID, OPTION)
%
% The calibration option OPTION (Fix, or one camera's of a rig): a cell of
% parameter names, or one name, case-insensitive, each held at its start;
% marked in FIXED (1 x 9 logical, xi k1 k2 p1 p2 gamma1 gamma2 u0 v0).
% Errors ID.

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  if (ischar (value) || isstring (value))
    value = cellstr (value);
  end
  if (~iscellstr (value))
    error (id, 'Option %s is a cell array of parameter names', option);
  end
  for j = 1:numel (value)
    at = find (strcmpi (value{j}, names));
    if (isempty (at))
      error (id, 'Option %s: unknown parameter ''%s''; the parameters are %s', ...
             option, value{j}, strjoin (names, ', '));
    end
    fixed(at) = true;
  end
end
