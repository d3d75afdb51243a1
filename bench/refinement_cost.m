% refinement_cost  What the refined lift costs against the module's fixed-step lift.
%
%   For a 640 x 480 image of a mildly and of a strongly distorted camera, and
%   for lift_sphere and lift_projective of CataCamera and OmniLines, prints
%   the time per pixel of the default lift (one module call) and of the
%   refined one ('Refine', true), the refined lift's module calls and the
%   points it projects per pixel, and the worst round-trip error of each.
%   Times are the median of several runs (3, or BENCH_REPS from the
%   environment).  The module calls follow from the steps each pixel took:
%   the lift, then one projection call for the starting points and one per
%   step while any pixel is still refining; CataCamera projects each point
%   once per call (with its Jacobian), OmniLines five times (the point and
%   two central differences).
%
%   Run it with octave-cli from anywhere; from a checkout it finds the
%   classes and the modules of build/octave by itself.

here = fileparts (mfilename ('fullpath'));
if (isempty (which ('CataCamera')))
  addpath (fullfile (here, '..', 'matlab'));
end
if (exist ('dioptre') ~= 3)
  addpath (fullfile (here, '..', 'build', 'octave'));
end

reps = 3;
if (~isempty (getenv ('BENCH_REPS')))
  reps = str2double (getenv ('BENCH_REPS'));
end

width = 640;
height = 480;
[u, v] = meshgrid (0:width-1, 0:height-1);
n = numel (u);
% xi k1 k2 p1 p2 gamma1 gamma2 u0 v0
setups = {'mild distortion',   [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240]
          'strong distortion', [0.9 -0.3  0.1   1e-3 1e-3 300 300 320 240]};

fprintf ('Refined lift against the module''s lift, %d x %d pixels, median of %d runs\n', ...
         width, height, reps);
for s = 1:size (setups, 1)
  p = setups{s, 2};
  calib_file = [tempname() '.dat'];
  fid = fopen (calib_file, 'w');
  fwrite (fid, [p(1:5) 0 p(6:9) 0 0 0 width height], 'double', 0, 'ieee-le');
  fclose (fid);
  % The modules print each camera's parameter line to standard output.
  cameras = {'CataCamera', CataCamera(calib_file), 1
             'OmniLines', OmniLines(p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9)), 5};
  fprintf ('%s: xi = %g, k1 = %g, k2 = %g, p1 = %g, p2 = %g, gamma = %g\n', ...
           setups{s, 1}, p(1:6));
  fprintf ('  %-28s %14s %14s %7s %16s %14s %14s\n', 'lift', 'default ns/px', ...
           'refined ns/px', 'calls', 'projections/px', 'default max px', 'refined max px');
  for c = 1:size (cameras, 1)
    [name, cam, points_per_projection] = cameras{c, :};
    for method = {'lift_sphere', 'lift_projective'}
      lift = method{1};
      t_default = zeros (1, reps);
      t_refined = zeros (1, reps);
      for r = 1:reps
        t0 = tic ();
        [~, ~, Z] = cam.(lift) (u, v);
        t_default(r) = toc (t0);
        t0 = tic ();
        [~, ~, ~, ~, steps] = cam.(lift) (u, v, 'Refine', true);
        t_refined(r) = toc (t0);
      end
      % The round-trip error of each pixel, as the lifts report it.
      [~, ~, ~, err] = cam.(lift) (u, v);
      [~, ~, ~, err_refined] = cam.(lift) (u, v, 'Refine', true);
      % Pixels the module lifts to NaN are not refined, and in lift_projective
      % the module's X and Y stay finite there.
      started = isfinite (Z);
      calls = 2 + max (steps(:));
      projections = points_per_projection * sum (steps(started) + 1) / n;
      fprintf ('  %-28s %14.1f %14.1f %7d %16.2f %14.3g %14.3g\n', [name '.' lift], ...
               1e9 * median (t_default) / n, 1e9 * median (t_refined) / n, calls, ...
               projections, max (err(:)), max (err_refined(:)));
    end
  end
  clear cam cameras
  delete (calib_file);
end
