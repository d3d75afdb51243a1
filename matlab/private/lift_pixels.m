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
%   lambda (Z)                    the scale of the ray of the sphere points
%                                 of heights Z: ray = point / lambda
%   [X, Y, Z, residual, steps] = refine (u, v, form, tolerance, max_steps)
%                                 the refined lift (kernel_refinement) of
%                                 pixels of one size or single values, form
%                                 'sphere' or 'projective'
%   single                        true for one live camera (refining)
%
% The options are read before the module is called.  Without 'Refine', true
% the lift is the module's (a ray, where the module has no ray function, is
% the module's sphere point divided by its lambda) and residual and steps,
% when asked for, are the round-trip error in pixels of the module's points
% and zeros; otherwise they are [].  With 'Refine', true the pixels are
% refined (a ray is the refined sphere point divided by its lambda, so its X
% and Y are the undistorted point); unless they are plain doubles of one
% size (or single values) for one live camera, which the module's lift is
% sure to take, the module's lift runs first, to check them and the camera
% with the module's messages and to give the results' size.

  refine = false;
  if (~isempty (options))
    [refine, tolerance, max_steps] = lift_options (method, options);
  end
  ray = strcmp (method, 'lift_projective');
  forms = {'sphere', 'projective'};
  if (refine && camera.single && plain_pixels (u, v))
    [X, Y, Z, residual, steps] = camera.refine (u, v, forms{ray + 1}, tolerance, max_steps);
    return;
  end
  module_ray = ray && ~isempty (camera.ray);
  if (module_ray)
    [X, Y, Z] = camera.ray (u, v);
  else
    [X, Y, Z] = camera.sphere (u, v);
  end

  residual = [];
  steps = [];
  if (refine)
    % The pixels and cameras broadcast there as here.
    [X, Y, Z, residual, steps] = camera.refine (u, v, forms{ray + 1}, tolerance, max_steps);
    return;
  elseif (nout > 3)
    % The module's own points, which its projection takes back to the pixels
    % (a derived ray is made below and points away from them for OmniLines).
    % The module reads only the real parts of the pixels.
    [pu, pv] = camera.pixels (X, Y, Z);
    residual = hypot (pu - real (u), pv - real (v));
    steps = zeros (size (X));
  end

  if (ray && ~module_ray)
    lambda = camera.lambda (Z);
    X = X ./ lambda;
    Y = Y ./ lambda;
    Z = Z ./ lambda;
  end
end

% Full double arrays of at most four dimensions, of one size or one of them a
% single value: the pixels every module lift takes as they are.
function plain = plain_pixels (u, v)
  plain = isa (u, 'double') && isa (v, 'double') && ~issparse (u) && ~issparse (v) ...
          && ndims (u) <= 4 && ndims (v) <= 4 ...
          && (isscalar (u) || isscalar (v) || isequal (size (u), size (v)));
end
