function [uv1, uv2] = triangulate_pixels (method, uv1, uv2)
% [uv1, uv2] = triangulate_pixels (METHOD, UV1, UV2)
%
% The pixel pairs of triangulate: two real N x 2 matrices with the same N,
% row k of both the images of one point; integer classes count by their
% value.  Anything else is an error catadioptric:arguments
% (catadioptric:complex for complex values) that names METHOD.

  shape = @(uv) isnumeric (uv) && ndims (uv) == 2 && size (uv, 2) == 2;
  if (~shape (uv1) || ~shape (uv2))
    expects (method, 'uv1 and uv2 as N x 2 matrices of pixels [u v], one row per point');
  end
  if (size (uv1, 1) ~= size (uv2, 1))
    error ('catadioptric:arguments', '%s: uv1 has %d pixels and uv2 %d; expects one pair per point', ...
           method, size (uv1, 1), size (uv2, 1));
  end
  args = real_arguments (method, {'uv1', 'uv2'}, {uv1, uv2});
  uv1 = double (args{1});
  uv2 = double (args{2});
end
