function angle = triangulate_parallel ()
% angle = triangulate_parallel (): the angle between two rays, in radians,
% below which triangulate takes them for parallel.  A point so far that its
% rays meet at less than 1e-9 rad lies more than 1e9 baselines away; at a
% focal length of 300 px its disparity is 3e-7 px, within a few hundred
% times the refined lift's tolerance (1e-9 px): its distance is noise.
  angle = 1e-9;
end
