## [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction)
## The synthetic views of synthetic_views (same arguments up to FIELD) with
## gross outliers: about FRACTION of each view's seen corners are moved by 8
## to 30 pixels in a random direction, with the random generator seeded with
## SEED + 1000.  OUTLIER{v} marks the moved corners of view v; CLEAN holds
## the pixels without noise or outliers.
function [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction)
  [points, board, ~, ~, clean] = synthetic_views (p, image_size, nviews, noise, seed, field);
  outlier = cell (1, nviews);
  rand ("seed", seed + 1000);
  for v = 1:nviews
    seen = find (! isnan (points{v}(:, 1)));
    pick = seen(rand (numel (seen), 1) < fraction);
    angle = 2 * pi * rand (numel (pick), 1);
    size_px = 8 + 22 * rand (numel (pick), 1);
    points{v}(pick, :) += [size_px .* cos(angle), size_px .* sin(angle)];
    outlier{v} = false (rows (board), 1);
    outlier{v}(pick) = true;
  endfor
endfunction
