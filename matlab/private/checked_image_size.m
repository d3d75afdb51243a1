function image_size = checked_image_size (image_size, name)
% image_size = checked_image_size (IMAGE_SIZE)
% image_size = checked_image_size (IMAGE_SIZE, NAME)
%
% A calibration's image size as a 1 x 2 double [rows cols]; errors
% catadioptric:calibrate:imageSize naming the argument NAME (default
% 'image_size').

  if (nargin < 2)
    name = 'image_size';
  end
  if (~isnumeric (image_size) || ~isreal (image_size) || numel (image_size) ~= 2 ...
      || ~all (isfinite (image_size)) || any (image_size < 1) ...
      || any (image_size ~= fix (image_size)))
    error ('catadioptric:calibrate:imageSize', ...
           '%s must be [rows cols], two positive whole numbers', name);
  end
  image_size = double (image_size(:).');
  if (any (image_size > 1e9))
    error ('catadioptric:calibrate:imageSize', ...
           '%s [%.6g %.6g] is larger than any image: rows and cols are at most 1e9', ...
           name, image_size);
  end
end
