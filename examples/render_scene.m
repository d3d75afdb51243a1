function img = render_scene (cam, rows, cols)
% img = render_scene (CAM, ROWS, COLS)
%
% What camera CAM (a CataCamera or an OmniLines) sees of the procedural
% scene of scene_texture: every pixel of a ROWS x COLS image is lifted to the
% unit sphere and takes the scene's colour in that direction.  IMG is a
% ROWS x COLS x 3 uint8 image; pixels without a direction are black.

  [u, v] = meshgrid (0:cols-1, 0:rows-1);
  [X, Y, Z] = cam.lift_sphere (u, v);
  img = scene_texture (acos (max (-1, min (1, Z))), atan2 (Y, X));
end
