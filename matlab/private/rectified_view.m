function out = rectified_view (cam, method, img, mode, Knew, out_size, R, opt)
% out = rectified_view (CAM, METHOD, IMG, MODE, KNEW, OUT_SIZE, R, OPT)
%
% The view of IMG through camera CAM, made by module camera_kernels in one
% pass: each output pixel's source found and sampled, without a map.  OPT
% holds Fill and Threads as view_options gives them; METHOD names the method
% in the messages.

  if (~isnumeric (R) || ~isreal (R) || ~isequal (size (R), [3 3]))
    error ('catadioptric:options', '%s: the rotation R must be a real 3 x 3 matrix', method);
  end
  [p, mirrored] = kernel_camera (cam, method);
  out = module_call ('catadioptric:arguments', @camera_kernels, ...
                   UnifiedSphereCamera.FunctionIDs.camera_kernels.rectify, img, ...
                        view_mode (method, mode), double (Knew), double (out_size(:).'), double (R), ...
                        p, mirrored, opt.Fill, opt.Threads);
end
