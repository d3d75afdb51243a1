function [X, Y, Z, residual, steps] = script_refined_lift (module, handle, xi, form, u, v, tolerance, max_steps)
% [X, Y, Z, residual, steps] = script_refined_lift (MODULE, HANDLE, XI, FORM, u, v, TOLERANCE, MAX_STEPS)
%
% The refined lift in script code, as the classes computed it before the
% refinement moved into camera_kernels: the reference that `make bench`
% times the compiled refinement against and the tests compare it with.
% MODULE is 'dioptre' (a CataCamera handle) or 'meridian' (one OmniLines
% handle), XI the camera's mirror parameter, FORM 'sphere' or 'projective'.
% Needs matlab/ on the path for the function IDs.
%
% CataCamera starts from the module's lift (its ray normalised, for a ray)
% and takes pixels and Jacobians from the module's space2plane.  OmniLines'
% module has neither a ray nor a Jacobian: it starts from its sphere point
% and takes the Jacobian from central differences of its space2plane along
% two tangents of the sphere.  See refine_on_sphere for the method.

  ray = strcmp (form, 'projective');
  ids = UnifiedSphereCamera.FunctionIDs;
  if (strcmp (module, 'dioptre'))
    id = ids.dioptre;
    if (ray)
      [X, Y, Z] = dioptre (id.CataCamera_lift_projective, handle, u, v);
      [X, Y, Z] = normalised (X, Y, Z);
    else
      [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, handle, u, v);
    end
    project = @(k, x, y, z) dioptre (id.CataCamera_space2plane, handle, x, y, z);
    on_sheet = @(k, z) z + xi > 0 & 1 + xi .* z > 0;
    lambda = @(z) z + xi;
  else
    id = ids.meridian;
    [X, Y, Z] = meridian (id.OmniLines_lift_sphere, handle, u, v);
    project = @(k, x, y, z) tangent_differences (handle, x, y, z, id);
    on_sheet = @(k, z) xi - z > 0 & 1 - xi .* z > 0;
    lambda = @(z) z - xi;
  end
  [X, Y, Z, residual, steps] = refine_on_sphere (project, on_sheet, X, Y, Z, u, v, tolerance, max_steps);
  if (ray)
    l = lambda (Z);
    X = X ./ l;
    Y = Y ./ l;
    Z = Z ./ l;
  end
end

% Pixels of the points (x, y, z) of the unit sphere (columns) and the 2 x 3
% Jacobian of the pixel, column by column, from one call of the module's
% space2plane: the projection depends only on the direction, so the Jacobian
% is fixed by its derivatives along two tangents t1, t2 (central
% differences) and is zero along the point.
function [pu, pv, ux, vx, uy, vy, uz, vz] = tangent_differences (ptr, x, y, z, id)
  step = 1e-5;
  n = numel (x);
  % t1 = P x e_z, or P x e_x near the poles; t2 = P x t1.
  polar = abs (z) > 0.9;
  t1x = y .* ~polar;
  t1y = z .* polar - x .* ~polar;
  t1z = -y .* polar;
  [t1x, t1y, t1z] = normalised (t1x, t1y, t1z);
  t2x = y .* t1z - z .* t1y;
  t2y = z .* t1x - x .* t1z;
  t2z = x .* t1y - y .* t1x;
  [U, V] = meridian (id.OmniLines_space2plane, ptr, ...
                     [x; x + step * t1x; x - step * t1x; x + step * t2x; x - step * t2x], ...
                     [y; y + step * t1y; y - step * t1y; y + step * t2y; y - step * t2y], ...
                     [z; z + step * t1z; z - step * t1z; z + step * t2z; z - step * t2z]);
  U = reshape (U, n, 5);
  V = reshape (V, n, 5);
  pu = U(:, 1);
  pv = V(:, 1);
  du1 = (U(:, 2) - U(:, 3)) / (2 * step);
  dv1 = (V(:, 2) - V(:, 3)) / (2 * step);
  du2 = (U(:, 4) - U(:, 5)) / (2 * step);
  dv2 = (V(:, 4) - V(:, 5)) / (2 * step);
  ux = du1 .* t1x + du2 .* t2x;
  vx = dv1 .* t1x + dv2 .* t2x;
  uy = du1 .* t1y + du2 .* t2y;
  vy = dv1 .* t1y + dv2 .* t2y;
  uz = du1 .* t1z + du2 .* t2z;
  vz = dv1 .* t1z + dv2 .* t2z;
end
