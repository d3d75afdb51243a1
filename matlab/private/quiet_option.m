function quiet = quiet_option (method, options)
% quiet = quiet_option (METHOD, OPTIONS)
%
% Reads the name-value options of the methods that make a camera: Quiet
% (true or false, default false; the name in any case, or a string).  A
% quiet camera prints nothing when it is made or freed.  METHOD names the
% method in the messages, errors catadioptric:options.

  quiet = false;
  if (mod (numel (options), 2) ~= 0)
    error ('catadioptric:options', 'Options of %s come in name-value pairs', method);
  end
  for k = 1:2:numel (options)
    name = option_name (method, options{k}, 'catadioptric:options');
    value = options{k+1};
    if (~strcmpi (name, 'Quiet'))
      error ('catadioptric:options', 'Unknown option ''%s'' of %s; it takes Quiet', name, method);
    end
    quiet = flag_option ('catadioptric:options', method, 'Quiet', value);
  end
end
