function [R, t] = stereo_pose (method, R, t)
% [R, t] = stereo_pose (METHOD, R, T)
%
% The relative pose of a rig of two cameras, X2 = R * X1 + t, as the stereo
% methods take it: R a real 3 x 3 rotation (R' * R within 1e-6 of eye (3) in
% every entry, det (R) > 0, the tolerance of the rectification maps), t
% three real finite numbers, returned as a column.  Anything else is refused
% with an error catadioptric:arguments (catadioptric:complex for complex
% values) that names METHOD.

  if (~isnumeric (R) || ~isequal (size (R), [3 3]))
    expects (method, 'R as a 3 x 3 rotation matrix');
  end
  if (~isnumeric (t) || numel (t) ~= 3 || ~isvector (t))
    expects (method, 't as three numbers (a 3 x 1 or 1 x 3 vector)');
  end
  args = real_arguments (method, {'R', 't'}, {R, t});
  R = double (args{1});
  t = double (args{2}(:));
  if (~all (isfinite (R(:))) || ~all (isfinite (t)))
    error ('catadioptric:arguments', '%s: R and t must be finite', method);
  end
  if (any (any (abs (R.' * R - eye (3)) > 1e-6)) || ~(det (R) > 0))
    error ('catadioptric:arguments', ...
           '%s: R must be a rotation (R''*R within 1e-6 of eye (3), det (R) > 0)', method);
  end
end
