function [Knew, out_size] = panorama_matrix (width, height, elevation)
% [Knew, out_size] = panorama_matrix (WIDTH, HEIGHT, ELEVATION)
%
% The camera matrix of a cylindrical panorama of WIDTH columns: the full 360
% degrees of azimuth across the width (column j at azimuth 360*(j+0.5)/WIDTH
% - 180 degrees), and the elevations ELEVATION = [lo hi] in degrees above
% the plane z = 0 (towards the mirror's axis, +z) across the height, hi on
% the top row and lo on the bottom one.  HEIGHT [] makes pixels square at
% elevation 0.

  if (~isscalar (width) || ~isnumeric (width) || ~isreal (width) || ~(width >= 1) ...
      || ~(width <= flintmax) || width ~= fix (width))
    error ('catadioptric:options', 'Option Width must be a positive integer');
  end
  if (numel (elevation) ~= 2 || ~isnumeric (elevation) || ~isreal (elevation) || ~(elevation(1) < elevation(2)) ...
      || ~(elevation(1) > -90) || ~(elevation(2) < 90))
    error ('catadioptric:options', 'Option Elevation must be [lo hi] in degrees, -90 < lo < hi < 90');
  end
  fx = width / (2 * pi);
  span = tand (elevation(2)) - tand (elevation(1));
  if (isempty (height))
    height = max (2, round (fx * span) + 1);
  end
  if (~isscalar (height) || ~isnumeric (height) || ~isreal (height) || ~(height >= 2) ...
      || ~(height <= flintmax) || height ~= fix (height))
    error ('catadioptric:options', 'Option Height must be an integer of at least 2');
  end
  fy = -(height - 1) / span;
  Knew = [fx 0 width/2 - 0.5; 0 fy -fy * tand(elevation(2)); 0 0 1];
  out_size = [height width];
end
