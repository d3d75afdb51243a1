function png_file = rectified_views (output_dir)
% png_file = rectified_views (OUTPUT_DIR)
%
% Rectified views of a synthetic catadioptric image: a camera (mirror
% parameter 0.9, mild distortion, 640 x 480) sees the procedural scene of
% scene_texture, a coloured grid every 15 degrees of longitude and of angle
% from the mirror's axis (render_scene lifts every pixel to the sphere).  The
% image is turned into a 1280-pixel cylindrical panorama (elevations -10 to
% 60 degrees) and into two 70-degree perspective views, 15 degrees above the
% horizon at azimuths 0 and 120 degrees, each in one call of the camera's
% panorama and perspective methods (map and remap in module
% camera_kernels, all threads).  Prints the time per output pixel of each
% and writes the four images into OUTPUT_DIR/rectified_views.png, whose name
% it returns.  make demo and tests/octave/test_rectify.m call it.

  here = fileparts (mfilename ('fullpath'));
  if (isempty (which ('CataCamera')))
    addpath (fullfile (here, '..', 'matlab'));
  end
  if (exist ('camera_kernels') ~= 3)
    addpath (fullfile (here, '..', 'build', 'octave'));
  end
  if (nargin < 1)
    output_dir = pwd ();
  end

  calib_file = fullfile (output_dir, 'rectified_views.dat');
  CataCamera.write_calibration (calib_file, 'xi', 0.9, 'k1', -0.05, 'k2', 0.01, 'p1', 1e-3, 'p2', -1e-3, ...
                                'gamma1', 180, 'gamma2', 180, 'u0', 320, 'v0', 240, ...
                                'image_size', [480 640]);
  cam = CataCamera (calib_file);
  img = render_scene (cam, 480, 640);

  t0 = tic ();
  pano = cam.panorama (img, 'Width', 1280, 'Elevation', [-10 60]);
  t_pano = toc (t0);
  views = cell (1, 2);
  azimuths = [0 120];
  t_views = zeros (1, 2);
  for k = 1:2
    t0 = tic ();
    views{k} = cam.perspective (img, 'FieldOfView', 70, 'Size', [300 400], ...
                                'Rotation', look_rotation (azimuths(k), 15));
    t_views(k) = toc (t0);
  end
  per_pixel = @(t, out) 1e9 * t / (size (out, 1) * size (out, 2));
  fprintf ('Rectified views of a synthetic 640 x 480 RGB image (map and remap, all threads):\n');
  fprintf ('  panorama %d x %d: %.1f ms, %.1f ns per output pixel\n', size (pano, 2), ...
           size (pano, 1), 1e3 * t_pano, per_pixel (t_pano, pano));
  for k = 1:2
    fprintf ('  perspective view at azimuth %d: %.1f ms, %.1f ns per output pixel\n', ...
             azimuths(k), 1e3 * t_views(k), per_pixel (t_views(k), views{k}));
  end

  if (exist ('OCTAVE_VERSION', 'builtin') && ~isguirunning ())
    warning ('off', 'Octave:gnuplot-graphics');
    graphics_toolkit ('gnuplot');
  end
  fig = figure ('visible', 'off');
  set (fig, 'paperunits', 'inches', 'paperposition', [0 0 12 7.5]);
  panels = {img, 'Synthetic catadioptric image, 640 x 480', [0.02 0.50 0.30 0.44];
            views{1}, 'Perspective, 70 deg, azimuth 0, elevation 15', [0.35 0.50 0.30 0.44];
            views{2}, 'Perspective, 70 deg, azimuth 120, elevation 15', [0.68 0.50 0.30 0.44];
            pano, 'Cylindrical panorama, 360 deg of azimuth, elevations -10 to 60 deg', [0.02 0.03 0.96 0.42]};
  for p = 1:rows (panels)
    axes ('position', panels{p, 3});
    image (panels{p, 1});
    axis image off;
    title (panels{p, 2});
  end
  png_file = fullfile (output_dir, 'rectified_views.png');
  print (fig, '-dpng', '-r100', png_file);
  close (fig);
  clear cam
  delete (calib_file);
end
