## CataCamera.calibrate_stereo against OpenCV's omnidir stereo calibration,
## as `make bench` prints it:
##   octave-cli stereo_calibration.m BUILD_DIR
## BUILD_DIR is the octave flavour's build folder (the modules, and
## bench/bench_omnidir_stereo when OpenCV's contrib modules are installed).
##
## Five synthetic rigs (baselines 0.1 to 1 m, xi 0.6 to 1.6, 20 to 30 views
## of a 9 x 7 board in 480 x 640 images, 0.3 to 0.5 px of noise; two with
## views one camera alone sees, one with 2 % gross outliers), rendered by
## tests/octave/stereo_views.  Each calibration is timed as a user calls it
## (CataCamera.calibrate_stereo from Octave, the peer's stereoCalibrate from
## C++, which gets the corners both cameras see in the views both see),
## best of three, in this one process and its children, pinned by the
## caller to one core.  Printed per rig: the views each fit keeps (the
## peer's of those it was given: it needs the whole board in both images),
## the times and their ratio, our RMS over the corners whose true pixel lies
## within 1 px (the outliers left out) beside the RMS the peer reports over
## the corners it was given, the error of t against the truth (board
## units), and xi of both cameras with the truth's distance in standard
## deviations of calibrate_stereo's estimate.

addpath (fileparts (mfilename ("fullpath")));   # the benches' helpers
[build_dir, peer] = calibration_bench_setup (argv (), "bench_omnidir_stereo");
have_peer = ! isempty (peer);

## name, camera 1, camera 2, camera 2's rotation vector and centre, views,
## noise, views of camera 1 only, of camera 2 only, outliers, seed
pA = [0.8 -0.08 0.015 1e-3 1e-3 300 300 320 240];
pB = [1.0 -0.1 0.02 5e-4 -5e-4 340 342 322 238];
pC = [1.6 -0.08 0.01 0 1e-3 480 482 318 242];
pD = [0.6 -0.05 0.01 1e-3 -1e-3 260 262 320 240];
pE = [1.3 -0.1 0.02 -5e-4 5e-4 400 400 322 236];
sets = {
  "0.1 m 0.8/1.0",     pA, pB, [0.01 -0.03 0.02],  [0.1; 0; 0],       20, 0.3, [],     [],      0,    1
  "0.3 m 1.0/1.0",     pB, pB, [0.02 -0.1 0.0],    [0.3; 0.01; 0],    25, 0.3, [],     [],      0,    2
  "0.4 m 1.0/1.6 one", pB, pC, [0.02 -0.15 0.01],  [0.4; 0.02; -0.01],25, 0.3, [3 9],  14,      0,    3
  "0.6 m 0.6/1.3",     pD, pE, [0.0 -0.2 0.02],    [0.6; 0; 0.05],    30, 0.5, [],     [],      0,    4
  "1 m 0.6/1.3 out",   pD, pE, [-0.02 -0.25 0.03], [1.0; -0.03; 0.1], 25, 0.4, 5,      [11 17], 0.02, 5
};
image_size = [480 640];

function write_set (file, pts1, pts2, board, image_size)
  fid = fopen (file, "w");
  fprintf (fid, "%d %d %d %d %d %d\n", image_size([2 1]), image_size([2 1]), numel (pts1), rows (board));
  fprintf (fid, "%.17g %.17g %.17g\n", board.');
  for v = 1:numel (pts1)
    fprintf (fid, "%.17g %.17g\n", pts1{v}.');
    fprintf (fid, "%.17g %.17g\n", pts2{v}.');
  endfor
  fclose (fid);
endfunction

function r = rms_of (p, R, t, board, views, board_R, board_t, points, clean)
  ## The camera (1 or 2) of parameters p, the boards' poses in camera 1's
  ## frame, over the corners whose true pixel lies within 1 px of the
  ## corner (the outliers left out).
  names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
  s = cell2struct (num2cell (p(:)), names(:), 1);
  s.image_size = [480 640];
  cam = CataCamera.from_parameters (s, "Quiet", true);
  sq = [];
  for k = 1:numel (views)
    v = views(k);
    P = R * (board_R(:, :, k) * board.' + board_t(:, k)) + t;
    [u, w] = cam.space2plane (P(1, :), P(2, :), P(3, :));
    in = sqrt (sum ((points{v} - clean{v}) .^ 2, 2)) < 1;
    d = points{v} - [u(:), w(:)];
    sq = [sq; sum(d(in, :) .^ 2, 2)];
  endfor
  r = sq;
endfunction

printf ("%-18s %5s %4s %4s | %8s %8s %6s | %8s %8s | %10s %10s | %-19s %-19s\n", "rig", "views", ...
        "ours", "peer", "ours (s)", "peer (s)", "ratio", "rms ours", "rms peer", "t err ours", ...
        "t err peer", "xi1 ours / peer (z)", "xi2 ours / peer (z)");
total_ours = 0;
total_peer = 0;
set_file = [tempname() ".txt"];
files = {[tempname() ".dat"], [tempname() ".dat"]};
for s = 1:rows (sets)
  [name, p1, p2, w, centre, nviews, noise, only1, only2, fraction, seed] = sets{s, :};
  R = rotation_matrix (w);
  t = -R * centre;
  only = zeros (nviews, 1);
  only(only1) = 1;
  only(only2) = 2;
  [pts1, pts2, board, truth] = stereo_views (p1, p2, R, t, image_size, nviews, noise, seed, ...
                                             only, fraction);
  best = Inf;
  for run = 1:3
    t0 = tic ();
    [c1, c2, Re, te, rep] = CataCamera.calibrate_stereo (pts1, pts2, board, image_size, ...
                                                          image_size, files{:}, "Quiet", true);
    best = min (best, toc (t0));
    clear c1 c2;
  endfor
  total_ours += best;
  ours_kept = sum (isfinite (squeeze (rep.board_t(1, :))));
  q1 = cell2mat (struct2cell (rep.parameters1)).';
  q2 = cell2mat (struct2cell (rep.parameters2)).';
  all_views = 1:nviews;
  seen1 = all_views(any (isfinite (rep.view_rms(:, 1)), 2));
  seen2 = all_views(any (isfinite (rep.view_rms(:, 2)), 2));
  sq = [rms_of(q1, eye (3), zeros (3, 1), board, seen1, rep.board_R(:, :, seen1), rep.board_t(:, seen1), pts1, truth.clean(:, 1)); ...
        rms_of(q2, Re, te, board, seen2, rep.board_R(:, :, seen2), rep.board_t(:, seen2), pts2, truth.clean(:, 2))];
  rms_ours = sqrt (mean (sq));
  s1 = rep.sigma1.xi;
  s2 = rep.sigma2.xi;
  ours_xi = sprintf ("%+.1f", (q1(1) - p1(1)) / s1);
  ours_xi2 = sprintf ("%+.1f", (q2(1) - p2(1)) / s2);
  peer_time = NaN;
  peer_kept = NaN;
  rms_peer = NaN;
  t_peer = NaN;
  peer_xi = "(no OpenCV)";
  peer_xi2 = "";
  if (have_peer)
    write_set (set_file, pts1, pts2, board, image_size);
    [ran, values, out] = run_peer (peer, set_file);
    if (! ran)
      peer_xi = out(1:min (end, 40));
    else
      peer_time = values(1);
      peer_kept = values(4);
      o1 = values(5:13);   # xi fx fy cx cy k1 k2 p1 p2
      o2 = values(14:22);
      Rp = rotation_matrix (values(23:25));
      tp = values(26:28).';
      total_peer += peer_time;
      t_peer = norm (tp - t);
      rms_peer = values(2);
      peer_xi = sprintf ("%.3f (%+.1f)", o1(1), (o1(1) - p1(1)) / s1);
      peer_xi2 = sprintf ("%.3f (%+.1f)", o2(1), (o2(1) - p2(1)) / s2);
    endif
  endif
  printf ("%-18s %5d %4d %4d | %8.4f %8.4f %6.2f | %8.4f %8.4f | %10.2g %10.2g | %-19s %-19s\n", ...
          name, nviews, ours_kept, peer_kept, best, peer_time, peer_time / best, rms_ours, ...
          rms_peer, norm (te - t), t_peer, [sprintf("%.3f", q1(1)) " " ours_xi " / " peer_xi], ...
          [sprintf("%.3f", q2(1)) " " ours_xi2 " / " peer_xi2]);
endfor
printf ("%-29s | %8.4f %8.4f %6.2f |\n", "total", total_ours, total_peer, total_peer / total_ours);
for f = [{set_file}, files]
  if (exist (f{1}, "file"))
    delete (f{1});
  endif
endfor
