function P = triangulate_refined (cam1, cam2, R, t, uv1, uv2, P)
% P = triangulate_refined (CAM1, CAM2, R, T, UV1, UV2, P)
%
% Gauss-Newton steps from the N x 3 points P (camera 1's frame; NaN rows
% stay NaN) on the squared distances of their pixels in both cameras to
% UV1 and UV2, with the Jacobians of space2plane (camera 2's turned by R).
% A step is kept only where it lowers that sum, and halved where it does
% not, four times at most; a point stops there, when its step is below
% 1e-15 of its distance, or after 30 steps.

  active = find (all (isfinite (P), 2));
  scale = ones (numel (active), 1);
  pixels = [uv1 uv2];
  [cost, r, J] = residuals (cam1, cam2, R, t, pixels(active, :), P(active, :));
  for k = 1:30
    if (isempty (active))
      break;
    end
    step = -solve_normal (J, r) .* scale;
    trial = P(active, :) + step;
    kept = residuals (cam1, cam2, R, t, pixels(active, :), trial) <= cost;
    P(active(kept), :) = trial(kept, :);
    scale(kept) = 1;
    scale(~kept) = scale(~kept) / 2;
    going = sqrt (sum (step .^ 2, 2)) > 1e-15 * sqrt (sum (trial .^ 2, 2)) & scale >= 1 / 16;
    active = active(going);
    scale = scale(going);
    [cost, r, J] = residuals (cam1, cam2, R, t, pixels(active, :), P(active, :));
  end
end

% For the points X (N x 3) and their observed pixels [uv1 uv2] (N x 4):
% the sum of squared pixel residuals (N x 1), the residuals r (N x 4:
% camera 1's u, v, camera 2's u, v) and their Jacobian J (4 x 3 x N).
function [cost, r, J] = residuals (cam1, cam2, R, t, pixels, X)
  n = size (X, 1);
  X2 = X * R.' + t.';
  if (nargout > 1)
    [q1, J1] = cam1.space2plane (X);
    [q2, J2] = cam2.space2plane (X2);
    % d(pixel 2) / d(X) = J2 * R, point by point.
    J2 = reshape (reshape (permute (J2, [1 3 2]), 2 * n, 3) * R, 2, n, 3);
    J = cat (1, J1, permute (J2, [1 3 2]));
  else
    q1 = cam1.space2plane (X);
    q2 = cam2.space2plane (X2);
  end
  r = [q1 q2] - pixels;
  cost = sum (r .^ 2, 2);
end

% The Gauss-Newton step of each point: the solution s of (J' * J) * s =
% J' * r, N x 3, by cofactors of the symmetric 3 x 3 matrix.
function s = solve_normal (J, r)
  g = squeeze (sum (J .* permute (r, [2 3 1]), 1));   % 3 x N
  g = reshape (g, 3, []);
  a = @(i, j) reshape (sum (J(:, i, :) .* J(:, j, :), 1), 1, []);
  a11 = a (1, 1);  a12 = a (1, 2);  a13 = a (1, 3);
  a22 = a (2, 2);  a23 = a (2, 3);  a33 = a (3, 3);
  c11 = a22 .* a33 - a23 .^ 2;
  c12 = a13 .* a23 - a12 .* a33;
  c13 = a12 .* a23 - a13 .* a22;
  c22 = a11 .* a33 - a13 .^ 2;
  c23 = a12 .* a13 - a11 .* a23;
  c33 = a11 .* a22 - a12 .^ 2;
  d = a11 .* c11 + a12 .* c12 + a13 .* c13;
  s = [(c11 .* g(1, :) + c12 .* g(2, :) + c13 .* g(3, :)) ./ d; ...
       (c12 .* g(1, :) + c22 .* g(2, :) + c23 .* g(3, :)) ./ d; ...
       (c13 .* g(1, :) + c23 .* g(2, :) + c33 .* g(3, :)) ./ d].';
end
