function plan = camera_rectify_plan (cam, mode, Knew, out_size, args)
% plan = camera_rectify_plan (CAM, MODE, KNEW, OUT_SIZE, ARGS): the method
% rectify_plan of CataCamera and OmniLines (see their help).  The plan is a
% struct: the map (mu, mv, as rectify_map gives it for images of
% image_size), the image size [rows cols], and the taps that remap blends
% uint8 images with (index, int32 of the map's size, and fractions, uint16
% 2 x numel (mu)).

  defaults = struct ('ImageSize', known_image_size (cam), 'Threads', 0);
  [R, opt] = view_options ('rectify_plan', args, defaults, true);
  sz = opt.ImageSize;
  if (isempty (sz))
    error ('catadioptric:options', 'rectify_plan needs the images'' size: option ImageSize, [rows cols]');
  end
  [mu, mv] = view_map (cam, 'rectify_plan', mode, Knew, out_size, R, sz, opt.Threads);
  id = UnifiedSphereCamera.FunctionIDs.camera_kernels;
  [index, fractions] = module_call ('catadioptric:arguments', @camera_kernels, id.plan, mu, mv, double (sz), opt.Threads);
  plan = struct ('mu', mu, 'mv', mv, 'index', index, 'fractions', fractions, ...
                 'image_size', double (sz(:).'));
end
