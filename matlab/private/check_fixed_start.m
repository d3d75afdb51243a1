function check_fixed_start (fixed, initial, id, fix_option, initial_option)
% check_fixed_start (FIXED, INITIAL, ID, FIX_OPTION, INITIAL_OPTION)
%
% A fixed xi, gamma1 or gamma2 has no start of its own: its value must come
% in the option INITIAL_OPTION; else an error ID naming FIX_OPTION.

  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
  needs = fixed & isnan (initial) & ismember (names, {'xi', 'gamma1', 'gamma2'});
  if (any (needs))
    error (id, 'Option %s: a fixed %s needs its value in %s', fix_option, ...
           strjoin (names(needs), ', '), initial_option);
  end
end
