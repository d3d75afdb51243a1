function [P, err] = triangulate_points (varargin)
% [P, err] = triangulate_points (CAM1, CAM2, R, T, UV1, UV2): the method
% triangulate of CataCamera (see its help).
%
% Each pixel is lifted exactly (the refined lift, 1e-9 px) to its ray,
% camera 2's in camera 1's frame; the midpoint of the two rays' closest
% points starts Gauss-Newton steps on the four pixel residuals (private/
% triangulate_refined), which end at the point of least squared
% reprojection error.  NaN where the rays are parallel (at the start, or
% seen from the point the steps end at), where either meets the other
% behind its camera, or where a pixel has no lift.

  method = 'CataCamera.triangulate';
  if (nargin ~= 6)
    expects (method, 'cam1, cam2, R, t, uv1 and uv2 (N x 2 pixels of each camera)');
  end
  [cam1, cam2, R, t, uv1, uv2] = varargin{:};
  triangulate_camera (method, cam1, 'cam1');
  triangulate_camera (method, cam2, 'cam2');
  [R, t] = stereo_pose (method, R, t);
  [uv1, uv2] = triangulate_pixels (method, uv1, uv2);
  if (isempty (uv1))
    P = zeros (0, 3);
    err = zeros (0, 2);
    return;
  end

  d1 = cam1.lift_sphere (uv1, 'Refine', true);
  d2 = cam2.lift_sphere (uv2, 'Refine', true) * R;   % R.' * d2, row by row
  c2 = -(t.' * R);                                    % camera 2's centre, -R.' * t
  % The closest points lambda1 * d1 and c2 + lambda2 * d2 of the two rays.
  a = sum (d1 .* d2, 2);
  b1 = d1 * c2.';
  b2 = d2 * c2.';
  s = sum (cross (d1, d2, 2) .^ 2, 2);               % sin^2 of the rays' angle
  lambda1 = (b1 - a .* b2) ./ s;
  lambda2 = (a .* b1 - b2) ./ s;
  P = (lambda1 .* d1 + c2 + lambda2 .* d2) / 2;
  bad = ~(s > triangulate_parallel () ^ 2) | ~(lambda1 > 0) | ~(lambda2 > 0);
  P(bad, :) = NaN;

  P = triangulate_refined (cam1, cam2, R, t, uv1, uv2, P);
  % In front of both cameras at the end too: along each ray, not against
  % it; and seen from the two centres at no less than the parallel angle
  % (nearly parallel rays that diverge have their least-squares point at
  % infinity, where the steps run off to).
  X2 = P * R.' + t.';
  to2 = P - c2;
  sine = sqrt (sum (cross (P, to2, 2) .^ 2, 2) ./ (sum (P .^ 2, 2) .* sum (to2 .^ 2, 2)));
  behind = ~(sum (P .* d1, 2) > 0) | ~(sum (X2 .* (d2 * R.'), 2) > 0) ...
           | ~(sine > triangulate_parallel ());
  P(behind, :) = NaN;
  X2(behind, :) = NaN;
  err = [hypot_rows(cam1.space2plane (P) - uv1), hypot_rows(cam2.space2plane (X2) - uv2)];
  % A point that a camera cannot see has no pixel there: none at all.
  unseen = any (isnan (err), 2) | any (isnan (P), 2);
  P(unseen, :) = NaN;
  err(unseen, :) = NaN;
end

function d = hypot_rows (e)
  d = hypot (e(:, 1), e(:, 2));
end
