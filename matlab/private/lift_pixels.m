function [X, Y, Z, residual, steps] = lift_pixels (camera, method, options, nout, u, v)
% [X, Y, Z, residual, steps] = lift_pixels (CAMERA, METHOD, OPTIONS, NOUT, u, v)
%
% The lifting methods of CataCamera and OmniLines: METHOD ('lift_sphere' or
% 'lift_projective') of the pixels u, v, with the call's name-value OPTIONS
% (lift_options) and NOUT outputs asked for.  CAMERA is what the class tells
% the flow about its camera, a struct of functions:
%   [X, Y, Z] = sphere (u, v)     the module's lift to the unit sphere
%   [X, Y, Z] = ray (u, v)        the module's lift to projective rays, which
%                                 point the way of the sphere point; [] where
%                                 the module has none
%   [pu, pv] = pixels (x, y, z)   the module's projection of points to pixels
%   project, on_sheet             the camera for refine_on_sphere
%   lambda (Z)                    the scale of the ray of the sphere points
%                                 of heights Z: ray = point / lambda
%
% The options are read before the module is called.  Without 'Refine', true
% the lift is the module's (a ray, where the module has no ray function, is
% the module's sphere point divided by its lambda) and residual and steps,
% when asked for, are the round-trip error in pixels of the module's points
% and zeros; otherwise they are [].  With 'Refine', true the module's points
% are refined on the sphere (a module's ray normalised back to its sphere
% point first), and a ray is the refined sphere point divided by its lambda,
% so its X and Y are the undistorted point.

  refine = false;
  if (~isempty (options))
    [refine, tolerance, max_steps] = lift_options (method, options);
  end
  ray = strcmp (method, 'lift_projective');
  module_ray = ray && ~isempty (camera.ray);
  if (module_ray)
    [X, Y, Z] = camera.ray (u, v);
  else
    [X, Y, Z] = camera.sphere (u, v);
  end

  residual = [];
  steps = [];
  if (refine)
    if (module_ray)
      [X, Y, Z] = normalised (X, Y, Z);
    end
    [X, Y, Z, residual, steps] = refine_on_sphere (camera.project, camera.on_sheet, ...
                                                   X, Y, Z, u, v, tolerance, max_steps);
  elseif (nout > 3)
    % The module's own points, which its projection takes back to the pixels
    % (a derived ray is made below and points away from them for OmniLines).
    % The module reads only the real parts of the pixels.
    [pu, pv] = camera.pixels (X, Y, Z);
    residual = hypot (pu - real (u), pv - real (v));
    steps = zeros (size (X));
  end

  if (ray && (refine || ~module_ray))
    lambda = camera.lambda (Z);
    X = X ./ lambda;
    Y = Y ./ lambda;
    Z = Z ./ lambda;
  end
end
