function warn_weak_answer (report, names, fixed, image_size, lead)
% warn_weak_answer (REPORT, NAMES, FIXED, IMAGE_SIZE)
% warn_weak_answer (REPORT, NAMES, FIXED, IMAGE_SIZE, LEAD)
%
% Warnings for answers that look better than they are: a principal point
% off the image, parameters the views barely determine, and two minima the
% corners cannot tell apart (REPORT.alternative, [] for none); each led by
% LEAD (default none).

  if (nargin < 5)
    lead = '';
  end
  p = report.parameters;
  if (p.u0 < -0.5 || p.u0 > image_size(2) - 0.5 || p.v0 < -0.5 || p.v0 > image_size(1) - 0.5)
    warning ('catadioptric:calibrate:principalPoint', ...
             ['%sThe principal point (u0, v0) = (%.6g, %.6g) lies outside the image of ' ...
              '%d rows and %d cols: are the corners'' pixels shifted, or image_size wrong?'], ...
             lead, p.u0, p.v0, image_size);
  end

  % A parameter is weak when its sigma exceeds its magnitude and moves the
  % corners by more than half a pixel: xi and the distortion terms act on
  % pixels through the focal length (a corner at unit normalised radius
  % moves by gamma times their change), u0, v0 and gamma directly.  Below
  % half a pixel, well under any detector's noise, the data pin the value
  % down even when it is near zero.
  value = cellfun (@(n) p.(n), names);
  sigma = cellfun (@(n) report.sigma.(n), names);
  scale = [repmat((p.gamma1 + p.gamma2) / 2, 1, 5), 1 1 1 1];
  weak = ~fixed & sigma > abs (value) & sigma .* abs (scale) > 0.5;
  if (any (weak))
    parts = arrayfun (@(k) sprintf ('%s = %.4g +- %.3g', names{k}, value(k), sigma(k)), ...
                      find (weak), 'UniformOutput', false);
    warning ('catadioptric:calibrate:weak', ...
             ['%sThe views barely determine %s (sigma above the value): hold them with ' ...
              '''Fix'' (and ''Initial''), or add views whose board reaches toward the ' ...
              'image''s edge'], lead, strjoin (parts, ', '));
  end

  % Two minima are one answer to the data when their sums of squares differ
  % by less than 3.84 residual variances: the likelihood-ratio statistic
  % dSSE / s^2 is chi-square with one degree of freedom, 3.84 its 95 % point.
  a = report.alternative;
  if (~isempty (a) && abs (a.sse - a.sse_best) < 3.84 * a.variance)
    warning ('catadioptric:calibrate:ambiguous', ...
             ['%sTwo minima fit the corners about equally: sum of squares %.6g at xi = %.4g ' ...
              'and %.6g at xi = %.4g (closer than the chi-square margin 3.84 s^2 = %.3g ' ...
              'px^2); the sigma understate the uncertainty; report.alternative holds the ' ...
              'other: ''Fix'' xi or add views toward the image''s edge'], lead, a.sse_best, p.xi, ...
             a.sse, a.parameters.xi, 3.84 * a.variance);
  end
end
