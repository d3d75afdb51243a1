function mode = view_mode (method, mode)
% mode = view_mode (METHOD, MODE): the mode of a view as module
% camera_kernels takes it (lower-case text), or catadioptric:arguments.

  if (isstring (mode) && isscalar (mode))
    mode = char (mode);
  end
  if (~ischar (mode))
    error ('catadioptric:arguments', '%s: the mode is one of perspective, cylindrical, longlat, stereographic', method);
  end
  mode = lower (mode);
end
