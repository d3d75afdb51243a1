function [R1, R2] = stereo_rectification (varargin)
% [R1, R2] = stereo_rectification (R, T): the method stereo_rectify of
% CataCamera (see its help).
%
% The rectified frame has its x axis along the baseline, from camera 1 to
% camera 2's centre c = -R' * t, its y axis horizontal in camera 1's frame
% (perpendicular to c and to camera 1's z axis) and its z axis the third of
% the right-handed frame: R1 = [e1; e2; e3], row by row.  Camera 2 looks in
% the same frame: R2 * R = R1.  The rectified directions R1 * X1 and
% R2 * X2 of one scene point then lie in one plane through the x axis: one
% row of a longlat view, and of perspective views with one Knew.  A
% baseline along camera 1's z axis has no horizontal perpendicular: there
% e2 is camera 1's y axis.

  method = 'CataCamera.stereo_rectify';
  if (nargin ~= 2)
    expects (method, 'R and t, the pose of camera 2 in camera 1''s frame (X2 = R * X1 + t)');
  end
  [R, t] = stereo_pose (method, varargin{:});
  if (all (t == 0))
    error ('catadioptric:arguments', '%s: t is zero: the two cameras share their centre and have no baseline', method);
  end
  c = -R.' * t;
  e1 = c / norm (c);
  e2 = [-c(2); c(1); 0];
  if (all (e2 == 0))
    e2 = [0; 1; 0];
  end
  e2 = e2 / norm (e2);
  e3 = cross (e1, e2);
  e3 = e3 / norm (e3);
  R1 = [e1 e2 e3].';
  R2 = R1 * R.';
end
