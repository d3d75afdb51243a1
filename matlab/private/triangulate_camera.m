function triangulate_camera (method, cam, name)
% triangulate_camera (METHOD, CAM, NAME)
%
% Refuses, with an error catadioptric:arguments, a CAM that is not one live
% camera of class CataCamera or OmniLines; NAME is the argument's name in
% the message of METHOD.

  if (~isa (cam, 'UnifiedSphereCamera') || ~isscalar (cam))
    expects (method, sprintf ('%s as a CataCamera or an OmniLines', name));
  end
  if (numel (cam.xi) ~= 1)
    expects (method, sprintf ('%s as a single camera, not an array of %d', name, numel (cam.xi)));
  end
  if (~cam.holds_camera ())
    error ('catadioptric:arguments', '%s: %s was deleted', method, name);
  end
end
