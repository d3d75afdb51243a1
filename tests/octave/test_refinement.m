## The refined lift of CataCamera and OmniLines ('Refine', true): round trips
## within 1e-9 px over whole images of a strongly distorted camera, against the
## undistorted points the pixels were made from, NaN where the model has no
## inverse; the default lift left as the module's; the options' messages.

## A camera strongly distorted at the image's edge: its six-step lift misses by
## up to 10 px in the corners.
%!function p = params (xi)
%!  p = [xi, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240];
%!endfunction

## The two classes' cameras of PARAMS (xi), CataCamera's read from FILE;
## REMOVED deletes the file when it is cleared, at the end of the test that
## holds it, failed or not.
%!function [cam, omni, file, removed] = cameras (xi)
%!  [file, removed] = calibration_file (params (xi));
%!  cam = CataCamera (file);
%!  p = num2cell (params (xi));
%!  omni = OmniLines (p{:});
%!endfunction

%!function e = pixel_error (camera, u, v, X, Y, Z)
%!  [u2, v2] = camera.space2plane (X, Y, Z);
%!  e = hypot (u2 - u, v2 - v);
%!endfunction

%!shared u, v, id
%! id = function_ids ();
%! [u, v] = meshgrid ([0:4:636 639], [0:4:476 479]);

## Over the whole image, for mirrors on both sides of xi = 1 and at it: within
## 1e-9 px wherever the undistorted radius (from the module's eight-step ray,
## which does not depend on the refinement) is at most 1, which is where the
## module's lift misses by a tenth of a pixel and more; every other finite
## result is within 1e-9 px too, and the rest is exactly where the module has
## NaN, or (xi > 1) at the fold.  Steps never leave the lift's sheet.
## OmniLines gives the opposite points and the same rays.
%!test
%! for xi = [0.5 0.9 1.0 1.3]
%!   [cam, omni, file, removed] = cameras (xi);
%!   [mx, my] = cam.lift_projective (u, v);
%!   inside = hypot (mx, my) <= 1;
%!   [X0, Y0, Z0] = cam.lift_sphere (u, v);
%!   assert (max (pixel_error (cam, u, v, X0, Y0, Z0)(inside)) > 0.1);
%!   [X, Y, Z, residual, steps] = cam.lift_sphere (u, v, "Refine", true);
%!   e = pixel_error (cam, u, v, X, Y, Z);
%!   finite = isfinite (X);
%!   assert (all (finite(inside)), sprintf ("xi = %g", xi));
%!   assert (max (e(finite)) <= 1e-9, sprintf ("xi = %g", xi));
%!   assert (residual(finite), e(finite), -2 * eps);
%!   assert (all (isnan ([X(! finite); Y(! finite); Z(! finite); residual(! finite)])));
%!   assert (sqrt (X(finite).^2 + Y(finite).^2 + Z(finite).^2), ones (nnz (finite), 1), 1e-15);
%!   assert (all (Z(finite) + xi > 0 & 1 + xi * Z(finite) > 0));
%!   assert (max (steps(:)) <= 10 && any (steps(:) > 1));
%!   lost = ! finite & isfinite (X0);
%!   if (xi <= 1)
%!     assert (isequal (finite, isfinite (X0)) && all (finite(:)));
%!   else
%!     assert (nnz (isnan (X0)) > 1000);
%!     assert (abs (hypot (mx(lost), my(lost)) - 1 / sqrt (xi^2 - 1)) < 1e-3);
%!   endif
%!   [Xr, Yr, Zr, residual_r] = cam.lift_projective (u, v, "Refine", true);
%!   assert (isequal (isfinite (Xr), finite) && isequal (isfinite (Zr), finite));
%!   assert (max (pixel_error (cam, u, v, Xr, Yr, Zr)(finite)) <= 1e-9);
%!   assert (max (residual_r(finite)) <= 1e-9);
%!   [uu, vv] = cam.undist2plane (Xr, Yr);
%!   assert (max (hypot (uu - u, vv - v)(finite)) <= 2e-9);
%!
%!   [x, y, z, residual_o] = omni.lift_sphere (u, v, "Refine", true);
%!   assert (isequal (isfinite (x), finite));
%!   assert (max (pixel_error (omni, u, v, x, y, z)(finite)) <= 1e-9);
%!   assert (max (residual_o(finite)) <= 1e-9);
%!   assert ([x(inside) y(inside) z(inside)], -[X(inside) Y(inside) Z(inside)], 1e-10);
%!   [x, y, z] = omni.lift_projective (u, v, "Refine", true);
%!   assert (isequal (isfinite (x), finite));
%!   assert ([x(inside) y(inside) z(inside)], [Xr(inside) Yr(inside) Zr(inside)], 1e-10);
%!   clear cam omni
%! endfor

## Pixels made from known undistorted points by the forward map undist2plane:
## the refined ray's X, Y are those points, on rings out to radius 1 and,
## for xi = 1.3, just inside its fold; just beyond the fold (no point of the
## sphere projects there) the result is NaN, whatever the six steps gave.
%!test
%! theta = linspace (0, 2 * pi, 37)(1:end-1);
%! for xi = [0.5 1.0 1.3]
%!   [cam, omni, file, removed] = cameras (xi);
%!   rho = [0.05 0.25 0.5 0.75 0.9 1].';
%!   if (xi > 1)
%!     fold = 1 / sqrt (xi^2 - 1);
%!     rho(end+1) = fold - 1e-3;
%!   endif
%!   [mx, my] = deal (rho * cos (theta), rho * sin (theta));
%!   [pu, pv] = cam.undist2plane (mx, my);
%!   for camera = {cam, omni}
%!     [X, Y] = camera{1}.lift_projective (pu, pv, "Refine", true);
%!     assert ([X(:) Y(:)], [mx(:) my(:)], 1e-11);
%!   endfor
%!   if (xi > 1)
%!     [pu, pv] = cam.undist2plane ((fold + 1e-4) * cos (theta), (fold + 1e-4) * sin (theta));
%!     [X0, Y0, Z0] = cam.lift_sphere (pu, pv);
%!     assert (any (isfinite (X0)));
%!     for camera = {cam, omni}
%!       [X, Y, Z, residual] = camera{1}.lift_sphere (pu, pv, "Refine", true);
%!       assert (all (isnan ([X Y Z residual])));
%!       [X, Y, Z] = camera{1}.lift_projective (pu, pv, "Refine", true);
%!       assert (all (isnan ([X Y Z])));
%!     endfor
%!   endif
%!   clear cam omni
%! endfor

## Without 'Refine', true the lift is the module's, value for value, for both
## classes and both lifts; the fourth and fifth outputs are then the module's
## round-trip error and no steps.
%!test
%! [cam, omni, file, removed] = cameras (0.9);
%! h = dioptre (id.CataCamera_new, file);
%! p = num2cell (params (0.9));
%! g = meridian (id.OmniLines_new, p{:});
%! module = cell (1, 3);
%! module_o = cell (1, 3);
%! [module{:}] = dioptre (id.CataCamera_lift_sphere, h, u, v);
%! for options = {{}, {"Refine", false}, {"refine", 0}}
%!   got = cell (1, 5);
%!   [got{:}] = cam.lift_sphere (u, v, options{1}{:});
%!   assert (isequal (got(1:3), module));
%!   assert (got{4}, pixel_error (cam, u, v, module{:}));
%!   assert (isequal (got{5}, zeros (size (u))));
%!   [got{1:3}] = omni.lift_sphere (u, v, options{1}{:});
%!   [module_o{1:3}] = meridian (id.OmniLines_lift_sphere, g, u, v);
%!   assert (isequal (got(1:3), module_o));
%! endfor
%! [module{:}] = dioptre (id.CataCamera_lift_projective, h, u, v);
%! got = cell (1, 4);
%! [got{:}] = cam.lift_projective (u, v, "Refine", false);
%! assert (isequal (got(1:3), module));
%! assert (got{4}, pixel_error (cam, u, v, module{:}));
%! ## OmniLines' ray comes from its six-step sphere point, which is what its
%! ## space2plane takes back (the ray itself points the other way).
%! [~, ~, ~, residual] = omni.lift_projective (u, v);
%! assert (residual, pixel_error (omni, u, v, module_o{:}));
%! dioptre (id.CataCamera_delete, h);
%! meridian (id.OmniLines_delete, g);
%! clear cam omni

## Tolerance and MaxSteps: a pixel stops once within the tolerance (the centre
## keeps the module's point bit for bit, after no step); a pixel that cannot
## get there within MaxSteps is NaN.
%!test
%! [cam, omni, file, removed] = cameras (0.9);
%! corner = {0, 0};
%! centre = {321, 239};
%! [X0, Y0, Z0] = cam.lift_sphere (corner{:});
%! assert (pixel_error (cam, 0, 0, X0, Y0, Z0) > 5);
%! for camera = {cam, omni}
%!   [X, Y, Z, residual, steps] = camera{1}.lift_sphere (corner{:}, "Refine", true, "MaxSteps", 1);
%!   assert ([isnan([X Y Z residual]) steps], [true true true true 1]);
%!   [X, Y, Z, residual, steps] = camera{1}.lift_sphere (corner{:}, "refine", true, "tolerance", 1e-3);
%!   assert (residual <= 1e-3 && residual > 1e-9);
%!   [~, ~, ~, residual_fine, steps_fine] = camera{1}.lift_sphere (corner{:}, "Refine", true);
%!   assert (residual_fine <= 1e-9 && steps_fine > steps);
%!   got = cell (1, 3);
%!   raw = cell (1, 3);
%!   [got{:}, residual, steps] = camera{1}.lift_sphere (centre{:}, "Refine", true);
%!   [raw{:}] = camera{1}.lift_sphere (centre{:});
%!   assert (isequal (got, raw) && steps == 0 && residual <= 1e-9);
%!   ## The module would read only the real part of a complex pixel: the
%!   ## class refuses it, refined or not.
%!   for refine = {{}, {"Refine", true}}
%!     try
%!       camera{1}.lift_sphere (100 + 5i, 50, refine{1}{:});
%!       error ("no error");
%!     catch failure
%!       assert ({failure.identifier, failure.message}, ...
%!               {"catadioptric:complex", [class(camera{1}) ".lift_sphere: expects real values; u is complex"]});
%!     end_try_catch
%!   endfor
%! endfor
%! clear cam omni

## Several OmniLines cameras at once: each pixel is refined by its own camera,
## as if that camera had been asked alone.
%!test
%! xi = [0.5 0.9 1.3];
%! cams = OmniLines (xi, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240);
%! pu = [5 600 330];
%! pv = [470 20 250];
%! [X, Y, Z, residual] = cams.lift_sphere (pu, pv, "Refine", true);
%! assert (size (X), [1 3]);
%! assert (all (residual <= 1e-9));
%! for k = 1:3
%!   one = OmniLines (xi(k), -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240);
%!   [x, y, z] = one.lift_sphere (pu(k), pv(k), "Refine", true);
%!   assert ([X(k) Y(k) Z(k)], [x y z], 1e-15);
%! endfor

## The options' messages; a bad option is refused before the module is called,
## and the module's own messages still come through.
%!test
%! [cam, omni, file, removed] = cameras (0.9);
%! cases = {
%!   @() cam.lift_sphere (1, 2, "Refine"), "Options of lift_sphere come in name-value pairs"
%!   @() cam.lift_sphere (1, 2, 5, true), "Option names of lift_sphere are character vectors"
%!   @() cam.lift_sphere (1, 2, "Speed", 1), "Unknown option 'Speed' of lift_sphere; the options are Refine, Tolerance and MaxSteps"
%!   @() cam.lift_sphere (1, 2, "Refine", 2), "Option Refine of lift_sphere must be true or false"
%!   @() cam.lift_sphere (1, 2, "Refine", [true true]), "Option Refine of lift_sphere must be true or false"
%!   @() cam.lift_projective (1, 2, "Refine", true, "Tolerance", 0), "Option Tolerance of lift_projective must be a positive number of pixels"
%!   @() cam.lift_projective (1, 2, "Refine", true, "Tolerance", NaN), "Option Tolerance of lift_projective must be a positive number of pixels"
%!   @() cam.lift_projective (1, 2, "Refine", true, "Tolerance", "1"), "Option Tolerance of lift_projective must be a positive number of pixels"
%!   @() cam.lift_sphere (1, 2, "Refine", true, "MaxSteps", 1.5), "Option MaxSteps of lift_sphere must be a whole number from 1 to 2^53"
%!   @() cam.lift_sphere (1, 2, "Refine", true, "MaxSteps", 0), "Option MaxSteps of lift_sphere must be a whole number from 1 to 2^53"
%!   @() cam.lift_sphere (1, 2, "Refine", true, "MaxSteps", 1e300), "Option MaxSteps of lift_sphere must be a whole number from 1 to 2^53"
%!   @() cam.lift_sphere (1, 2, "Refine", true, "MaxSteps", Inf), "Option MaxSteps of lift_sphere must be a whole number from 1 to 2^53"
%!   @() cam.lift_sphere (1, 2, "Tolerance", 1e-6), "Options Tolerance and MaxSteps of lift_sphere need 'Refine', true"
%!   @() cam.lift_projective (1, 2, "MaxSteps", 3, "Refine", false), "Options Tolerance and MaxSteps of lift_projective need 'Refine', true"
%!   @() omni.lift_projective (1, 2, "Refine", "yes"), "Option Refine of lift_projective must be true or false"
%!   @() omni.lift_sphere (1, 2, "Tolerance", 1e-6), "Options Tolerance and MaxSteps of lift_sphere need 'Refine', true"
%!   @() cam.lift_sphere ([1 2], [1; 2], "Refine", true), "dioptre: Error in dimension of argument v"
%!   @() omni.lift_projective ("ab", 1, "Refine", true), "meridian: Expecting numeric matrix for argument u"
%! };
%! for k = 1:rows (cases)
%!   try
%!     cases{k, 1} ();
%!     error ("case %d: no error", k);
%!   catch failure
%!     assert (failure.message, cases{k, 2});
%!   end_try_catch
%! endfor
%! clear cam omni

## A tolerance beyond reach and a step limit no run could get to: each pixel
## lands exactly on its pixel or ends NaN once halving its step no longer
## changes its candidate, rather than taking every step; steps counts the
## steps it took, the same for any larger limit.
%!test
%! p = num2cell (params (0.9));
%! omni = OmniLines (p{:});
%! [pu, pv] = meshgrid (0:64:639, 0:48:479);
%! [X, Y, Z, residual, steps] = omni.lift_sphere (pu, pv, "Refine", true, "Tolerance", 1e-300, "MaxSteps", 1e15);
%! lost = isnan (X);
%! assert (any (lost(:)) && any (! lost(:)));
%! assert (all (steps(lost) < 5000) && all (isnan (residual(lost))));
%! [~, ~, ~, ~, fewer] = omni.lift_sphere (pu, pv, "Refine", true, "Tolerance", 1e-300, "MaxSteps", 1e6);
%! assert (fewer, steps);
%! assert (all (residual(! lost) == 0) && all (steps(! lost) < 100));

## A camera whose distortion folds hard, with MaxSteps 1e9: more than half of
## a patch of pixels creep towards their targets without reaching them (a
## million steps each under a limit of a million, before); each ends within
## 80,400 steps, NaN, and every pixel as it ends with a limit of 1e6, those
## within the tolerance among them; OmniLines' mirrored camera alike.
%!test
%! p = num2cell ([0.17961720442122114, -7.5525373811961147, 0.00025233520731721566, ...
%!                -0.00094986485503479364, -0.010853546705175495, 37985.195176135428, ...
%!                486990.23290186859, -186.7331461785094, -497.47204553095969]);
%! [pu, pv] = meshgrid (6000:250:8500, -2000:400:2000);
%! for mirrored = [0 1]
%!   [X, Y, Z, residual, steps] = camera_kernels (id.refine_lift, p{:}, mirrored, "sphere", pu, pv, 1e-9, 1e9, 0);
%!   [X6, ~, ~, residual6, steps6] = camera_kernels (id.refine_lift, p{:}, mirrored, "sphere", pu, pv, 1e-9, 1e6, 0);
%!   assert (max (steps(:)) <= 80400);
%!   assert (nnz (steps > 1200 & isnan (X)) > numel (pu) / 2);
%!   assert (any (residual(:) <= 1e-9));
%!   assert ({X, residual, steps}, {X6, residual6, steps6});
%! endfor
