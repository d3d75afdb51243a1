function report = plotted_report (report, method)
% report = plotted_report (REPORT, METHOD)
%
% The report of CataCamera.METHOD: a CalibrationReport or a struct with its
% fields, holding the views' corners and the image's size.

  if (isstruct (report) && isscalar (report))
    try
      report = CalibrationReport (report);
    catch err
      error ('catadioptric:arguments', 'CataCamera.%s: %s', method, err.message);
    end
  end
  if (~isa (report, 'CalibrationReport') || ~isscalar (report))
    error ('catadioptric:arguments', ...
           'CataCamera.%s expects the report of CataCamera.calibrate or calibrate_images', method);
  end
  if (isempty (report.points) || numel (report.image_size) ~= 2 || isempty (report.view_rms))
    error ('catadioptric:arguments', ...
           'CataCamera.%s: the report holds no views (points, image_size, view_rms)', method);
  end
end
