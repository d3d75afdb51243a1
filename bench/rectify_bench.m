## The speed of the rectification kernels, as `make bench` prints it:
##   octave-cli rectify_bench.m BUILD_DIR
## A 1280 x 640 cylindrical panorama (the full azimuth, elevations -30 to 60
## degrees) of a 640 x 480 RGB uint8 image: the map and the remap of module
## camera_kernels with one thread and with all threads, against the same view
## computed in script code (the view's formulas, the camera's projection and
## its NaN rules as vectorised Octave code, then interp2 per channel); then,
## from Octave, the remap with a plan and the fused rectification on one
## thread and on all, against the floor of any call that returns such an
## image (bench_floor_unfilled: the output made and written once, and the
## host's copy of it on return).  Every figure is the median of several
## repetitions, the variants alternating; the ratios are taken between
## figures of this one run.  The script's map must agree with the module's
## to 1e-9 px and its image within one grey level (interp2 blends in another
## order, and at the edge takes no fill value: only pixels with all four
## neighbours inside are compared); anything else is an error.
##
## BENCH_REPS in the environment changes the repetitions.

1;

function [u, v] = script_map (p, K, out_size, image_size)
  [j, i] = meshgrid (0:out_size(2)-1, 0:out_size(1)-1);
  q = K \ [j(:).'; i(:).'; ones(1, numel (i))];
  x = cos (q(1,:));  y = sin (q(1,:));  z = q(2,:);
  [xi, k1, k2, p1, p2, g1, g2, u0, v0] = num2cell (p){:};
  r = sqrt (x.^2 + y.^2 + z.^2);
  d = z + xi * r;
  mx = x ./ d;  my = y ./ d;
  r2 = mx.^2 + my.^2;
  radial = k1 * r2 + k2 * r2.^2;
  u = g1 * (mx + mx .* radial + 2 * p1 * mx .* my + p2 * (r2 + 2 * mx.^2)) + u0;
  v = g2 * (my + my .* radial + 2 * p2 * mx .* my + p1 * (r2 + 2 * my.^2)) + v0;
  s = roots ([5*k2, 3*k1, 1]);
  s = min ([Inf; s(imag (s) == 0 & s > 0)]);
  zs = z ./ r;
  seen = zs + xi > 0 & (xi <= 1 | 1 + xi * zs > 0) & r2 <= s & u >= -0.5 & ...
         u <= image_size(2) - 0.5 & v >= -0.5 & v <= image_size(1) - 0.5;
  u(! seen) = NaN;  v(! seen) = NaN;
  u = reshape (u, out_size);  v = reshape (v, out_size);
endfunction

function out = script_remap (img, u, v)
  out = zeros ([size(u) size(img, 3)], class (img));
  for c = 1:size (img, 3)
    out(:,:,c) = interp2 (double (img(:,:,c)), u + 1, v + 1, "linear", 0);
  endfor
endfunction

args = argv ();
addpath (args{1});
addpath (fullfile (args{1}, "bench"));   # bench_floor_unfilled (target bench_tools)
addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "matlab"));
id = UnifiedSphereCamera.FunctionIDs.camera_kernels;
reps = str2double (getenv ("BENCH_REPS"));
if (isnan (reps))
  reps = 7;
endif

p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
W = 1280;  H = 640;
fy = -(H - 1) / (tand (60) - tand (-30));
K = [W/(2*pi) 0 W/2-0.5; 0 fy -fy*tand(60); 0 0 1];
image_size = [480 640];
[cu, cv] = meshgrid (0:639, 0:479);
img = uint8 (cat (3, mod (cu, 256), mod (cv * 2, 256), mod (cu + cv, 256)));

[index, fractions] = camera_kernels (id.plan, zeros (H, W), zeros (H, W), image_size, 0);
t = zeros (reps, 6);
tp = zeros (reps, 5);
floor_shape = zeros (H * W * 3 / 8, 1);   # doubles of the image's bytes
for r = 1:reps
  tic; [su, sv] = script_map (p, K, [H W], image_size); t(r,1) = toc;
  tic; sout = script_remap (img, su, sv); t(r,2) = toc;
  tic; [u1, v1] = camera_kernels (id.map, "cylindrical", K, [H W], eye (3), p, 0, image_size, 1); t(r,3) = toc;
  tic; out1 = camera_kernels (id.remap, img, u1, v1, 0, 1); t(r,4) = toc;
  tic; [un, vn] = camera_kernels (id.map, "cylindrical", K, [H W], eye (3), p, 0, image_size, 0); t(r,5) = toc;
  tic; outn = camera_kernels (id.remap, img, un, vn, 0, 0); t(r,6) = toc;
  [index, fractions] = camera_kernels (id.plan, u1, v1, image_size, 0);
  tic; p1 = camera_kernels (id.remap_plan, img, u1, v1, index, fractions, image_size, 0, 1); tp(r,1) = toc;
  tic; pn = camera_kernels (id.remap_plan, img, u1, v1, index, fractions, image_size, 0, 0); tp(r,2) = toc;
  tic; f1 = camera_kernels (id.rectify, img, "cylindrical", K, [H W], eye (3), p, 0, 0, 1); tp(r,3) = toc;
  tic; fn = camera_kernels (id.rectify, img, "cylindrical", K, [H W], eye (3), p, 0, 0, 0); tp(r,4) = toc;
  tic; fl = bench_floor_unfilled (img, u1, v1, index, fractions, floor_shape); tp(r,5) = toc;
endfor
m = median (t, 1);
mp = median (tp, 1);

finite = isfinite (su);
if (! isequal (finite, isfinite (u1)) || max (abs ([su(finite) - u1(finite); sv(finite) - v1(finite)])) > 1e-9)
  error ("the script's map and the module's disagree");
endif
inner = repmat (su >= 0 & su < 639 & sv >= 0 & sv < 479, [1 1 3]);
if (! isequal (out1, outn) || ! isequaln (u1, un) || max (abs (double (sout(inner)) - double (out1(inner)))) > 1)
  error ("the images disagree");
endif
if (! isequal (p1, pn, f1, fn) || max (abs (double (p1(:)) - double (out1(:)))) > 1)
  error ("the plan's, the fused and the exact images disagree");
endif

per = 1e9 / (W * H);
printf ("Cylindrical panorama %d x %d of a 640 x 480 RGB uint8 image, median of %d (ms, ns per output pixel):\n", W, H, reps);
printf ("  %-36s %8s %8s %8s\n", "", "map", "remap", "both");
row = @(name, a, b) printf ("  %-36s %8.2f %8.2f %8.2f   (%.1f ns)\n", name, 1e3 * a, 1e3 * b, 1e3 * (a + b), per * (a + b));
row ("script code (formulas, interp2)", m(1), m(2));
row ("camera_kernels, one thread", m(3), m(4));
row (sprintf ("camera_kernels, all threads (%d)", nproc ("all")), m(5), m(6));
printf ("  one thread against the script: %.1fx (map %.1fx, remap %.1fx); all threads against one: %.1fx\n", ...
        (m(1) + m(2)) / (m(3) + m(4)), m(1) / m(3), m(2) / m(4), (m(3) + m(4)) / (m(5) + m(6)));
printf ("  %-36s %8s %8s\n", "", "1 thread", sprintf ("%d", nproc ("all")));
printf ("  %-36s %8.2f %8.2f   ms (all threads against one: %.1fx)\n", "remap with a plan", 1e3 * mp(1), 1e3 * mp(2), mp(1) / mp(2));
printf ("  %-36s %8.2f %8.2f   ms (all threads against one: %.1fx)\n", "fused rectification", 1e3 * mp(3), 1e3 * mp(4), mp(3) / mp(4));
printf ("  %-36s %8.2f            ms: the floor of a call returning the image\n", "bench_floor_unfilled", 1e3 * mp(5));
printf ("  beyond that floor (which no thread shortens), all threads against one: remap with a plan %.1fx, fused %.1fx\n", ...
        (mp(1) - mp(5)) / (mp(2) - mp(5)), (mp(3) - mp(5)) / (mp(4) - mp(5)));
printf ("  (the plan's uint8 blend differs from the exact remap in %.3f%% of the values, by at most %d)\n", ...
        100 * nnz (p1 != out1) / numel (p1), max (abs (double (p1(:)) - double (out1(:)))));
