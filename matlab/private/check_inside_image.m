function check_inside_image (pixels, image_size, lead)
% check_inside_image (PIXELS, IMAGE_SIZE)
% check_inside_image (PIXELS, IMAGE_SIZE, LEAD)
%
% Every corner seen must lie on the image: pixel centres count from 0, so u
% is in [-0.5, cols - 0.5] and v in [-0.5, rows - 0.5]; else an error
% catadioptric:calibrate:outsideImage, its message led by LEAD (default
% none).

  if (nargin < 3)
    lead = '';
  end
  inside = @(uv, rows, cols) isnan (uv(:, 1)) | (uv(:, 1) >= -0.5 & uv(:, 1) <= cols - 0.5 ...
                                                 & uv(:, 2) >= -0.5 & uv(:, 2) <= rows - 0.5);
  for v = 1:numel (pixels)
    out = find (~inside (pixels{v}, image_size(1), image_size(2)), 1);
    if (~isempty (out))
      message = sprintf (['%sView %d, corner %d at (u, v) = (%.6g, %.6g) lies outside the ' ...
                          'image of %d rows and %d cols (image_size [rows cols] = [%d %d]: ' ...
                          'u from -0.5 to %.1f, v from -0.5 to %.1f)'], lead, v, out, ...
                         pixels{v}(out, 1), pixels{v}(out, 2), image_size, image_size, ...
                         image_size(2) - 0.5, image_size(1) - 0.5);
      swapped = true;
      for w = 1:numel (pixels)
        swapped = swapped && all (inside (pixels{w}, image_size(2), image_size(1)));
      end
      if (swapped)
        message = sprintf (['%s; every corner lies inside an image of %d rows and %d cols: ' ...
                            'is image_size given as [cols rows]?'], message, image_size([2 1]));
      end
      error ('catadioptric:calibrate:outsideImage', '%s', message);
    end
  end
end
