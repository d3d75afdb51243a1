function valid = isvalid (cam)
% isvalid (cam): whether the CataCamera or OmniLines cam still holds its
% module object(s), false once delete (cam) has freed them.
%
% For Octave, whose classdef handles have no isvalid; MATLAB's handle
% classes have their own, which answers the same and takes precedence.

  if (~isa (cam, 'UnifiedSphereCamera'))
    error ('catadioptric:arguments', 'isvalid: expects a CataCamera or OmniLines object');
  end
  valid = cam.holds_camera ();
end
