function [pixels, board, nviews] = checked_views (points, board, name)
% [pixels, board, nviews] = checked_views (POINTS, BOARD)
% [...] = checked_views (POINTS, BOARD, NAME)
%
% The views of a calibration as one double matrix each (N x 2, the board's
% N rows; any row with a NaN is a corner not seen) and the board as N x 3;
% errors catadioptric:calibrate:...  NAME (default 'points') names the
% argument in the messages; any other name leads the views' messages.

  if (nargin < 3)
    name = 'points';
  end
  lead = '';
  if (~strcmp (name, 'points'))
    lead = [name ': '];
  end
  if (~iscell (points) || isempty (points))
    error ('catadioptric:calibrate:noViews', ...
           '%s must be a non-empty cell array with one N x 2 matrix per view', name);
  end
  if (~isnumeric (board) || ~isreal (board) || ~ismatrix (board) ...
      || ~any (size (board, 2) == [2 3]) || size (board, 1) < 1)
    error ('catadioptric:calibrate:board', 'board must be a real N x 2 or N x 3 matrix');
  end
  board = double (board);
  if (~all (isfinite (board(:))))
    error ('catadioptric:calibrate:board', 'board coordinates must be finite');
  end
  if (size (board, 2) == 2)
    board(:, 3) = 0;
  end
  N = size (board, 1);
  nviews = numel (points);
  pixels = cell (1, nviews);
  for v = 1:nviews
    uv = points{v};
    if (~isnumeric (uv) || ~isreal (uv) || ~ismatrix (uv) || size (uv, 2) ~= 2)
      error ('catadioptric:calibrate:viewShape', ...
             '%sView %d is not an N x 2 matrix of real pixel coordinates', lead, v);
    end
    if (size (uv, 1) ~= N)
      error ('catadioptric:calibrate:countMismatch', ...
             '%sView %d has %d rows but the board has %d corners', lead, v, size (uv, 1), N);
    end
    uv = double (uv);
    if (any (isinf (uv(:))))
      error ('catadioptric:calibrate:viewShape', ...
             '%sView %d has infinite pixel coordinates (a corner not seen is a row of NaN)', ...
             lead, v);
    end
    uv(any (isnan (uv), 2), :) = NaN;
    pixels{v} = uv;
  end
end
