function [sources, names] = detect_sources (images)
% [sources, names] = detect_sources (IMAGES)
%
% The views of CataCamera.detect_board: IMAGES is one image (a numeric or
% logical array), a cell of images and file names, a folder (its image
% files, sorted by name) or a wildcard pattern ('shots/*.jpg').  SOURCES is
% a V x 1 cell of images and file names, NAMES what the progress lines and
% warnings call each view.  A file that does not exist, a folder or pattern
% without images, and anything else are errors.

  extensions = {'.bmp', '.gif', '.jpeg', '.jpg', '.pbm', '.pgm', '.png', '.pnm', '.ppm', ...
                '.tif', '.tiff'};
  if (isstring (images))
    images = cellstr (images);
    if (numel (images) == 1)
      images = images{1};
    end
  end
  if (ischar (images))
    if (~isrow (images))
      error ('catadioptric:detect:images', ...
             'CataCamera.detect_board: a file, folder or pattern name is one row of characters');
    end
    if (exist (images, 'dir') == 7)
      listed = dir (images);
      folder = images;
    elseif (any (images == '*') || any (images == '?'))
      listed = dir (images);
      folder = fileparts (images);
    else
      listed = [];
      folder = '';
    end
    if (isempty (listed) && isempty (folder) && ~any (images == '*') && ~any (images == '?'))
      sources = {images};
    else
      listed = listed(~[listed.isdir]);
      names = sort ({listed.name});
      keep = false (size (names));
      for k = 1:numel (names)
        [~, ~, ext] = fileparts (names{k});
        keep(k) = any (strcmpi (ext, extensions));
      end
      if (~any (keep))
        error ('catadioptric:detect:noImages', ...
               'CataCamera.detect_board: no image files in ''%s''', images);
      end
      sources = cell (nnz (keep), 1);
      names = names(keep);
      for k = 1:numel (names)
        sources{k} = fullfile (folder, names{k});
      end
    end
  elseif (iscell (images))
    sources = images(:);
  elseif ((isnumeric (images) || islogical (images)))
    sources = {images};
  else
    error ('catadioptric:detect:images', ...
           'CataCamera.detect_board: images is an image, a cell of images or file names, a folder or a pattern');
  end
  if (isempty (sources))
    error ('catadioptric:detect:noImages', 'CataCamera.detect_board: no images given');
  end
  names = cell (numel (sources), 1);
  for k = 1:numel (sources)
    s = sources{k};
    if (isstring (s) && isscalar (s))
      s = char (s);
      sources{k} = s;
    end
    if (ischar (s))
      if (~isrow (s) || exist (s, 'file') ~= 2)
        error ('catadioptric:detect:missingFile', 'CataCamera.detect_board: no file ''%s''', s);
      end
      names{k} = s;
    elseif (isnumeric (s) || islogical (s))
      names{k} = sprintf ('image %d', k);
    else
      error ('catadioptric:detect:images', ...
             'CataCamera.detect_board: element %d of images is neither an image nor a file name', k);
    end
  end
end
