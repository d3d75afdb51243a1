function [out, Knew] = camera_perspective (cam, img, args)
% [out, Knew] = camera_perspective (CAM, IMG, ARGS): the method
% perspective of CataCamera and OmniLines (see their help).

  defaults = struct ('FieldOfView', 90, 'Size', [], 'Rotation', eye (3), 'Fill', 0, 'Threads', 0);
  [~, opt] = view_options ('perspective', args, defaults, false);
  checked_image (cam, 'perspective', img);
  if (isempty (opt.Size))
    opt.Size = [size(img, 1) size(img, 2)];
  end
  Knew = perspective_matrix (opt.FieldOfView, opt.Size);
  out = rectified_view (cam, 'perspective', img, 'perspective', Knew, opt.Size, opt.Rotation, opt);
end
