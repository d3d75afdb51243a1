function test_classes_pkg ()
% test_classes_pkg  The behaviour of the package's classes, as tests.
%
%   The classes CataCamera and OmniLines, from the installed package:
%   projection against the model's formulas, the Jacobian against central
%   differences, the lifts and the refined lift as round trips, the matrix
%   forms, the mirrored sphere, lifetime, parameters kept and rebuilt, the
%   identifiers of the classes' errors, rectified views and a calibration of
%   synthetic corners.  pkg test catadioptric runs them, and so does
%   test test_classes_pkg.  Calling this function runs them too.
%
%   See also CataCamera, OmniLines.

  test ('test_classes_pkg');
end

%!function file = camera_file (folder, p, roi)
%!  ## A calibration file of the nine parameters p and the region roi.
%!  names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};
%!  s = cell2struct (num2cell (p(:)), names(:), 1);
%!  s.roi = roi;
%!  file = fullfile (folder, sprintf ('camera_%d.dat', numel (dir (folder))));
%!  CataCamera.write_calibration (file, s);
%!endfunction

%!function [u, v] = model_pixels (p, x, y, z)
%!  ## The unified sphere model written out: sphere, shifted centre,
%!  ## radial and tangential distortion, pixels.
%!  [xi, k1, k2, p1, p2, g1, g2, u0, v0] = deal (p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9));
%!  n = sqrt (x.^2 + y.^2 + z.^2);
%!  mx = x ./ (z + xi * n);
%!  my = y ./ (z + xi * n);
%!  r2 = mx.^2 + my.^2;
%!  radial = 1 + k1 * r2 + k2 * r2.^2;
%!  dx = mx .* radial + 2 * p1 * mx .* my + p2 * (r2 + 2 * mx.^2);
%!  dy = my .* radial + p1 * (r2 + 2 * my.^2) + 2 * p2 * mx .* my;
%!  u = g1 * dx + u0;
%!  v = g2 * dy + v0;
%!endfunction

%!function remove_folder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

%!shared folder, p, file, removed
%! folder = tempname ();
%! mkdir (folder);
%! removed = onCleanup (@() remove_folder (folder));
%! p = [0.9 -0.08 0.015 1e-3 -5e-4 300 302 320 240];
%! file = camera_file (folder, p, [0 0 640 480]);

## Projection: the model's formulas, and the Jacobian by central differences.
%!test
%! cam = CataCamera (file);
%! [x, y] = meshgrid (-1:0.25:1);
%! z = 0.5 + 0 * x;
%! [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (x, y, z);
%! [eu, ev] = model_pixels (p, x, y, z);
%! assert (u, eu, 1e-9);
%! assert (v, ev, 1e-9);
%! h = 1e-6;
%! for c = {{dudx, dvdx, [h 0 0]}, {dudy, dvdy, [0 h 0]}, {dudz, dvdz, [0 0 h]}}
%!   s = c{1}{3};
%!   [up, vp] = model_pixels (p, x + s(1), y + s(2), z + s(3));
%!   [um, vm] = model_pixels (p, x - s(1), y - s(2), z - s(3));
%!   assert (c{1}{1}, (up - um) / (2 * h), 1e-5 * max (abs (c{1}{1}(:))));
%!   assert (c{1}{2}, (vp - vm) / (2 * h), 1e-5 * max (abs (c{1}{2}(:))));
%! endfor
%! assert ([cam.xi cam.k1 cam.k2 cam.p1 cam.p2 cam.gamma1 cam.gamma2 cam.u0 cam.v0], p);
%! assert ([cam.width cam.height], [640 480]);
%! assert (cam.getV (), [p(1:5) 0 0 p(6:9)]);

## The lifts: points of the unit sphere that project back; the refined lift
## to 1e-9 px over the whole image, the module's within 0.01 px.
%!test
%! cam = CataCamera (file);
%! [u, v] = meshgrid (0:16:639, 0:16:479);
%! [X, Y, Z] = cam.lift_sphere (u, v);
%! assert (sqrt (X.^2 + Y.^2 + Z.^2), ones (size (u)), 1e-12);
%! [u2, v2] = cam.space2plane (X, Y, Z);
%! assert (max (hypot (u2(:) - u(:), v2(:) - v(:))) < 0.01);
%! [X, Y, Z, err, steps] = cam.lift_sphere (u, v, 'Refine', true);
%! [u2, v2] = model_pixels (p, X, Y, Z);
%! assert (max (hypot (u2(:) - u(:), v2(:) - v(:))) < 1e-8);
%! assert (all (err(:) <= 1e-9) && all (steps(:) >= 0));
%! [Xr, Yr, Zr] = cam.lift_projective (u, v, 'Refine', true);
%! [u3, v3] = cam.undist2plane (Xr, Yr);           % X, Y: the undistorted point
%! assert (max (hypot (u3(:) - u(:), v3(:) - v(:))) < 1e-8);
%! [dx, dy] = cam.distortion (Xr, Yr);
%! [mx, my] = deal (Xr, Yr);
%! assert (p(6) * (mx + dx) + p(8), u, 1e-8);
%! assert (p(7) * (my + dy) + p(9), v, 1e-8);

## Matrix forms give the coordinate forms' values, row by row.
%!test
%! cam = CataCamera (file);
%! uv = [0 0; 320 240; 639 479; 100.5 20.25];
%! [P, err] = cam.lift_sphere (uv, 'Refine', true);
%! [X, Y, Z] = cam.lift_sphere (uv(:, 1), uv(:, 2), 'Refine', true);
%! assert (P, [X Y Z]);
%! assert (size (err), [4 1]);
%! [uv2, J] = cam.space2plane (P);
%! [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (X, Y, Z);
%! assert (uv2, [u v]);
%! assert (size (J), [2 3 4]);
%! assert (squeeze (J(:, 1, :)), [dudx dvdx].');
%! assert (squeeze (J(:, 3, :)), [dudz dvdz].');
%! dist = cam.reprojectionDist (P, [0 0 1]);
%! assert (dist, hypot (u - 320, v - 240), 1e-9);

## OmniLines: the same model with the sphere mirrored, one object for an
## array of cameras.
%!test
%! cam = CataCamera (file);
%! q = num2cell (p);
%! one = OmniLines (q{:});
%! [X, Y, Z] = cam.lift_sphere ([10 300 600], [20 240 400]);
%! [Xo, Yo, Zo] = one.lift_sphere ([10 300 600], [20 240 400]);
%! assert ([Xo; Yo; Zo], -[X; Y; Z], 1e-12);
%! [u, v] = one.space2plane (Xo, Yo, Zo);
%! assert ([u; v], [10 300 600; 20 240 400], 0.01);
%! cams = OmniLines ([0.7 0.8 0.9], -0.1, 0.01, 0, 0, [400 450 500], 400, 320, 240);
%! assert (size (cams.xi), [1 3]);
%! [X, Y, Z] = cams.lift_sphere (400, 300);
%! assert (size (X), [1 3]);
%! assert (cams.stepNormalisedPlane (1), abs (2 ./ ([400 450 500] + 400)), 1e-15);

## Lifetime: delete frees the camera once, then it is no longer valid and
## refuses calls; a second delete does nothing.
%!test
%! cam = CataCamera (file);
%! assert (isvalid (cam));
%! delete (cam);
%! assert (! isvalid (cam));
%! delete (cam);
%! fail ("cam.lift_sphere (1, 1)", "Invalid or deleted CataCamera object");
%! cams = OmniLines ([0.5 0.8], 0, 0, 0, 0, 500, 500, 320, 240);
%! delete (cams);
%! assert (! isvalid (cams));

## Parameters: plain data that save keeps, from which the camera is the
## same bit for bit.
%!test
%! cam = CataCamera (file);
%! s = cam.parameters ();
%! saved = fullfile (folder, "camera.bin");
%! save ("-binary", saved, "s");
%! t = load (saved);
%! again = CataCamera.from_parameters (t.s, fullfile (folder, "again.dat"));
%! assert (again.getV (), cam.getV ());
%! assert (again.roi, cam.roi);
%! [u, v] = meshgrid (0:64:639, 0:64:479);
%! [X1, Y1, Z1] = cam.lift_sphere (u, v);
%! [X2, Y2, Z2] = again.lift_sphere (u, v);
%! assert (isequal ([X1 Y1 Z1], [X2 Y2 Z2]));
%! K = [p(6) 0 p(8); 0 p(7) p(9); 0 0 1];
%! square = CataCamera.from_intrinsics (K, p(2:5), p(1), [640 640], fullfile (folder, "square.dat"));
%! [K2, D2, xi2, image_size] = square.intrinsics ();
%! assert (K2, K);
%! assert (D2, p(2:5));
%! assert (xi2, p(1));
%! assert (image_size, [640 640]);
%! first = OmniLines (0.5, 0, 0, 0, 0, 400, 400, 320, 240);
%! omni = OmniLines.from_parameters (first.parameters ());
%! assert (omni.gamma1, 400);

## The classes' own errors carry identifiers.
%!test
%! cam = CataCamera (file);
%! cases = {@() cam.space2plane ([1 2]),                       "catadioptric:arguments";
%!          @() cam.lift_sphere (1i, 2),                        "catadioptric:complex";
%!          @() cam.lift_sphere (1, 2, 'Tolerance', 1e-6),      "catadioptric:options";
%!          @() cam.lift_sphere (1, 2, 'Refine', true, 'Nope', 1), "catadioptric:options";
%!          @() cam.panorama (zeros (4), 'Width', -3),          "catadioptric:options";
%!          @() CataCamera.write_calibration (fullfile (folder, "x.dat"), 'xi', 1), "catadioptric:calibrationFile";
%!          @() CataCamera.from_intrinsics ([300 1 320; 0 300 240; 0 0 1], [0 0 0 0], 1, [640 640], fullfile (folder, "y.dat")), "catadioptric:intrinsics";
%!          @() CataCamera.calibrate ({zeros(4, 3)}, zeros (4, 2), [640 640], fullfile (folder, "z.dat")), "catadioptric:calibrate:viewShape"};
%! for k = 1:rows (cases)
%!   id = "";
%!   try
%!     cases{k, 1} ();
%!   catch err
%!     id = err.identifier;
%!   end_try_catch
%!   assert (id, cases{k, 2});
%! endfor
%! assert (! exist (fullfile (folder, "x.dat"), "file"));
%! assert (! exist (fullfile (folder, "z.dat"), "file"));

## Rectified views: a map's interior pixels sample the image exactly; the
## panorama is the remap of its own map; every thread count gives the same
## bytes.
%!test
%! cam = CataCamera (file);
%! img = uint8 (reshape (mod ((1:480*640*3) * 7, 251), 480, 640, 3));
%! [mu, mv] = meshgrid (1:100, 1:50);
%! out = cam.remap (img, mu, mv);
%! assert (out, img(2:51, 2:101, :));
%! half = cam.remap (img, mu + 0.5, mv, 'Fill', 0);
%! expected = (double (img(2:51, 2:101, :)) + double (img(2:51, 3:102, :))) / 2;
%! assert (abs (double (half) - expected) <= 0.5 + eps (200));
%! [pano, Knew] = cam.panorama (img, 'Width', 360, 'Elevation', [-20 40]);
%! assert (size (pano, 2), 360);
%! assert (Knew(1, 1), 360 / (2 * pi), 1e-12);
%! [mu, mv] = cam.rectify_map ('cylindrical', Knew, [size(pano, 1) size(pano, 2)], eye (3), 'ImageSize', [480 640]);
%! same = cam.remap (img, mu, mv);
%! assert (max (abs (double (same(:)) - double (pano(:)))) <= 1);
%! one = cam.perspective (img, 'FieldOfView', 60, 'Size', [40 50], 'Threads', 1);
%! many = cam.perspective (img, 'FieldOfView', 60, 'Size', [40 50], 'Threads', 7);
%! assert (isequal (one, many));
%! assert (class (one), "uint8");

## A calibration of synthetic corners finds the camera that drew them,
## every parameter within four of its standard deviations, each well
## determined (a square image, whose size reads the same either way round).
%!test
%! q = [1.1 -0.1 0.02 5e-4 -5e-4 400 405 322 318];
%! truth = CataCamera (camera_file (folder, q, [0 0 640 640]));
%! [bx, by] = meshgrid (0:8, 0:6);
%! board = 0.03 * [bx(:) - 4, by(:) - 3];
%! rand ("seed", 3);
%! randn ("seed", 3);
%! points = cell (1, 12);
%! for k = 1:12
%!   off = 60 * sqrt (rand ());
%!   az = 360 * rand ();
%!   tilt = 30 * (rand () - 0.5);
%!   z = [sind(off) * cosd(az); sind(off) * sind(az); cosd(off)];
%!   x = cross ([0; 1; 0], z);
%!   x /= norm (x);
%!   R = [x cross(z, x) z] * [1 0 0; 0 cosd(tilt) -sind(tilt); 0 sind(tilt) cosd(tilt)];
%!   uv = truth.space2plane ((R * [board, zeros(63, 1)].' + 0.25 * z).') + 0.2 * randn (63, 2);
%!   uv(any (uv < -0.5 | uv > 639.5, 2), :) = NaN;
%!   points{k} = uv;
%! endfor
%! [cam, report] = CataCamera.calibrate (points, board, [640 640], fullfile (folder, "fitted.dat"));
%! names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
%! for k = 1:numel (names)
%!   z = (report.parameters.(names{k}) - q(k)) / report.sigma.(names{k});
%!   assert (abs (z) < 4, "%s: z = %g", names{k}, z);
%!   assert (report.sigma.(names{k}) < max (abs (q(k)), 1e-3), names{k});
%! endfor
%! assert (report.rms < 0.4);
%! assert (cam.roi, [0 0 640 640]);
%! assert (cam.xi, report.parameters.xi);

%!test
%! ## A quiet camera without a file of its own (the package's console module
%! ## keeps it silent): the same projections as the camera read from its
%! ## file, image sizes [rows cols] against the file's (u, v) region.
%! K = [p(6) 0 p(8); 0 p(7) p(9); 0 0 1];
%! quiet = CataCamera.from_intrinsics (K, p(2:5), p(1), [480 640], 'Quiet', true);
%! assert (isempty (quiet.file));
%! [~, ~, ~, image_size] = quiet.intrinsics ();
%! assert (image_size, [480 640]);
%! from_file = CataCamera (file, 'Quiet', true);
%! [x, y, z] = meshgrid (-1:0.5:1, -1:0.5:1, 1:2);
%! [u1, v1] = quiet.space2plane (x, y, z);
%! [u2, v2] = from_file.space2plane (x, y, z);
%! assert ([u1(:) v1(:)], [u2(:) v2(:)]);
