function p = per_element (p, shape)
% p = per_element (p, SHAPE)
%
% A parameter of the camera(s) laid out over a result of size SHAPE: a
% single camera's value serves every element as it is, an array of cameras
% (OmniLines) has as many elements as the result and takes its shape.

  if (~isscalar (p))
    p = reshape (p, shape);
  end
end
