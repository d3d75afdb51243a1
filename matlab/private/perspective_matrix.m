function Knew = perspective_matrix (fov, out_size)
% Knew = perspective_matrix (FOV, OUT_SIZE)
%
% The camera matrix of a perspective view of OUT_SIZE = [rows cols] pixels
% whose columns span the horizontal field of view FOV in degrees, with
% square pixels and the optical axis through the middle of the image.

  if (~isscalar (fov) || ~isnumeric (fov) || ~isreal (fov) || ~(fov > 0 && fov < 180))
    error ('catadioptric:options', 'Option FieldOfView must be an angle in degrees between 0 and 180');
  end
  if (numel (out_size) ~= 2 || ~isnumeric (out_size) || ~isreal (out_size) ...
      || any (~(out_size(:) >= 1 & out_size(:) <= flintmax)) || any (out_size(:) ~= fix (out_size(:))))
    error ('catadioptric:options', 'Option Size must be [rows cols], two positive integers');
  end
  f = out_size(2) / 2 / tand (fov / 2);
  Knew = [f 0 (out_size(2) - 1) / 2; 0 f (out_size(1) - 1) / 2; 0 0 1];
end
