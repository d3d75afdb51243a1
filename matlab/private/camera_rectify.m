function out = camera_rectify (cam, method, img, mode, Knew, out_size, args)
% out = camera_rectify (CAM, METHOD, IMG, MODE, KNEW, OUT_SIZE, ARGS):
% the method rectify of CataCamera and OmniLines (see their help), and the
% common part of panorama and perspective (METHOD names the one called).

  [R, opt] = view_options (method, args, struct ('Fill', 0, 'Threads', 0), true);
  [mu, mv] = view_map (cam, method, mode, Knew, out_size, R, ...
                       [size(img, 1) size(img, 2)], opt.Threads);
  out = camera_kernels (UnifiedSphereCamera.FunctionIDs.camera_kernels.remap, img, mu, mv, ...
                       opt.Fill, opt.Threads);
end
