function [uv, J] = project_points (cam, P)
% project_points  Project 3-D points to pixels, with the Jacobian of each.
%
%   [UV, J] = project_points (CAM, P) projects the rows of the N x 3 matrix P
%   (points in the camera frame, any unit) with the CataCamera CAM and returns
%   the N x 2 pixels UV = [u v] and the 2 x 3 x N Jacobians J, where
%   J(:, :, k) = d(u, v) / d(x, y, z) at point k.  The Jacobian is what a
%   Gauss-Newton step of bundle adjustment or triangulation needs.
%
%   Example:
%       cam = CataCamera ('calib.dat');
%       P = [0 0 1; 0.5 -0.2 1; -1 0.3 0.2];
%       [uv, J] = project_points (cam, P);
%       % J(:, :, 2) * dP is the pixel motion for a small motion dP of point 2.

  % The matrix form of space2plane: the rows of P in, N x 2 pixels and the
  % 2 x 3 x N Jacobians out.  The same from the coordinate form:
  %   [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = cam.space2plane (P(:, 1), P(:, 2), P(:, 3));
  %   uv = [u v];
  %   J = reshape ([dudx dvdx dudy dvdy dudz dvdz].', 2, 3, numel (u));
  [uv, J] = cam.space2plane (P);
end
