function args = real_arguments (method, names, args)
% args = real_arguments (METHOD, NAMES, ARGS)
%
% The arguments ARGS (a cell) of a class method as its module is to see
% them.  Integer classes become doubles, so that uint8 (200) means 200:
% the modules read unsigned integers as signed ones, which stays their
% documented behaviour for raw calls.  Complex values are refused
% (catadioptric:complex), as the modules would read only their real parts;
% NAMES are the arguments' names for that message.  Everything else goes to
% the module as it is, which answers other classes with its own messages.

  for k = 1:numel (args)
    a = args{k};
    if (isnumeric (a) && ~isreal (a))
      error ('catadioptric:complex', '%s: expects real values; %s is complex', method, names{k});
    elseif (isinteger (a))
      args{k} = double (a);
    end
  end
end
