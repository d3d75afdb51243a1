function [points, found] = detect_board_views (images, board, varargin)
% [points, found] = detect_board_views (IMAGES, BOARD, ...)
%
% CataCamera.detect_board: the views are read a batch at a time (a few per
% thread, so that a folder of large pictures need not fit in memory), each
% batch handed to module camera_detection as one stack per image size and
% class, which finds the board on several threads.

  [threads, verbose, camera] = detect_options (varargin);
  call = detect_call (board, camera);
  [sources, names] = detect_sources (images);
  views = numel (sources);
  n = size (board.points, 1);
  points = repmat ({NaN(n, 2)}, views, 1);
  found = false (views, 1);
  batch = 16;
  if (threads > 0)
    batch = 2 * threads;
  end
  for first = 1:batch:views
    in = first:min (views, first + batch - 1);
    imgs = cell (size (in));
    for k = 1:numel (in)
      imgs{k} = detect_image (sources{in(k)}, names{in(k)});
    end
    [p, f, seconds] = detect_batch (imgs, call, n, threads);
    points(in) = p;
    found(in) = f;
    if (verbose)
      for k = 1:numel (in)
        fprintf ('%s: %d of %d corners, %.3f s\n', names{in(k)}, ...
                 sum (all (isfinite (p{k}), 2)), n, seconds(k));
      end
    end
  end
end

% The module call for BOARD: stack, threads -> points, found, seconds; for
% a checkerboard through CAMERA (nine parameters) too where one is given.
function call = detect_call (board, camera)
  if (~isstruct (board) || ~isscalar (board) || ~isfield (board, 'kind') || ~isfield (board, 'points'))
    error ('catadioptric:detect:board', ...
           'CataCamera.detect_board: board is a struct of CataCamera.checkerboard or CataCamera.charuco');
  end
  ids = UnifiedSphereCamera.FunctionIDs.camera_detection;
  switch (board.kind)
    case 'checkerboard'
      if (isempty (camera))
        call = @(stack, threads) camera_detection (ids.checkerboard, stack, board.size(1), ...
                                                   board.size(2), threads);
      else
        call = @(stack, threads) camera_detection (ids.checkerboard_camera, stack, ...
                                                   board.size(1), board.size(2), camera, threads);
      end
    case 'charuco'
      call = @(stack, threads) camera_detection (ids.charuco, stack, board.size(1), ...
                                                 board.size(2), board.square, board.marker, ...
                                                 board.dictionary, threads);
    otherwise
      error ('catadioptric:detect:board', ...
             'CataCamera.detect_board: unknown board kind ''%s''', board.kind);
  end
end

% The views IMGS (an [] for one that could not be read) in stacks of one
% size and class each.
function [points, found, seconds] = detect_batch (imgs, call, n, threads)
  points = repmat ({NaN(n, 2)}, numel (imgs), 1);
  found = false (numel (imgs), 1);
  seconds = zeros (numel (imgs), 1);
  keys = cell (size (imgs));
  for k = 1:numel (imgs)
    keys{k} = sprintf ('%s %d %d %d', class (imgs{k}), size (imgs{k}, 1), size (imgs{k}, 2), ...
                       size (imgs{k}, 3));
  end
  readable = ~cellfun ('isempty', imgs);
  groups = unique (keys(readable));
  for g = 1:numel (groups)
    in = find (readable & strcmp (keys, groups{g}));
    stack = cat (4, imgs{in});
    try
      [p, f, s] = call (stack, threads);
    catch err
      error ('catadioptric:detect:module', 'CataCamera.detect_board: %s', err.message);
    end
    for k = 1:numel (in)
      points{in(k)} = p(:, :, k);
    end
    found(in) = f(:) ~= 0;
    seconds(in) = s(:);
  end
end
