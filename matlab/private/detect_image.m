function img = detect_image (source, name)
% img = detect_image (SOURCE, NAME)
%
% One view for module camera_detection: SOURCE read with imread when it is
% a file name (an unreadable file gives [] and a warning that names it),
% then checked: real, at least 32 x 32, rows x cols with 1 or 3 channels (a fourth,
% alpha, is dropped).  Classes other than uint8, uint16, single and double
% become double; the module stretches each view to its own range.

  if (ischar (source))
    try
      img = imread (source);
    catch err
      warning ('catadioptric:detect:unreadable', ...
               'CataCamera.detect_board: cannot read %s (%s); the view is skipped', name, err.message);
      img = [];
      return;
    end
  else
    img = source;
  end
  if (~isnumeric (img) && ~islogical (img))
    error ('catadioptric:detect:image', 'CataCamera.detect_board: %s is not a numeric image', name);
  end
  if (~isreal (img) || issparse (img))
    error ('catadioptric:detect:image', 'CataCamera.detect_board: %s is complex or sparse', name);
  end
  if (isempty (img))
    error ('catadioptric:detect:image', 'CataCamera.detect_board: %s is empty', name);
  end
  if (size (img, 1) < 32 || size (img, 2) < 32)
    error ('catadioptric:detect:image', ...
           'CataCamera.detect_board: %s is smaller than 32 x 32 pixels', name);
  end
  if (ndims (img) > 3 || ~any (size (img, 3) == [1 3 4]))
    error ('catadioptric:detect:image', ...
           'CataCamera.detect_board: %s is not rows x cols, grey or RGB', name);
  end
  if (size (img, 3) == 4)
    img = img(:, :, 1:3);
  end
  if (~(isa (img, 'uint8') || isa (img, 'uint16') || isa (img, 'single') || isa (img, 'double')))
    img = double (img);
  end
  if (~all (isfinite (img(:))))
    error ('catadioptric:detect:image', 'CataCamera.detect_board: %s has values that are not finite', name);
  end
end
