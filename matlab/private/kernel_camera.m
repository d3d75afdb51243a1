function [p, mirrored] = kernel_camera (cam, method)
% [p, mirrored] = kernel_camera (CAM, METHOD)
%
% The camera as module camera_kernels takes it: its nine parameters P (xi,
% k1, k2, p1, p2, gamma1, gamma2, u0, v0) and MIRRORED, 1 for the mirrored
% sphere of OmniLines, 0 for CataCamera.  A map is made for one camera: an
% array of cameras, or one that was deleted, is refused.

  if (numel (cam.xi) ~= 1)
    error ('catadioptric:arguments', '%s.%s needs a single camera, not an array of %d', class (cam), method, numel (cam.xi));
  end
  if (~cam.holds_camera ())
    error ('catadioptric:arguments', '%s.%s: the camera was deleted', class (cam), method);
  end
  p = [cam.xi cam.k1 cam.k2 cam.p1 cam.p2 cam.gamma1 cam.gamma2 cam.u0 cam.v0];
  mirrored = double (isa (cam, 'OmniLines'));
end
