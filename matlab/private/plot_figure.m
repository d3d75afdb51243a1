function h = plot_figure (paper_size)
% h = plot_figure (PAPER_SIZE)
%
% An invisible figure of PAPER_SIZE [width height] inches for print.
% Without a display Octave draws with gnuplot, whose note that it is
% discouraged is held back: it is the only toolkit there.

  state = warning ('off', 'Octave:gnuplot-graphics');
  restore = onCleanup (@() warning (state));
  h = figure ('visible', 'off');
  set (h, 'paperunits', 'inches', 'paperposition', [0 0 paper_size]);
end
