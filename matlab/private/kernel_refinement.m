function refine = kernel_refinement (parameters, mirrored, id)
% refine = kernel_refinement (PARAMETERS, MIRRORED, ID)
%
% The refined lift of a camera in module camera_kernels (function ID ID):
% [X, Y, Z, residual, steps] = refine (u, v, FORM, TOLERANCE, MAX_STEPS) for
% pixels u, v of one size, FORM 'sphere' or 'projective', on one thread per
% processor.  PARAMETERS is the cell of the nine camera parameters xi, k1,
% k2, p1, p2, gamma1, gamma2, u0, v0: single values, or (OmniLines) arrays
% of one camera per element of the results; MIRRORED is true for
% OmniLines' mirrored sphere.

  mirrored = double (mirrored);
  if (all (cellfun (@isscalar, parameters)))
    refine = @(u, v, form, tolerance, max_steps) ...
        camera_kernels (id, parameters{:}, mirrored, form, u, v, tolerance, max_steps, 0);
  else
    refine = @(u, v, form, tolerance, max_steps) ...
        camera_kernels (id, laid_out (parameters, size (u)){:}, mirrored, form, u, v, ...
                        tolerance, max_steps, 0);
  end
end

% Each camera's parameters at the place of its pixel.
function p = laid_out (parameters, shape)
  p = cellfun (@(q) per_element (q, shape), parameters, 'UniformOutput', false);
end
