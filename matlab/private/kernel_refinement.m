function refine = kernel_refinement (parameters, mirrored, id)
% refine = kernel_refinement (PARAMETERS, MIRRORED, ID)
%
% The refined lift of a camera in module camera_kernels (function ID ID):
% [X, Y, Z, residual, steps] = refine (u, v, FORM, TOLERANCE, MAX_STEPS) for
% pixels u, v, FORM 'sphere' or 'projective', on one thread per processor.
% PARAMETERS is the cell of the nine camera parameters xi, k1, k2, p1, p2,
% gamma1, gamma2, u0, v0: single values, or (OmniLines) arrays of one camera
% per element of the results; MIRRORED is true for OmniLines' mirrored
% sphere.  The module broadcasts as the lifts do: every argument of one size
% or a single value, and the results of that size.

  mirrored = double (mirrored);
  refine = @(u, v, form, tolerance, max_steps) ...
      module_call ('catadioptric:arguments', @camera_kernels, id, parameters{:}, mirrored, ...
                   form, u, v, tolerance, max_steps, 0);
end
