## CataCamera.stereo_rectify against OpenCV's cv::omnidir::stereoRectify on
## the same rigs (R and t with X2 = R * X1 + t), run by the octave flavour
## when OpenCV's contrib modules are installed: the program named by
## STEREO_RECTIFY_OPENCV (tests/opencv/stereo_rectify_opencv.cpp) prints
## OpenCV's R1 and R2 of each rig it reads.

## OpenCV's R1 and R2 (3 x 3 x N each) of the rigs R (3 x 3 x N), T (3 x N).
%!function [R1, R2] = opencv_rectify (R, T)
%!  input = [tempname() ".txt"];
%!  removed = onCleanup (@() delete (input));
%!  fid = fopen (input, "w");
%!  for k = 1:columns (T)
%!    fprintf (fid, "%.17g ", R(:, :, k).', T(:, k));
%!    fprintf (fid, "\n");
%!  endfor
%!  fclose (fid);
%!  [status, out] = system (sprintf ("'%s' < '%s'", getenv ("STEREO_RECTIFY_OPENCV"), input));
%!  assert (status, 0);
%!  values = str2num (out);
%!  assert (size (values), [columns(T) 18]);
%!  R1 = permute (reshape (values(:, 1:9).', 3, 3, []), [2 1 3]);
%!  R2 = permute (reshape (values(:, 10:18).', 3, 3, []), [2 1 3]);
%!endfunction

## The same rotations, to rounding, for rigs of every kind: small and large
## relative rotations (up to 170 degrees), baselines from 1 mm to 10 m
## to the left, right, up, down and obliquely.
%!test
%! w = [0 0 0; 0.02 -0.05 0.03; 0.1 0.2 -0.05; -0.05 0.3 0.1; 0.5 -1 0.2; 0 2.9 0.3; 1.2 0.4 -2.1];
%! T = [-0.1 0 0; 0.1 0 0; 0 -0.3 0; 0 0.3 0; -0.5 0.1 0.05; 0.8 -0.3 0.5; -1e-3 2e-4 -1e-4; ...
%!      10 3 -2; -0.2 0.2 0.1];
%! R = [];  t = [];
%! for i = 1:rows (w)
%!   for j = 1:rows (T)
%!     R = cat (3, R, rotation_matrix (w(i, :)));
%!     t = [t, T(j, :).'];
%!   endfor
%! endfor
%! [C1, C2] = opencv_rectify (R, t);
%! for k = 1:columns (t)
%!   [R1, R2] = CataCamera.stereo_rectify (R(:, :, k), t(:, k));
%!   assert (R1, C1(:, :, k), 1e-14);
%!   assert (R2, C2(:, :, k), 1e-14);
%! endfor

## A baseline along camera 1's axis: OpenCV's rotations have NaN in their
## second and third rows, the method takes camera 1's y axis for the
## rectified frame's.  (Near that axis both turn the rectified frame fast
## about the baseline: its y axis is the horizontal perpendicular of the
## baseline's small x and y components.)
%!test
%! R = rotation_matrix ([0 0 0.3]);
%! t = [0; 0; -0.4];
%! [C1, C2] = opencv_rectify (R, t);
%! assert (all (isnan ([C1(2:3, :)(:); C2(2:3, :)(:)])));
%! [R1, R2] = CataCamera.stereo_rectify (R, t);
%! assert (R1, [0 0 1; 0 1 0; -1 0 0], 1e-15);
%! assert (R2 * R, R1, 1e-15);

## The rectified views of a rig through those rotations, longlat and
## perspective, are OpenCV's: cv::omnidir::initUndistortRectifyMap's maps
## (single precision) and the cameras' rectify_map agree to 1e-4 px over
## every pixel that lands in the 640 x 480 image.
%!test
%! cameras = [0.9 -0.05 0.01 1e-3 -1e-3 250 255 320 240
%!            1.6 -0.08 0.01 0 1e-3 450 450 318 242];
%! R = rotation_matrix ([0.1 0.2 -0.05]);
%! t = [-0.5; 0.1; 0.05];
%! [R1, R2] = CataCamera.stereo_rectify (R, t);
%! views = {"perspective", [120 0 80; 0 120 60; 0 0 1], 0
%!          "longlat",     [160/pi 0 0; 0 120/pi 0; 0 0 1], 1};
%! out_size = [120 160];
%! input = [tempname() ".txt"];
%! removed = onCleanup (@() delete (input));
%! compared = 0;
%! for v = 1:rows (views)
%!   [mode, Knew, flag] = views{v, :};
%!   fid = fopen (input, "w");
%!   fprintf (fid, "%.17g ", cameras(1, :), R1.', Knew.', flag);
%!   fprintf (fid, "\n");
%!   fprintf (fid, "%.17g ", cameras(2, :), R2.', Knew.', flag);
%!   fprintf (fid, "\n");
%!   fclose (fid);
%!   [status, out] = system (sprintf ("'%s' map %d %d < '%s'", getenv ("STEREO_RECTIFY_OPENCV"), ...
%!                                    out_size, input));
%!   assert (status, 0);
%!   values = str2num (out);
%!   n = prod (out_size);
%!   for c = 1:2
%!     p = cameras(c, :);
%!     names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
%!     s = cell2struct (num2cell (p(:)), names(:), 1);
%!     s.roi = [0 0 640 480];
%!     file = [tempname() ".dat"];
%!     CataCamera.write_calibration (file, s);
%!     cam = CataCamera (file);
%!     delete (file);
%!     [mu, mv] = cam.rectify_map (mode, Knew, out_size, {R1, R2}{c}, "ImageSize", []);
%!     cu = reshape (values(c, 1:n), out_size(2), out_size(1)).';
%!     cv = reshape (values(c, n+1:2*n), out_size(2), out_size(1)).';
%!     inside = mu >= 0 & mu <= 639 & mv >= 0 & mv <= 479;
%!     assert (nnz (inside) > n / 4, "%s, camera %d", mode, c);
%!     assert (max (abs ([mu(inside) - cu(inside); mv(inside) - cv(inside)])) < 1e-4, ...
%!             "%s, camera %d", mode, c);
%!     compared += nnz (inside);
%!   endfor
%! endfor
%! assert (compared > 10000);
