## CataCamera.calibrate against OpenCV's omnidir calibration, as `make bench`
## prints it:
##   octave-cli calibration.m BUILD_DIR
## BUILD_DIR is the octave flavour's build folder (the modules, and
## bench/bench_omnidir when OpenCV's contrib modules are installed).
##
## Thirteen synthetic checkerboard sets (5 to 40 views, images of 480 x 640 to
## 2048 x 2448 [rows cols], xi 0.8 to 2.4, Gaussian corner noise 0.2 to 1 px, three sets
## with 2 % gross outliers), rendered by tests/octave/outlier_views.  Each
## calibration is timed as a user calls it (CataCamera.calibrate from Octave,
## the peer's calibrate from C++), best of three, in this one process and its
## children, pinned by the caller to one core.  Printed per set: the times and
## their ratio, the RMS of each over the true inliers of the views it kept
## (the peer drops views at its initialisation), the true camera's, the views
## the peer kept, and xi of both with the truth, in standard deviations of
## calibrate's estimate.

addpath (fileparts (mfilename ("fullpath")));   # the benches' helpers
[build_dir, peer] = calibration_bench_setup (argv (), "bench_omnidir");
have_peer = ! isempty (peer);

## name, parameters, image size, views, noise, field (degrees), outliers, seed
sets = {
  "5 views",    [0.9 -0.15 0.03 0 0 350 350 320 240],                [480 640],   5,  0.3, 80,  0,    8
  "10 out",     [1.7 -0.1 0.03 -1e-3 1e-3 700 700 640 512],          [1024 1280], 10, 0.5, 95,  0.02, 13
  "narrow 0.8", [0.8 -0.05 0.01 1e-3 -1e-3 720 725 320 240],         [480 640],   15, 0.2, 30,  0,    1
  "xi 0.9",     [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240],         [480 640],   20, 0.3, 70,  0,    2
  "xi 1.0",     [1.0 -0.1 0.02 1e-3 5e-4 400 402 512 384],           [768 1024],  15, 0.5, 75,  0,    3
  "xi 1.2 out", [1.2 -0.1 0.02 1e-3 -1e-3 500 505 640 480],          [960 1280],  20, 0.5, 80,  0.02, 4
  "xi 1.4",     [1.4 -0.12 0.03 8e-4 -5e-4 560 565 645 478],         [1024 1280], 25, 0.5, 90,  0,    5
  "xi 1.7",     [1.7 -0.1 0.03 -1e-3 1e-3 700 700 640 512],          [1024 1280], 25, 0.5, 95,  0,    6
  "xi 2.0",     [2.0 -0.08 0.02 5e-4 5e-4 900 900 1024 768],         [1536 2048], 20, 0.8, 100, 0,    7
  "xi 2.4",     [2.4 -0.05 0.01 1e-3 1e-3 1000 1000 1224 1024],      [2048 2448], 20, 1.0, 100, 0,    8
  "xi 1.0 40",  [1.0 -0.1 0.02 1e-3 5e-4 1100 1102 1224 1024],       [2048 2448], 40, 0.5, 75,  0,    10
  "xi 1.7 40",  [1.7 -0.1 0.03 -1e-3 1e-3 1300 1300 1224 1024],      [2048 2448], 40, 0.8, 95,  0,    11
  "xi 2.4 out", [2.4 -0.05 0.01 1e-3 1e-3 1000 1000 1224 1024],      [2048 2448], 40, 1.0, 100, 0.02, 12
};

## The peer's set file begins with the image's width and height.
function write_set (file, points, board, image_size)
  fid = fopen (file, "w");
  fprintf (fid, "%d %d %d %d\n", image_size([2 1]), numel (points), rows (board));
  fprintf (fid, "%.17g %.17g %.17g\n", board.');
  for v = 1:numel (points)
    fprintf (fid, "%.17g %.17g\n", points{v}.');
  endfor
  fclose (fid);
endfunction

## RMS of a camera (file) with poses R, t over the inlier corners of the views.
function r = rms_over (cam, board, points, inlier, views, R, t)
  sq = [];
  for k = 1:numel (views)
    v = views(k);
    P = R(:, :, k) * board.' + t(:, k);
    [u, w] = cam.space2plane (P(1, :), P(2, :), P(3, :));
    d = points{v} - [u.', w.'];
    sq = [sq; sum(d(inlier{v}, :) .^ 2, 2)];
  endfor
  r = sqrt (mean (sq));
endfunction

printf ("%-11s %5s %5s | %9s %9s %7s | %8s %8s %8s | %-22s %-16s\n", "set", "views", "peer", ...
        "ours (s)", "peer (s)", "ratio", "rms ours", "rms peer", "rms true", ...
        "xi truth / ours +- sd", "xi peer (z)");
total_ours = 0;
total_peer = 0;
set_file = [tempname() ".txt"];
calib_file = [tempname() ".dat"];
for s = 1:rows (sets)
  [name, p, image_size, nviews, noise, field, fraction, seed] = sets{s, :};
  [points, board, outlier, clean] = outlier_views (p, image_size, nviews, noise, seed, field, fraction);
  inlier = cellfun (@(uv, o) ! isnan (uv(:, 1)) & ! o, points, outlier, "UniformOutput", false);

  best = Inf;
  for run = 1:3
    t0 = tic ();
    [cam, report] = CataCamera.calibrate (points, board, image_size, calib_file, "Quiet", true);
    best = min (best, toc (t0));
    if (run < 3)
      clear cam;
    endif
  endfor
  total_ours += best;
  rms_ours = rms_over (cam, board, points, inlier, 1:nviews, report.R, report.t);
  truth = cell2mat (cellfun (@(uv, c, in) sum ((uv(in, :) - c(in, :)) .^ 2, 2), points, clean, ...
                             inlier, "UniformOutput", false).');
  rms_true = sqrt (mean (truth));
  xi_sd = report.sigma.xi;
  ours_text = sprintf ("%.2f / %.4f +- %.4f", p(1), report.parameters.xi, xi_sd);

  peer_text = "(no OpenCV)";
  peer_time = NaN;
  rms_peer = NaN;
  kept = NaN;
  if (have_peer)
    write_set (set_file, points, board, image_size);
    [ran, values, out] = run_peer (peer, set_file);
    if (! ran)
      peer_text = out;
    else
      peer_time = values(1);
      kept = values(3);
      q = values(4:12);   # xi fx fy cx cy k1 k2 p1 p2
      poses = reshape (values(13:end), 7, kept);
      peer_file = calibration_file (q([1 6:9 2:5]), 0, 0, [0 0 image_size([2 1])]);
      peer_cam = CataCamera (peer_file, "Quiet", true);
      R = zeros (3, 3, kept);
      for k = 1:kept
        R(:, :, k) = rotation_matrix (poses(2:4, k));
      endfor
      rms_peer = rms_over (peer_cam, board, points, inlier, poses(1, :), R, poses(5:7, :));
      clear peer_cam;
      delete (peer_file);
      total_peer += peer_time;
      peer_text = sprintf ("%.4f (%+.1f)", q(1), (q(1) - p(1)) / xi_sd);
    endif
  endif
  printf ("%-11s %5d %5d | %9.4f %9.4f %7.2f | %8.4f %8.4f %8.4f | %-22s %-16s\n", name, nviews, ...
          kept, best, peer_time, peer_time / best, rms_ours, rms_peer, rms_true, ours_text, peer_text);
  clear cam;
endfor
printf ("%-23s | %9.4f %9.4f %7.2f |\n", "total", total_ours, total_peer, total_peer / total_ours);

## Random corners are refused at the starts: the time of that refusal beside
## a clean fit of the same size (40 views of the first set's camera), best
## of three each.
[points, board] = outlier_views (sets{1, 2}, sets{1, 3}, 40, 0.3, 9, 30, 0);
rand ("seed", 9);
noise = cellfun (@(x) rand (size (x)) .* (sets{1, 3}([2 1]) - 1), points, "UniformOutput", false);
times = [Inf Inf];
for run = 1:3
  t0 = tic ();
  [cam, report] = CataCamera.calibrate (points, board, sets{1, 3}, calib_file, "Quiet", true);
  times(1) = min (times(1), toc (t0));
  clear cam;
  t0 = tic ();
  try
    CataCamera.calibrate (noise, board, sets{1, 3}, calib_file, "Quiet", true);
  catch err
    refused = err.message;
  end_try_catch
  times(2) = min (times(2), toc (t0));
endfor
printf ("random corners, 40 views: refused in %.4f s, a clean fit %.4f s (ratio %.2f): %s\n", ...
        times(2), times(1), times(2) / times(1), refused(1:min (end, 60)));
for f = {set_file, calib_file}
  if (exist (f{1}, "file"))
    delete (f{1});
  endif
endfor
