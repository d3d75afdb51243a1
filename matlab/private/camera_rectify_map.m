function [mu, mv] = camera_rectify_map (cam, mode, Knew, out_size, args)
% [mu, mv] = camera_rectify_map (CAM, MODE, KNEW, OUT_SIZE, ARGS): the
% method rectify_map of CataCamera and OmniLines (see their help).

  defaults = struct ('ImageSize', known_image_size (cam), 'Threads', 0);
  [R, opt] = view_options ('rectify_map', args, defaults, true);
  [mu, mv] = view_map (cam, 'rectify_map', mode, Knew, out_size, R, ...
                       opt.ImageSize, opt.Threads);
end
