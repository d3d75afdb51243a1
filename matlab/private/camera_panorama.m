function [out, Knew] = camera_panorama (cam, img, args)
% [out, Knew] = camera_panorama (CAM, IMG, ARGS): the method panorama of
% CataCamera and OmniLines (see their help).

  defaults = struct ('Width', [], 'Height', [], 'Elevation', [-30 60], ...
                     'Rotation', eye (3), 'Fill', 0, 'Threads', 0);
  [~, opt] = view_options ('panorama', args, defaults, false);
  checked_image (cam, 'panorama', img);
  if (isempty (opt.Width))
    opt.Width = 2 * size (img, 2);
  end
  [Knew, out_size] = panorama_matrix (opt.Width, opt.Height, opt.Elevation);
  out = rectified_view (cam, 'panorama', img, 'cylindrical', Knew, out_size, opt.Rotation, opt);
end
