function [u, v, options, matrix] = pixel_arguments (method, args)
% [u, v, options, matrix] = pixel_arguments (METHOD, ARGS)
%
% The pixels and options of a lifting method called with the arguments
% ARGS (a cell), in one of two forms:
%   (u, v, options...)   pixels by coordinate, arrays of one size
%   (uv, options...)     one N x 2 matrix, a pixel [u v] per row
% The second argument decides: a name (character vector or string) or none
% means the matrix form, anything else the coordinate form.  So a 2 x 2
% matrix alone is two pixels, and a 2 x 3 one alone is refused.  The matrix
% form gives u and v as N x 1 columns, MATRIX true.  Values pass
% real_arguments.

  n = numel (args);
  if (n >= 2 && ~ischar (args{2}) && ~isstring (args{2}))
    matrix = false;
    in = real_arguments (method, {'u', 'v'}, args(1:2));
    [u, v] = deal (in{:});
    options = args(3:end);
  elseif (n >= 1 && isnumeric (args{1}) && ndims (args{1}) == 2 && size (args{1}, 2) == 2)
    matrix = true;
    in = real_arguments (method, {'uv'}, args(1));
    u = in{1}(:, 1);
    v = in{1}(:, 2);
    options = args(2:end);
  else
    expects (method, 'u, v (arrays of one size) or one N x 2 matrix of pixels, then the options');
  end
end
