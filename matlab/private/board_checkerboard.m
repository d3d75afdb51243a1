function board = board_checkerboard (sizes, square)
% board = board_checkerboard (SIZES, SQUARE)
%
% The checkerboard of CataCamera.checkerboard: SIZES [cols rows] inner
% corners (at least 3 each, as OpenCV's detectors need), squares of side
% SQUARE.  Corner k (0-based) is at (mod (k, cols), floor (k / cols)) *
% SQUARE on the board's plane z = 0.

  id = 'catadioptric:detect:board';
  if (~isnumeric (sizes) || ~isreal (sizes) || numel (sizes) ~= 2 ...
      || any (~isfinite (sizes(:))) || any (sizes(:) ~= round (sizes(:))) || any (sizes(:) < 3))
    error (id, 'CataCamera.checkerboard: [cols rows] must be two whole numbers of at least 3 (inner corners)');
  end
  if (prod (double (sizes)) > 1e6)
    error (id, 'CataCamera.checkerboard: at most 1e6 corners');
  end
  if (~isnumeric (square) || ~isreal (square) || ~isscalar (square) ...
      || ~isfinite (square) || ~(square > 0))
    error (id, 'CataCamera.checkerboard: square must be a positive finite number');
  end
  cols = double (sizes(1));
  rows = double (sizes(2));
  square = double (square);
  k = (0:cols * rows - 1).';
  board = struct ('kind', 'checkerboard', 'size', [cols rows], 'square', square, ...
                  'points', [mod(k, cols) * square, floor(k / cols) * square, zeros(numel (k), 1)]);
end
