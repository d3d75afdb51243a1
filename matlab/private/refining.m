function camera = refining (camera, refine, ptr)
% camera = refining (CAMERA, REFINE, PTR)
%
% The camera of the lifting methods (private/lift_pixels) with the refined
% lift REFINE (kernel_refinement) of the module handles PTR.  single is true
% for one live camera (a null handle is a deleted one): then pixels that the
% module's lift is sure to take need not go through it first (see
% lift_pixels).

  camera.refine = refine;
  camera.single = isscalar (ptr) && real (ptr) ~= 0;
end
