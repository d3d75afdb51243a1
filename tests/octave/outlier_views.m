## [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction)
## [...] = outlier_views (..., fraction, distance)
## The synthetic views of synthetic_views (same arguments up to FIELD,
## IMAGE_SIZE [rows cols]) with gross outliers: about FRACTION of each
## view's seen corners are moved by DISTANCE(1) to DISTANCE(2) pixels
## (default 8 to 30) in a random direction, staying on the image, with the
## random generator seeded with SEED + 1000.  A distance that leaves the
## image in every direction moves the corner to a random pixel of the image
## at least DISTANCE(1) away, or to the farthest corner of the image.
## OUTLIER{v} marks the moved corners of view v; CLEAN holds the pixels
## without noise or outliers.
function [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction, distance)
  if (nargin < 8)
    distance = [8 30];
  endif
  [points, board, ~, ~, clean] = synthetic_views (p, image_size, nviews, noise, seed, field);
  outlier = cell (1, nviews);
  rand ("seed", seed + 1000);
  limit = image_size([2 1]) - 1;   # the largest u and v
  on_image = @(q) all (q >= 0 & q <= limit, 2);
  for v = 1:nviews
    seen = find (! isnan (points{v}(:, 1)));
    pick = seen(rand (numel (seen), 1) < fraction);
    angle = 2 * pi * rand (numel (pick), 1);
    size_px = distance(1) + diff (distance) * rand (numel (pick), 1);
    moved = points{v}(pick, :) + [size_px .* cos(angle), size_px .* sin(angle)];
    for k = find (! on_image (moved)).'
      moved(k, :) = moved_on_image (points{v}(pick(k), :), distance, limit, on_image);
    endfor
    points{v}(pick, :) = moved;
    outlier{v} = false (rows (board), 1);
    outlier{v}(pick) = true;
  endfor
endfunction

function q = moved_on_image (from, distance, limit, on_image)
  for try_ = 1:100
    d = distance(1) + diff (distance) * rand ();
    a = 2 * pi * rand ();
    q = from + d * [cos(a), sin(a)];
    if (on_image (q))
      return;
    endif
  endfor
  for try_ = 1:100
    q = rand (1, 2) .* limit;
    if (norm (q - from) >= distance(1))
      return;
    endif
  endfor
  corners = [0 0; limit(1) 0; 0 limit(2); limit];
  [~, far] = max (sum ((corners - from) .^ 2, 2));
  q = corners(far, :);
endfunction
