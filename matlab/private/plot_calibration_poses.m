function h = plot_calibration_poses (report)
% h = plot_calibration_poses (REPORT)
%
% CataCamera.plot_extrinsics: every view's board placed by its pose around
% the camera, in an invisible 3-D figure.

  report = plotted_report (report, 'plot_extrinsics');
  board = report.board;
  if (isempty (board))
    error ('catadioptric:arguments', 'CataCamera.plot_extrinsics: the report holds no board');
  end
  % The board's outline where it is flat (its corners' bounding rectangle),
  % else its corners.
  flat = all (abs (board(:, 3) - board(1, 3)) < 1e-12 * max (1, max (abs (board(:)))));
  lo = min (board, [], 1);
  hi = max (board, [], 1);
  outline = [lo(1) lo(2); hi(1) lo(2); hi(1) hi(2); lo(1) hi(2)];
  outline(:, 3) = board(1, 3);
  size_of = max (hi - lo);
  used = find (isfinite (report.view_rms(:))).';
  colours = hsv (max (numel (used), 1));

  h = plot_figure ([8 7]);
  hold on;
  reach = size_of;
  for k = 1:numel (used)
    v = used(k);
    R = report.R(:, :, v);
    t = report.t(:, v);
    if (flat)
      P = outline * R.' + t.';
      % Two triangles, which every toolkit fills in 3-D.
      patch ('vertices', P, 'faces', [1 2 3; 1 3 4], 'facecolor', colours(k, :), ...
             'edgecolor', 'none');
      plot3 (P([1:4 1], 1), P([1:4 1], 2), P([1:4 1], 3), 'k-');
    else
      P = board * R.' + t.';
      plot3 (P(:, 1), P(:, 2), P(:, 3), '.', 'color', colours(k, :));
    end
    c = mean (P, 1);
    text (c(1), c(2), c(3), sprintf (' %d', v));
    reach = max (reach, max (sqrt (sum (P .^ 2, 2))));
  end
  % The camera's axes, a quarter of the farthest board's distance long.
  a = reach / 4;
  plot3 ([0 a], [0 0], [0 0], 'r-', 'linewidth', 2);
  plot3 ([0 0], [0 a], [0 0], 'g-', 'linewidth', 2);
  plot3 ([0 0], [0 0], [0 a], 'b-', 'linewidth', 2);
  text (a, 0, 0, ' x');
  text (0, a, 0, ' y');
  text (0, 0, a, ' z');
  hold off;
  axis ('equal');
  grid ('on');
  view (3);
  xlabel ('x');
  ylabel ('y');
  zlabel ('z');
  title (sprintf ('%d boards around the camera (its x, y, z axes at the origin)', numel (used)));
end
