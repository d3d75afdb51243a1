function [mu, mv] = view_map (cam, method, mode, Knew, out_size, R, image_size, threads)
% [mu, mv] = view_map (CAM, METHOD, MODE, KNEW, OUT_SIZE, R, IMAGE_SIZE, THREADS)
%
% The rectification map of a view of camera CAM (see kernel_camera), made by
% module camera_kernels: MU and MV of size OUT_SIZE, the source pixel of
% every output pixel, NaN where the view's direction has no image.

  [p, mirrored] = kernel_camera (cam, method);
  [mu, mv] = module_call ('catadioptric:arguments', @camera_kernels, ...
                             UnifiedSphereCamera.FunctionIDs.camera_kernels.map, view_mode (method, mode), double (Knew), double (out_size), ...
                             double (R), p, mirrored, double (image_size), threads);
end
