function out = camera_rectify (cam, img, mode, Knew, out_size, args)
% out = camera_rectify (CAM, IMG, MODE, KNEW, OUT_SIZE, ARGS): the method
% rectify of CataCamera and OmniLines (see their help).

  [R, opt] = view_options ('rectify', args, struct ('Fill', 0, 'Threads', 0), true);
  checked_image (cam, 'rectify', img);
  out = rectified_view (cam, 'rectify', img, mode, Knew, out_size, R, opt);
end
