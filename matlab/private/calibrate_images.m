function [cam, report] = calibrate_images (images, board, file, varargin)
% [cam, report] = calibrate_images (IMAGES, BOARD, FILE, ...)
%
% CataCamera.calibrate_images (see its help): the board found in every
% image, a first calibration from the views found, the board looked for
% again through that camera in the views still missing or partial, and the
% final calibration of every view found, written to FILE.  Nothing is
% written when anything fails.

  if (nargin < 3)
    error ('catadioptric:calibrate:arguments', ...
           'CataCamera.calibrate_images expects images, board and file, then options');
  end
  [detect_options, calibrate_options] = split_options (varargin);
  calibration_options (calibrate_options, 'CataCamera.calibrate', 1);
  file = checked_file (file);
  [sources, names] = detect_sources (images);
  image_size = common_size (sources, names);

  [points, found] = detect_board_views (sources, board, detect_options{:});
  N = size (board.points, 1);
  recovered = repmat ({false(N, 1)}, numel (sources), 1);
  partial = ~found | cellfun (@(p) any (isnan (p(:, 1))), points);
  if (~any (found))
    error ('catadioptric:calibrate:noBoard', 'No board found in any of the %d images', ...
           numel (sources));
  end

  % The camera of the views found so far finds the boards bent too strongly
  % for the detectors in the image; only checkerboards are looked for
  % through a camera.
  if (any (partial) && strcmp (board.kind, 'checkerboard'))
    first = [tempname() '.dat'];
    removed = onCleanup (@() delete_if_there (first));
    first_cam = quietly (@() calibrate_views (points, found, board, image_size, first, ...
                                              [calibrate_options, {'Verbose', false, 'Quiet', true}]));
    again = find (partial);
    [more, more_found] = detect_board_views (sources(again), board, detect_options{:}, ...
                                             'Camera', first_cam);
    clear first_cam;
    for k = 1:numel (again)
      v = again(k);
      added = isnan (points{v}(:, 1)) & ~isnan (more{k}(:, 1));
      if (more_found(k) && any (added))
        points{v}(added, :) = more{k}(added, :);
        recovered{v} = added;
        found(v) = true;
      end
    end
  end

  missing = find (~found);
  if (~isempty (missing))
    warning ('catadioptric:calibrate:viewSkipped', ...
             'Skipping %d of %d images, no board found: %s', numel (missing), ...
             numel (sources), strjoin (names(missing).', ', '));
  end
  [cam, report] = calibrate_views (points, found, board, image_size, file, calibrate_options);
  report.found = found;
  report.recovered = recovered;
  if (all (cellfun ('ischar', sources)))
    report.images = sources;
  else
    report.images = (1:numel (sources)).';
  end
end

% The options of detect_board (Threads; Verbose goes to both) and the rest,
% calibrate's.
function [detect, calibrate] = split_options (options)
  if (mod (numel (options), 2) ~= 0)
    error ('catadioptric:calibrate:options', ...
           'Options of CataCamera.calibrate_images come in name-value pairs');
  end
  detect = {};
  calibrate = {};
  for k = 1:2:numel (options)
    name = option_name ('CataCamera.calibrate_images', options{k}, 'catadioptric:calibrate:options');
    if (any (strcmpi (name, {'Threads', 'Verbose'})))
      detect(end+1:end+2) = {name, options{k+1}};
    end
    if (~strcmpi (name, 'Threads'))
      calibrate(end+1:end+2) = {name, options{k+1}};
    end
  end
end

% The views of one calibration are of one size: [rows cols] of the images
% held and of the files (from their header; a file that cannot be read is
% left to detection, which skips it with a warning).
function image_size = common_size (sources, names)
  sizes = NaN (numel (sources), 2);
  for k = 1:numel (sources)
    s = sources{k};
    if (ischar (s))
      try
        info = imfinfo (s);
        sizes(k, :) = [info(1).Height info(1).Width];
      catch
      end
    elseif ((isnumeric (s) || islogical (s)) && ~isempty (s))
      sizes(k, :) = [size(s, 1) size(s, 2)];
    end
  end
  known = find (isfinite (sizes(:, 1)));
  if (isempty (known))
    image_size = [];
    return;
  end
  image_size = sizes(known(1), :);
  other = known(any (sizes(known, :) ~= image_size, 2));
  if (~isempty (other))
    error ('catadioptric:calibrate:imageSize', ...
           ['Images of different sizes: %s is %d x %d, %s is %d x %d [rows cols]; one ' ...
            'calibration takes the images of one camera at one size'], names{known(1)}, ...
           image_size, names{other(1)}, sizes(other(1), :));
  end
end

% CataCamera.calibrate on the views FOUND; the others, NaN, are not named
% again by its warning.
function [cam, report] = calibrate_views (points, found, board, image_size, file, options)
  for v = find (~found(:)).'
    points{v}(:) = NaN;
  end
  state = warning ('off', 'catadioptric:calibrate:viewSkipped');
  restore = onCleanup (@() warning (state));
  [cam, report] = calibrate_camera (points, board.points, image_size, file, options{:});
end

% The result of F with every warning held back: the first fit's warnings
% are the final fit's to give.
function out = quietly (f)
  state = warning ();
  restore = onCleanup (@() warning (state));
  warning ('off', 'all');
  out = f ();
end

function delete_if_there (file)
  if (exist (file, 'file') == 2)
    delete (file);
  end
end
