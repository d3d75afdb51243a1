classdef CalibrationReport
% CalibrationReport  What a calibration found, with a short summary as its display.
%
%   report = CalibrationReport (s) makes the report of the struct s, whose
%   fields are among the properties below (the others stay empty); an
%   unknown field is an error catadioptric:calibrate:report.
%   CataCamera.calibrate and CataCamera.calibrate_images return one.
%
%   Its properties are read and set as a struct's fields are
%   (report.sigma.xi, report.residuals{3}, fieldnames (report),
%   isfield (report, 'rms'));
%   struct (report) gives them as a struct, which save keeps (Octave saves
%   no object of a class).  Showing the report (disp (report), or its name
%   without a semicolon) prints a summary, not the arrays: the views used,
%   the RMS, the outliers, each parameter's estimate +- sigma ("fixed" where
%   the fit held it), the other minimum where there is one, and for a
%   calibration from images the views found and recovered.
%
%   The fit (CataCamera.calibrate):
%     parameters, sigma   structs of xi k1 k2 p1 p2 gamma1 gamma2 u0 v0:
%                         the estimate and its standard deviations (0 for
%                         a fixed parameter)
%     covariance, correlation   9 x 9, in that order
%     R, t                3 x 3 x V and 3 x V, X_camera = R*X_board + t;
%                         NaN for a view not used
%     residuals, inliers  V x 1 cells: N x 2 observed minus projected
%                         pixels, N x 1 logical
%     view_rms, rms, rms_all   pixels: per view and over the inliers, and
%                         over every corner seen
%     iterations, converged, termination, alternative   how the solver
%                         ended, and the other minimum ([] when none)
%     points              V x 1 cell of N x 2 pixels: the corners fitted
%     board               N x 3: the board's corners
%     image_size          [rows cols]
%   From images (CataCamera.calibrate_images) also:
%     images              V x 1 cell of file names, or V x 1 indices where
%                         images held are in memory
%     found               V x 1 logical: views with a board
%     recovered           V x 1 cell of N x 1 logical: the corners only
%                         the second detection, through the calibrated
%                         camera, found (a whole view for a checkerboard)
%
%   See also CataCamera.calibrate, CataCamera.calibrate_images,
%   CataCamera.plot_report, CataCamera.plot_extrinsics.

  properties
    parameters = struct ();
    sigma = struct ();
    covariance = [];
    correlation = [];
    R = [];
    t = [];
    residuals = {};
    inliers = {};
    view_rms = [];
    rms = NaN;
    rms_all = NaN;
    iterations = 0;
    converged = false;
    termination = '';
    alternative = [];
    points = {};
    board = [];
    image_size = [];
    images = [];
    found = [];
    recovered = {};
  end

  methods
    function obj = CalibrationReport (s)
      if (nargin == 0)
        return;
      end
      if (~isstruct (s) || ~isscalar (s))
        error ('catadioptric:calibrate:report', 'CalibrationReport: expects a scalar struct');
      end
      given = fieldnames (s);
      known = properties (obj);
      for k = 1:numel (given)
        if (~any (strcmp (given{k}, known)))
          error ('catadioptric:calibrate:report', ...
                 'CalibrationReport: unknown field ''%s''; the fields are %s', given{k}, ...
                 strjoin (known(:).', ', '));
        end
        obj.(given{k}) = s.(given{k});
      end
    end

    function s = struct (obj)
      % s = struct (report): the properties as the fields of a struct.
      names = properties (obj);
      s = struct ();
      for k = 1:numel (names)
        s.(names{k}) = obj.(names{k});
      end
    end

    function tf = isfield (obj, names)
      % isfield (report, name): whether the report has that field, as for
      % the struct it replaces (a cell of names gives a logical array).
      tf = ismember (names, properties (obj));
    end

    function disp (obj)
      if (~isscalar (obj))
        fprintf ('  %s array of CalibrationReport\n', strjoin (arrayfun (@num2str, size (obj), ...
                 'UniformOutput', false), ' x '));
        return;
      end
      lines = report_summary (obj);
      fprintf ('  %s\n', lines{:});
    end
  end
end

% The summary's lines.
function lines = report_summary (r)
  views = numel (r.view_rms);
  used = find (isfinite (r.view_rms(:))).';
  lines = {};
  if (~isempty (r.images) || ~isempty (r.found))
    recovered = find (cellfun (@any, r.recovered(:))).';
    lines{end+1} = sprintf ('Calibrated from %d images of %s: board found in %d, %d of them by the second detection%s', ...
                            numel (r.found), size_text (r.image_size), nnz (r.found), ...
                            numel (recovered), view_list (' (view', recovered, ')'));
  end
  inlier = sum (cellfun (@sum, r.inliers(:)));
  seen = sum (cellfun (@(e) sum (isfinite (e(:, 1))), r.residuals(:)));
  lines{end+1} = sprintf ('%d of %d views used%s, %d corners, %d outliers', numel (used), ...
                          views, view_list (' (not used: view', setdiff (1:views, used), ')'), ...
                          seen, seen - inlier);
  state = 'converged';
  if (~r.converged)
    state = 'not converged';
  end
  lines{end+1} = sprintf ('RMS %.4g px over the inliers, %.4g px over all; %d iterations, %s', ...
                          r.rms, r.rms_all, r.iterations, state);
  names = fieldnames (r.parameters);
  for k = 1:numel (names)
    value = r.parameters.(names{k});
    s = NaN;
    if (isfield (r.sigma, names{k}))
      s = r.sigma.(names{k});
    end
    if (s == 0)
      lines{end+1} = sprintf ('  %-7s %12.6g   fixed', names{k}, value);
    else
      lines{end+1} = sprintf ('  %-7s %12.6g +- %.3g', names{k}, value, s);
    end
  end
  if (~isempty (r.alternative))
    lines{end+1} = sprintf ('another minimum at xi = %.4g, RMS %.4g px (report.alternative)', ...
                            r.alternative.parameters.xi, r.alternative.rms);
  end
end

function text = size_text (image_size)
  text = 'unknown size';
  if (numel (image_size) == 2)
    text = sprintf ('%d x %d pixels', image_size);
  end
end

% ' (views 3, 5)' for VIEWS [3 5], '' for none; at most ten listed.
function text = view_list (before, views, after)
  text = '';
  if (isempty (views))
    return;
  end
  plural = '';
  if (numel (views) > 1)
    plural = 's';
  end
  listed = strjoin (arrayfun (@num2str, views(1:min (end, 10)), 'UniformOutput', false), ', ');
  if (numel (views) > 10)
    listed = [listed ', ...'];
  end
  text = [before plural ' ' listed after];
end
