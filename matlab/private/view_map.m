function [mu, mv] = view_map (cam, method, mode, Knew, out_size, R, image_size, threads)
% [mu, mv] = view_map (CAM, METHOD, MODE, KNEW, OUT_SIZE, R, IMAGE_SIZE, THREADS)
%
% The rectification map of a view of camera CAM (see kernel_camera), made by
% module camera_kernels: MU and MV of size OUT_SIZE, the source pixel of
% every output pixel, NaN where the view's direction has no image.

  [p, mirrored] = kernel_camera (cam, method);
  if (isstring (mode) && isscalar (mode))
    mode = char (mode);
  end
  if (~ischar (mode))
    error ('catadioptric:arguments', '%s: the mode is one of perspective, cylindrical, longlat, stereographic', method);
  end
  [mu, mv] = camera_kernels (UnifiedSphereCamera.FunctionIDs.camera_kernels.map, lower (mode), ...
                             double (Knew), double (out_size), double (R), p, mirrored, ...
                             double (image_size), threads);
end
