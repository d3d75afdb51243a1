function [dx, dy] = displacement (shape, mx, my, k1, k2, p1, p2)
% [dx, dy] = displacement (SHAPE, mx, my, k1, k2, p1, p2)
%
% The distortion displacement of the unified sphere model at the undistorted
% points (mx, my) of the normalised plane, distorted = undistorted + (dx, dy):
% radial k1*r^2 + k2*r^4 along the point, tangential p1, p2 across it.  SHAPE
% is the size of the result (that of the module's undist2plane, which has
% checked the arguments); mx, my and the coefficients are single values or
% of that size (per_element).  The distortion methods of CataCamera and
% OmniLines evaluate it here because the modules' distortion functions hand
% nothing back.

  mx = double (mx) .* ones (shape);
  my = double (my) .* ones (shape);
  k1 = per_element (k1, shape);
  k2 = per_element (k2, shape);
  p1 = per_element (p1, shape);
  p2 = per_element (p2, shape);
  mx2 = mx .* mx;
  my2 = my .* my;
  r2 = mx2 + my2;
  radial = k1 .* r2 + (k2 .* r2) .* r2;
  dx = mx .* radial + 2 .* p1 .* mx .* my + p2 .* (r2 + 2 .* mx2);
  dy = my .* radial + 2 .* p2 .* mx .* my + p1 .* (r2 + 2 .* my2);
end
