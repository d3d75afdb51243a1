function checked_image (cam, method, img)
% checked_image (CAM, METHOD, IMG): refuses an empty image
% (catadioptric:arguments) and warns (catadioptric:imageSize) when IMG
% differs in size from the images of camera CAM, where it knows them.

  if (isempty (img))
    error ('catadioptric:arguments', '%s: img is empty', method);
  end
  known = known_image_size (cam);
  given = [size(img, 1) size(img, 2)];
  if (~isempty (known) && ~isequal (given, known))
    warning ('catadioptric:imageSize', '%s: img is %d x %d, the camera''s images are %d x %d', ...
             method, given(1), given(2), known(1), known(2));
  end
end
