function [out, Knew] = camera_perspective (cam, img, args)
% [out, Knew] = camera_perspective (CAM, IMG, ARGS): the method
% perspective of CataCamera and OmniLines (see their help).

  defaults = struct ('FieldOfView', 90, 'Size', [size(img, 1) size(img, 2)], ...
                     'Rotation', eye (3), 'Fill', 0, 'Threads', 0);
  [~, opt] = view_options ('perspective', args, defaults, false);
  Knew = perspective_matrix (opt.FieldOfView, opt.Size);
  out = camera_rectify (cam, 'perspective', img, 'perspective', Knew, opt.Size, ...
                        {opt.Rotation, 'Fill', opt.Fill, 'Threads', opt.Threads});
end
