function expects (method, what)
% expects (METHOD, WHAT)
%
% The error of a class method called with arguments of the wrong number or
% form: "METHOD: expects WHAT", identifier catadioptric:arguments.

  error ('catadioptric:arguments', '%s: expects %s', method, what);
end
