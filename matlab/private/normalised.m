function [x, y, z] = normalised (x, y, z)
% [x, y, z] = normalised (x, y, z)
%
% The vectors (x, y, z), element by element, scaled to unit length.

  n = sqrt (x .* x + y .* y + z .* z);
  x = x ./ n;
  y = y ./ n;
  z = z ./ n;
end
