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
