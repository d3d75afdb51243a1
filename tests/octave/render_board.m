## [img, truth] = render_board (cam, board, R, t, image_size, blur, noise, quality, seed)
## A grey uint8 image of size IMAGE_SIZE ([rows cols]) of BOARD (a struct of
## CataCamera.checkerboard or CataCamera.charuco) seen by the camera CAM with
## X_camera = R * X_board + t.  Every pixel is sampled at 3 x 3 points, each
## lifted to its ray with lift_sphere (..., 'Refine', true) and met with
## the board's plane, where the pattern is evaluated (a checkerboard with a
## white margin of one square, a ChArUco board as OpenCV draws it, a grey
## background beyond); then a Gaussian blur of BLUR pixels, noise of NOISE
## grey levels (seeded with SEED) and a round trip through a JPEG file of
## QUALITY (no file: QUALITY 0).  TRUTH is N x 2: each corner projected by
## the camera (0-based pixels), NaN where the camera does not see it.
function [img, truth] = render_board (cam, board, R, t, image_size, blur, noise, quality, seed)
  rows = image_size(1);
  cols = image_size(2);
  [u, v] = meshgrid (0:cols - 1, 0:rows - 1);
  offsets = [-1 0 1] / 3;
  sum_value = zeros (rows, cols);
  pattern = board_pattern (board);
  for du = offsets
    for dv = offsets
      [X, Y, Z] = cam.lift_sphere (u + du, v + dv, "Refine", true);
      d = [X(:), Y(:), Z(:)];
      s = (R(:, 3)' * t) ./ (d * R(:, 3));
      P = s .* d - t';
      xy = P * R(:, 1:2);
      value = pattern (xy(:, 1), xy(:, 2));
      value(!(s > 0) | any (!isfinite (xy), 2)) = 128;
      sum_value += reshape (value, rows, cols);
    endfor
  endfor
  img = sum_value / 9;
  if (blur > 0)
    r = ceil (3 * blur);
    g = exp (-(-r:r) .^ 2 / (2 * blur ^ 2));
    g /= sum (g);
    img = conv2 (g, g, img, "same");
  endif
  randn ("seed", seed);
  img = uint8 (img + noise * randn (rows, cols));
  if (quality > 0)
    file = [tempname() ".jpg"];
    imwrite (img, file, "Quality", quality);
    img = imread (file);
    delete (file);
  endif
  P = R * board.points' + t;
  [pu, pv] = cam.space2plane (P(1, :)', P(2, :)', P(3, :)');
  truth = [pu, pv];
  outside = !(pu >= 0 & pu <= cols - 1 & pv >= 0 & pv <= rows - 1);
  truth(outside | any (!isfinite (truth), 2), :) = NaN;
endfunction

## value = pattern (x, y) of the board's plane, 0 (black) to 255 (white).
function f = board_pattern (board)
  s = board.square;
  switch (board.kind)
    case "checkerboard"
      cols = board.size(1);
      rows = board.size(2);
      f = @(x, y) checker_value (floor (x / s) + 1, floor (y / s) + 1, cols, rows);
    case "charuco"
      per_square = 40;
      ids = UnifiedSphereCamera.FunctionIDs.camera_detection;
      texture = double (camera_detection (ids.charuco_image, board.size(1), board.size(2), ...
                                          board.square, board.marker, board.dictionary, per_square));
      f = @(x, y) texture_value (texture, floor (x / s * per_square), floor (y / s * per_square));
  endswitch
endfunction

function value = checker_value (i, j, cols, rows)
  value = 255 * ones (size (i));
  value(mod (i + j, 2) == 0 & i >= 0 & i <= cols & j >= 0 & j <= rows) = 0;
  value(i < 0 | i > cols + 1 | j < 0 | j > rows + 1) = 128;
endfunction

function value = texture_value (texture, c, r)
  value = 128 * ones (size (c));
  inside = c >= 0 & c < columns (texture) & r >= 0 & r < rows (texture);
  value(inside) = texture(r(inside) + 1 + rows (texture) * c(inside));
  margin = !inside & c >= -40 & c < columns (texture) + 40 & r >= -40 & r < rows (texture) + 40;
  value(margin) = 255;
endfunction
