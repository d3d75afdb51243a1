function R = rotation_matrix (w)
% R = rotation_matrix (w)
%
% The rotation by the angle norm (w) about the axis w (Rodrigues' formula),
% for the synthetic views of the tests and the calibration bench.

  a = norm (w);
  if (a == 0)
    R = eye (3);
    return;
  end
  k = w / a;
  K = [0 -k(3) k(2); k(3) 0 -k(1); -k(2) k(1) 0];
  R = eye (3) + sin (a) * K + (1 - cos (a)) * K * K;
end
