function [X, Y, Z, residual, steps] = refine_on_sphere (project, on_sheet, X0, Y0, Z0, u, v, tolerance, max_steps)
% [X, Y, Z, residual, steps] = refine_on_sphere (PROJECT, ON_SHEET, X0, Y0, Z0, u, v, TOLERANCE, MAX_STEPS)
%
% Gauss-Newton refinement of lifted points on the unit sphere.  X0, Y0, Z0 are
% the module's lift of the pixels u, v (doubles of one size; u and v as the
% module was given them, single values or of that size, of which only the
% real parts count, as for the module); each point is moved on the sphere
% until it projects to its pixel within TOLERANCE pixels.
%
%   [pu, pv, ux, vx, uy, vy, uz, vz] = PROJECT (k, x, y, z) projects the
%   points (x, y, z) (columns) of the elements k (linear indices into the
%   result): their pixels and the Jacobian of the pixel with respect to the
%   point, column by column (ux = du/dx, vx = dv/dx, ...).
%   ON_SHEET (k, z) is true for the points of the unit sphere with heights z
%   on the part of the sphere the lift maps onto: a step is shortened until
%   it stays there, so that no pixel converges to a point of the other sheet
%   that projects to the same pixel.
%
% One step: r = (u, v) - pixel of P; delta = J' * ((J * J') \ r), the
% correction of least length (the projection depends only on the direction,
% so the rows of J are orthogonal to P and delta lies in the tangent plane);
% P = (P + t*delta) / |P + t*delta|.  A candidate is kept only when it brings
% the pixel closer; otherwise t is halved from the last kept point.  Every
% pixel stops on its own once its residual is at most TOLERANCE.  A pixel
% that has not got there after MAX_STEPS candidates, whose start is not
% finite, or whose Jacobian is singular is NaN: near the fold of a mirror
% with xi > 1 these are the pixels the model has no inverse for.  A pixel
% whose start is already within TOLERANCE keeps the module's point bit for
% bit.  All pixels still refining are projected in one PROJECT call per step.
%
% residual: the round-trip error in pixels of each returned point (NaN with
% it).  steps: the number of candidates each pixel took after its start.

  shape = size (X0);
  [X, Y, Z, residual] = deal (NaN (shape));
  steps = zeros (shape);

  % Every element's pixel; the module reads only their real parts.
  u = real (u) .* ones (shape);
  v = real (v) .* ones (shape);
  % Columns throughout: a row indexed by a column of indices stays a row.
  [u, v, X0, Y0, Z0] = deal (u(:), v(:), X0(:), Y0(:), Z0(:));

  % The pixels k still refining: their targets tu, tv, the last kept point
  % b and its error best, the step d from it, the step's fraction t and the
  % candidate c.
  k = find (isfinite (X0) & isfinite (Y0) & isfinite (Z0));
  tu = u(k);
  tv = v(k);
  cx = X0(k);
  cy = Y0(k);
  cz = Z0(k);
  [bx, by, bz] = deal (cx, cy, cz);
  best = Inf (size (k));
  [dx, dy, dz] = deal (zeros (size (k)));
  t = ones (size (k));

  for step = 0:max_steps
    if (isempty (k))
      break;
    end
    [pu, pv, ux, vx, uy, vy, uz, vz] = project (k, cx, cy, cz);
    ru = tu - pu;
    rv = tv - pv;
    e = hypot (ru, rv);
    kept = e < best;
    bx(kept) = cx(kept);
    by(kept) = cy(kept);
    bz(kept) = cz(kept);
    best(kept) = e(kept);
    done = best <= tolerance;
    X(k(done)) = bx(done);
    Y(k(done)) = by(done);
    Z(k(done)) = bz(done);
    residual(k(done)) = best(done);
    if (step == max_steps)
      break;
    end

    % A new step from every point just kept, a shorter one from the others.
    go = ~done & isfinite (best);
    fresh = go & kept;
    [ru, rv, ux, uy, uz, vx, vy, vz] = select (fresh, ru, rv, ux, uy, uz, vx, vy, vz);
    a = ux .* ux + uy .* uy + uz .* uz;
    b = ux .* vx + uy .* vy + uz .* vz;
    c = vx .* vx + vy .* vy + vz .* vz;
    det = a .* c - b .* b;
    wu = (c .* ru - b .* rv) ./ det;
    wv = (a .* rv - b .* ru) ./ det;
    dx(fresh) = wu .* ux + wv .* vx;
    dy(fresh) = wu .* uy + wv .* vy;
    dz(fresh) = wu .* uz + wv .* vz;
    t(fresh) = 1;
    t(~kept) = t(~kept) / 2;
    [k, tu, tv, bx, by, bz, best, dx, dy, dz, t] = ...
        select (go, k, tu, tv, bx, by, bz, best, dx, dy, dz, t);

    % Candidates, shortened until they stay on the lift's sheet.  A pixel
    % whose step is not finite (singular Jacobian) or cannot be shortened
    % onto the sheet stops here.
    [cx, cy, cz] = along (bx, by, bz, t, dx, dy, dz);
    off = ~on_sheet (k, cz);
    for halving = 1:52
      if (~any (off))
        break;
      end
      t(off) = t(off) / 2;
      [cx(off), cy(off), cz(off)] = along (bx(off), by(off), bz(off), t(off), ...
                                           dx(off), dy(off), dz(off));
      off(off) = ~on_sheet (k(off), cz(off));
    end
    go = ~off & isfinite (cx) & isfinite (cy) & isfinite (cz);
    [k, tu, tv, bx, by, bz, best, dx, dy, dz, t, cx, cy, cz] = ...
        select (go, k, tu, tv, bx, by, bz, best, dx, dy, dz, t, cx, cy, cz);
    steps(k) = steps(k) + 1;
  end
end

% The point reached from b by t times the step d, back on the sphere.
function [x, y, z] = along (bx, by, bz, t, dx, dy, dz)
  [x, y, z] = normalised (bx + t .* dx, by + t .* dy, bz + t .* dz);
end

% The elements selected by the logical mask keep of every argument.
function varargout = select (keep, varargin)
  varargout = varargin;
  if (~all (keep))
    keep = find (keep);
    for a = 1:numel (varargin)
      varargout{a} = varargin{a}(keep);
    end
  end
end
