function [x, y, z] = point_rows (method, what, name, P)
% [x, y, z] = point_rows (METHOD, WHAT, NAME, P)
%
% The columns of the N x 3 matrix P of 3-D points, one point [x y z] per
% row, for the matrix forms of space2plane and reprojectionDist.  Rows are
% always points: a 3 x 3 matrix is three points, never three coordinate
% arrays.  Any other P is refused with "METHOD: expects WHAT"; values pass
% real_arguments, NAME being the argument's name.

  if (~isnumeric (P) || ndims (P) ~= 2 || size (P, 2) ~= 3)
    expects (method, what);
  end
  P = real_arguments (method, {name}, {P});
  P = P{1};
  x = P(:, 1);
  y = P(:, 2);
  z = P(:, 3);
end
