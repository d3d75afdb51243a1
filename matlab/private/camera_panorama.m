function [out, Knew] = camera_panorama (cam, img, args)
% [out, Knew] = camera_panorama (CAM, IMG, ARGS): the method panorama of
% CataCamera and OmniLines (see their help).

  defaults = struct ('Width', 2 * size (img, 2), 'Height', [], 'Elevation', [-30 60], ...
                     'Rotation', eye (3), 'Fill', 0, 'Threads', 0);
  [~, opt] = view_options ('panorama', args, defaults, false);
  [Knew, out_size] = panorama_matrix (opt.Width, opt.Height, opt.Elevation);
  out = camera_rectify (cam, 'panorama', img, 'cylindrical', Knew, out_size, ...
                        {opt.Rotation, 'Fill', opt.Fill, 'Threads', opt.Threads});
end
