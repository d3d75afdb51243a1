## [points1, points2, board, truth] = stereo_views (p1, p2, R, t, image_size, nviews, noise, seed, only, fraction)
## A synthetic rig's calibration set: a 9 x 7 board seen NVIEWS times by the
## cameras of parameters P1 and P2 (xi k1 k2 p1 p2 gamma1 gamma2 u0 v0), camera
## 2 at X2 = R * X1 + t, both with images of IMAGE_SIZE [rows cols].  The
## board's squares grow with the baseline (30 mm up to a baseline of 0.35 m),
## and it faces the rig from up to 75 degrees aside and 52 up or down, at
## one to 1.6 times max (0.25 m, baseline) from the
## point between the cameras, tilted up to 20 degrees.  Gaussian corner noise
## of NOISE pixels per coordinate, the random generator seeded with SEED;
## ONLY (V x 1, 0 for both) names the one camera that sees view k; about
## FRACTION of each camera's seen corners are moved 8 to 30 pixels, staying
## on the image.  Corners off the image or more than 85 degrees off a
## camera's axis are NaN rows.  TRUTH has board_R (3 x 3 x V) and board_t
## (3 x V) in camera 1's frame, clean (V x 2 cell of the pixels without
## noise or outliers) and outlier (V x 2 cell of logical).  The pixels come
## from the module dioptre's space2plane of the true cameras.
function [points1, points2, board, truth] = stereo_views (p1, p2, R, t, image_size, nviews, noise, seed, only, fraction)
  centre2 = -R.' * t;
  baseline = norm (centre2);
  square = 0.03 * max (1, baseline / 0.35);
  [bx, by] = meshgrid (0:8, 0:6);
  board = [bx(:), by(:), zeros(numel (bx), 1)] * square;
  board(:, 1:2) -= mean (board(:, 1:2));
  cams = {quiet_camera(p1, image_size), quiet_camera(p2, image_size)};
  rand ("seed", seed);
  randn ("seed", seed);
  near = max (0.25, baseline);
  truth.board_R = zeros (3, 3, nviews);
  truth.board_t = zeros (3, nviews);
  truth.clean = cell (nviews, 2);
  truth.outlier = cell (nviews, 2);
  points = cell (nviews, 2);
  v = 0;
  while (v < nviews)
    middle = centre2 / 2;
    az = 2.6 * (rand () - 0.5);
    el = 1.8 * (rand () - 0.5);
    dir = [sin(az) * cos(el); sin(el); cos(az) * cos(el)];
    tv = middle + near * (1 + 0.6 * rand ()) * dir;
    z = (tv - middle) / norm (tv - middle);
    x = cross ([0; 1; 0], z);
    x /= norm (x);
    Rv = [x, cross(z, x), z] * rotation_matrix (0.35 * (2 * rand (3, 1) - 1));
    P1 = Rv * board.' + tv;
    P2 = R * P1 + t;
    ok = true;
    for c = 1:2
      P = {P1, P2}{c};
      [u, w] = cams{c}.space2plane (P(1, :), P(2, :), P(3, :));
      clean = [u(:), w(:)];
      seen = P(3, :).' ./ sqrt (sum (P .^ 2, 1)).' > cosd (85) ...
             & all (clean >= 0 & clean <= image_size([2 1]) - 1, 2);
      uv = clean + noise * randn (size (clean));
      uv(! seen, :) = NaN;
      clean(! seen, :) = NaN;
      ok = ok && nnz (seen) >= 12;
      points{v + 1, c} = uv;
      truth.clean{v + 1, c} = clean;
    endfor
    if (! ok)
      continue;
    endif
    v += 1;
    truth.board_R(:, :, v) = Rv;
    truth.board_t(:, v) = tv;
  endwhile
  limit = image_size([2 1]) - 1;
  for v = 1:nviews
    for c = 1:2
      if (only(v) != 0 && only(v) != c)
        points{v, c}(:) = NaN;
        truth.clean{v, c}(:) = NaN;
      endif
      seen = find (! isnan (points{v, c}(:, 1)));
      pick = seen(rand (numel (seen), 1) < fraction);
      truth.outlier{v, c} = false (rows (board), 1);
      truth.outlier{v, c}(pick) = true;
      if (isempty (pick))
        continue;
      endif
      a = 2 * pi * rand (numel (pick), 1);
      d = 8 + 22 * rand (numel (pick), 1);
      moved = points{v, c}(pick, :) + [d .* cos(a), d .* sin(a)];
      ## Moved the other way where the image ends.
      flip = find (any (moved < 0 | moved > limit, 2));
      for k = flip.'
        moved(k, :) = points{v, c}(pick(k), :) - d(k) * [cos(a(k)), sin(a(k))];
      endfor
      moved = min (max (moved, 0), limit);
      points{v, c}(pick, :) = moved;
    endfor
  endfor
  points1 = points(:, 1);
  points2 = points(:, 2);
endfunction

function cam = quiet_camera (p, image_size)
  names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
  s = cell2struct (num2cell (p(:)), names(:), 1);
  s.image_size = image_size;
  cam = CataCamera.from_parameters (s, "Quiet", true);
endfunction
