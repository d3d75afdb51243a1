function [ok, values, out] = run_peer (peer, set_file)
% [ok, values, out] = run_peer (PEER, SET_FILE)
%
% Runs the peer's program PEER on the set in SET_FILE: VALUES are the
% numbers it printed, OUT the text, and OK false where it exited with an
% error, said "failed ..." or printed anything but numbers.

  [status, out] = system (sprintf ('''%s'' ''%s''', peer, set_file));
  values = str2double (strsplit (strtrim (out)));
  ok = ~(status ~= 0 || strncmp (out, 'failed', 6) || any (isnan (values)));
  out = strtrim (out);
end
