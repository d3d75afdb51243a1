function rgb = scene_texture (theta, lambda)
% rgb = scene_texture (THETA, LAMBDA)
%
% A procedural scene on the sphere of directions, in the camera's frame: a
% coloured grid over the angle THETA from the mirror's axis +z (0 to pi) and
% the longitude LAMBDA about it (-pi to pi), the direction being
% (sin THETA cos LAMBDA, sin THETA sin LAMBDA, cos THETA).  The colour
% changes slowly with both angles; dark lines mark every 15 degrees of each.
% RGB is uint8 of size [size(THETA) 3] (THETA a matrix); NaN angles are black.

  deg = 180 / pi;
  on_line = @(x) abs (mod (x * deg + 7.5, 15) - 7.5) < 0.75;
  shade = 1 - 0.8 * (on_line (theta) | on_line (lambda));
  r = (0.55 + 0.45 * cos (lambda)) .* shade;
  g = (0.55 + 0.45 * cos (2 * theta)) .* shade;
  b = (0.55 + 0.45 * sin (theta + lambda)) .* shade;
  rgb = uint8 (255 * cat (3, r, g, b));
  rgb(repmat (isnan (theta) | isnan (lambda), [1 1 3])) = 0;
end
