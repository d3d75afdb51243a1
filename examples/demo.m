% demo  Lift every pixel of a 640 x 480 catadioptric image to the unit sphere and back.
%
%   Writes a calibration file for a realistic camera (mirror parameter 0.9,
%   mild lens distortion), builds a CataCamera from it, lifts all 307200
%   pixels to the unit sphere, projects the points back to pixels, and prints
%   the round-trip error, the time per pixel and the throughput.  It then
%   lifts them again with the refined lift ('Refine', true) and prints its
%   round-trip error and time per pixel.  It draws the distortion
%   displacement over the image and the lifted pixels on the sphere into a
%   PNG, the round-trip error of both lifts over the image (log scale) into
%   a second PNG, and prints where the PNGs are.
%
%   Files go to the folder named by the variable output_dir when it is set
%   before the script runs, otherwise to the current folder:
%   catadioptric_demo.dat (the calibration file), catadioptric_demo.png and
%   catadioptric_demo_residual.png.
%   `make demo` runs it with octave-cli in build/demo.
%
%   Works in Octave (headless with octave-cli: the figure is drawn with
%   gnuplot, off screen) and in MATLAB, with the classes of matlab/ and the
%   modules on the path; run from a checkout it finds both by itself.  In
%   Octave it first checks for what the figures need of the system (gnuplot
%   when headless, Ghostscript, a font) and stops with one line naming what
%   is missing and the Debian packages that provide it.

here = fileparts (mfilename ('fullpath'));
if (isempty (which ('CataCamera')))
  addpath (fullfile (here, '..', 'matlab'));
end
if (exist ('dioptre') ~= 3)
  addpath (fullfile (here, '..', 'build', 'octave'));
end
if (~exist ('output_dir', 'var'))
  output_dir = pwd ();
end

% Octave draws the figures with programs and fonts of the system: without
% them it fails only at the first figure, with a graphics back-trace.  Say
% first, in one line, what is missing and how to install it.
headless = exist ('OCTAVE_VERSION', 'builtin') && ~isguirunning ();
if (exist ('OCTAVE_VERSION', 'builtin'))
  missing = {};
  packages = {};
  if (headless && isempty (file_in_path (getenv ('PATH'), gnuplot_binary ())))
    missing{end+1} = 'gnuplot';
    packages{end+1} = 'gnuplot';
  end
  if (isempty (file_in_path (getenv ('PATH'), 'gs')))
    missing{end+1} = 'gs (Ghostscript)';
    packages{end+1} = 'ghostscript';
  end
  if (isempty (__get_system_fonts__ ()))
    missing{end+1} = 'a font';
    packages{end+1} = 'fonts-freefont-otf';
  end
  if (~isempty (missing))
    error ('demo: the figures need %s: install with "sudo apt-get install %s" or "tools/install-deps.sh user"\n', ...
           strjoin (missing, ', '), strjoin (packages, ' '));
  end
end

% The camera: 640 x 480, principal point at the centre, focal length 300 px,
% mirror parameter 0.9, mild barrel distortion.  With distortion this mild the
% module's fixed six-step undistortion is accurate to a few thousandths of a
% pixel even in the corners of the image.
width = 640;
height = 480;
xi = 0.9;
k1 = -0.08;  k2 = 0.015;
p1 = 1e-3;   p2 = 1e-3;
gamma1 = 300;  gamma2 = 300;
u0 = 320;  v0 = 240;

calib_file = fullfile (output_dir, 'catadioptric_demo.dat');
CataCamera.write_calibration (calib_file, 'xi', xi, 'k1', k1, 'k2', k2, 'p1', p1, 'p2', p2, ...
                              'gamma1', gamma1, 'gamma2', gamma2, 'u0', u0, 'v0', v0, ...
                              'image_size', [height width]);
cam = CataCamera (calib_file);

% Every pixel of the camera's image, as 480 x 640 arrays: one module call
% lifts them all.
[u, v] = meshgrid (0:cam.width-1, 0:cam.height-1);
n = numel (u);

t0 = tic ();
[X, Y, Z] = cam.lift_sphere (u, v);
t_lift = toc (t0);

t0 = tic ();
[u2, v2] = cam.space2plane (X, Y, Z);
t_project = toc (t0);

err = hypot (u2 - u, v2 - v);
sphere_error = max (abs (sqrt (X(:).^2 + Y(:).^2 + Z(:).^2) - 1));

fprintf ('Camera: %d x %d, xi = %g, k1 = %g, k2 = %g, p1 = %g, p2 = %g, gamma = %g, centre (%g, %g)\n', ...
         width, height, xi, k1, k2, p1, p2, gamma1, u0, v0);
fprintf ('Lifted %d pixels to the unit sphere (norms within %.3g of 1)\n', n, sphere_error);
fprintf ('Round-trip error space2plane(lift_sphere(u, v)) - (u, v): max %.3g px, RMS %.3g px\n', ...
         max (err(:)), sqrt (mean (err(:).^2)));
fprintf ('lift_sphere: %.1f ns per pixel, %.1f Mpixel/s\n', 1e9 * t_lift / n, n / t_lift / 1e6);
fprintf ('space2plane with Jacobian: %.1f ns per point, %.1f Mpoint/s\n', ...
         1e9 * t_project / n, n / t_project / 1e6);

% The same pixels lifted exactly: Gauss-Newton steps on the sphere from the
% module's lift until the round trip is within 1e-9 px.
t0 = tic ();
[Xr, Yr, Zr, ~, steps] = cam.lift_sphere (u, v, 'Refine', true);
t_refined = toc (t0);
[u3, v3] = cam.space2plane (Xr, Yr, Zr);
err_refined = hypot (u3 - u, v3 - v);
fprintf ('Refined round trip (lift_sphere with ''Refine'', true): max %.3g px, RMS %.3g px\n', ...
         max (err_refined(:)), sqrt (mean (err_refined(:).^2)));
fprintf ('lift_sphere refined: %.1f ns per pixel, %.2f Gauss-Newton steps per pixel on average\n', ...
         1e9 * t_refined / n, mean (steps(:)));

% The distortion displacement in pixels: where each pixel lies against where
% its undistorted point would lie without distortion.  lift_projective gives
% the undistorted plane point of every pixel in X and Y.
[mx_u, my_u] = cam.lift_projective (u, v);
[dx, dy] = cam.distortion (mx_u, my_u);
du = gamma1 * dx;
dv = gamma2 * dy;
magnitude = hypot (du, dv);
fprintf ('Distortion displacement: up to %.1f px (corners), %.2f px on average\n', ...
         max (magnitude(:)), mean (magnitude(:)));

% The figure, drawn off screen.
if (headless)
  warning ('off', 'Octave:gnuplot-graphics');
  graphics_toolkit ('gnuplot');
end
fig = figure ('visible', 'off');
set (fig, 'paperunits', 'inches', 'paperposition', [0 0 12 5]);

axes ('position', [0.05 0.12 0.40 0.76]);
step = 4;
imagesc (0:step:width-1, 0:step:height-1, magnitude(1:step:end, 1:step:end));
axis image;
hold on;
q = 40;
ri = 1 + (q/2:q:height-1);
ci = 1 + (q/2:q:width-1);
quiver (u(ri, ci), v(ri, ci), du(ri, ci), dv(ri, ci), 0, 'k');
hold off;
colorbar ();
xlabel ('u (px)');
ylabel ('v (px)');
title ('Distortion displacement in px (arrows at true length)');

axes ('position', [0.55 0.06 0.42 0.86]);
s = 8;
Xs = X(1:s:end, 1:s:end);
Ys = Y(1:s:end, 1:s:end);
Zs = Z(1:s:end, 1:s:end);
scatter3 (Xs(:), Ys(:), Zs(:), 4, reshape (magnitude(1:s:end, 1:s:end), [], 1), 'filled');
axis equal;
view (35, 20);
xlabel ('X');
ylabel ('Y');
zlabel ('Z');
title (sprintf ('Every %dth pixel in u and v lifted to the unit sphere', s));

png_file = fullfile (output_dir, 'catadioptric_demo.png');
print (fig, '-dpng', '-r100', png_file);
close (fig);

% The round-trip error of both lifts over the image, on one log scale; an
% exact round trip (0) is drawn at the bottom of the scale.
floor_exponent = -16;
show = @(err) log10 (max (err(1:2:end, 1:2:end), 10^floor_exponent));
top = ceil (log10 (max ([err(:); err_refined(:)])));
fig = figure ('visible', 'off');
set (fig, 'paperunits', 'inches', 'paperposition', [0 0 12 4.5]);
panels = {err, sprintf('Module lift, six steps: max %.2g px', max (err(:)));
          err_refined, sprintf('Refined lift: max %.2g px', max (err_refined(:)))};
for p = 1:2
  axes ('position', [0.05 + 0.48 * (p - 1), 0.12, 0.40, 0.76]);
  imagesc (0:2:width-1, 0:2:height-1, show (panels{p, 1}), [floor_exponent top]);
  axis image;
  scale = colorbar ();
  ylabel (scale, 'log_{10} of the round-trip error in px');
  xlabel ('u (px)');
  ylabel ('v (px)');
  title (panels{p, 2});
end
residual_file = fullfile (output_dir, 'catadioptric_demo_residual.png');
print (fig, '-dpng', '-r100', residual_file);
close (fig);

clear cam
fprintf ('Figure written to %s\n', png_file);
fprintf ('Residual figure written to %s\n', residual_file);
previous = cd (here); if (exist ('calibrate_from_images.m', 'file') ~= 2), cd ('examples'); end; calibrate_from_images (output_dir); cd (previous);
