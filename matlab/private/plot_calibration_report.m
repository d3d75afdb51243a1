function h = plot_calibration_report (report)
% h = plot_calibration_report (REPORT)
%
% CataCamera.plot_report: three panels of an invisible figure, each view's
% RMS, the residuals over the image, and the corners seen per region of
% the image.

  report = plotted_report (report, 'plot_report');
  rows = report.image_size(1);
  cols = report.image_size(2);
  uv = vertcat (report.points{:});
  residual = vertcat (report.residuals{:});
  inlier = vertcat (report.inliers{:});
  seen = isfinite (uv(:, 1)) & isfinite (residual(:, 1));

  h = plot_figure ([15 4.5]);

  subplot (1, 3, 1);
  bar (1:numel (report.view_rms), report.view_rms);
  xlim ([0 numel(report.view_rms) + 1]);
  xlabel ('view');
  ylabel ('RMS (px)');
  title (sprintf ('RMS per view; %.3g px over all inliers', report.rms));

  % Arrows drawn long enough to see: the median residual as a 2 % of the
  % image's width.
  subplot (1, 3, 2);
  typical = median (sqrt (sum (residual(seen & inlier, :) .^ 2, 2)));
  scale = 1;
  if (typical > 0)
    scale = 0.02 * cols / typical;
  end
  draw = {seen & inlier, 'b'; seen & ~inlier, 'r'};
  hold on;
  for k = 1:2
    in = draw{k, 1};
    if (any (in))
      quiver (uv(in, 1), uv(in, 2), scale * residual(in, 1), scale * residual(in, 2), 0, draw{k, 2});
    end
  end
  hold off;
  image_axes (rows, cols);
  title (sprintf ('Residuals x %.3g (outliers red)', scale));

  % Corners seen per cell of a grid of about 12 cells across.
  subplot (1, 3, 3);
  cell_size = max (cols, rows) / 12;
  gc = ceil (cols / cell_size);
  gr = ceil (rows / cell_size);
  ci = min (gc, floor ((uv(seen, 1) + 0.5) / cell_size) + 1);
  ri = min (gr, floor ((uv(seen, 2) + 0.5) / cell_size) + 1);
  counts = accumarray ([ri ci], 1, [gr gc]);
  imagesc (([1 gc] - 0.5) * cell_size - 0.5, ([1 gr] - 0.5) * cell_size - 0.5, counts);
  colormap (gca (), gray (64));
  colorbar ();
  hold on;
  plot (uv(seen, 1), uv(seen, 2), '.', 'color', [0.9 0.3 0.1], 'markersize', 2);
  hold off;
  image_axes (rows, cols);
  title (sprintf ('Corners seen per region: %d of %d regions empty', nnz (counts == 0), numel (counts)));
end

% Axes over the image, v down, pixel centres from 0.
function image_axes (rows, cols)
  axis ('ij');
  axis ('equal');
  xlim ([-0.5 cols - 0.5]);
  ylim ([-0.5 rows - 0.5]);
  box ('on');
  xlabel ('u (px)');
  ylabel ('v (px)');
end
