function out = camera_remap (img, mu, mv, args)
% out = camera_remap (IMG, MU, MV, ARGS): the method remap of CataCamera and
% OmniLines (see their help).

  [~, opt] = view_options ('remap', args, struct ('Fill', 0, 'Threads', 0), false);
  out = camera_kernels (UnifiedSphereCamera.FunctionIDs.camera_kernels.remap, img, mu, mv, ...
                       opt.Fill, opt.Threads);
end
