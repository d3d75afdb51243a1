## [points, board, R, t, clean] = synthetic_views (p, image_size, nviews, noise, seed, field)
## A synthetic calibration set: a 9 x 7 board of 30 mm squares seen NVIEWS
## times by the camera of parameters P (xi k1 k2 p1 p2 gamma1 gamma2 u0 v0)
## in an image of IMAGE_SIZE [rows cols], with Gaussian corner noise of NOISE pixels (per coordinate) and the
## random generator seeded with SEED.  The boards face the camera at 0.25 to
## 0.6 m, tilted up to 35 degrees, their centres up to FIELD degrees off the
## axis.  Corners outside the image or beyond what the camera sees are NaN
## rows, so views are partial; CLEAN holds the same pixels without noise.
## The pixels are computed here from the model's formulas, not by the
## modules.
function [points, board, R, t, clean] = synthetic_views (p, image_size, nviews, noise, seed, field)
  [bx, by] = meshgrid (0:8, 0:6);
  board = [bx(:), by(:), zeros(numel (bx), 1)] * 0.03;
  board(:, 1:2) -= mean (board(:, 1:2));
  rand ("seed", seed);
  randn ("seed", seed);
  points = cell (1, nviews);
  clean = cell (1, nviews);
  R = zeros (3, 3, nviews);
  t = zeros (3, nviews);
  v = 0;
  while (v < nviews)
    off = field * sqrt (rand ()) * pi / 180;
    az = 2 * pi * rand ();
    dir = [sin(off) * cos(az); sin(off) * sin(az); cos(off)];
    dist = 0.25 + 0.35 * rand ();
    ## The board's z axis points away from the camera, then a random tilt.
    z = dir;
    x = cross ([0; 1; 0], z);
    if (norm (x) < 1e-6)
      x = [1; 0; 0];
    endif
    x /= norm (x);
    y = cross (z, x);
    tilt = rotation_matrix (randn (3, 1) .* [0.35; 0.35; 0.5]);
    Rv = [x y z] * tilt;
    tv = dist * dir;
    P = Rv * board.' + tv;
    [u, vv, visible] = project (p, P);
    uv = [u(:), vv(:)] + noise * randn (numel (u), 2);
    inside = visible(:) & uv(:, 1) >= 0 & uv(:, 1) <= image_size(2) - 1 ...
             & uv(:, 2) >= 0 & uv(:, 2) <= image_size(1) - 1;
    if (nnz (inside) < 12)
      continue;
    endif
    uv(! inside, :) = NaN;
    v += 1;
    points{v} = uv;
    clean{v} = [u(:), vv(:)];
    clean{v}(! inside, :) = NaN;
    R(:, :, v) = Rv;
    t(:, v) = tv;
  endwhile
endfunction

## The unified sphere projection, with the part of space the camera sees:
## in front of the projection centre (z + xi*r > 0) and, for xi > 1, short
## of the fold where lifting turns back (1 + xi*z/r > 0).
function [u, v, visible] = project (p, P)
  [xi, k1, k2, p1, p2, g1, g2, u0, v0] = num2cell (p){:};
  r = sqrt (sum (P .^ 2, 1));
  d = P(3, :) + xi * r;
  mx = P(1, :) ./ d;
  my = P(2, :) ./ d;
  r2 = mx .^ 2 + my .^ 2;
  radial = k1 * r2 + k2 * r2 .^ 2;
  dx = mx .* radial + 2 * p1 * mx .* my + p2 * (r2 + 2 * mx .^ 2);
  dy = my .* radial + 2 * p2 * mx .* my + p1 * (r2 + 2 * my .^ 2);
  u = g1 * (mx + dx) + u0;
  v = g2 * (my + dy) + v0;
  visible = d > 0 & 1 + min (xi, 1e9) * P(3, :) ./ r > 0.05;
  if (xi <= 1)
    visible = d > 1e-3 * r;
  endif
endfunction
