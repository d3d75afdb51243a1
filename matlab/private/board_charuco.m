function board = board_charuco (squares, square, marker, dictionary)
% board = board_charuco (SQUARES, SQUARE, MARKER, DICTIONARY)
%
% The ChArUco board of CataCamera.charuco as OpenCV's aruco module defines
% it: SQUARES [squares_x squares_y], squares of side SQUARE, markers of side
% MARKER from OpenCV's dictionary named DICTIONARY; its corners as the
% module gives them, in OpenCV's corner-id order.

  id = 'catadioptric:detect:board';
  if (~isnumeric (squares) || ~isreal (squares) || numel (squares) ~= 2 ...
      || any (~isfinite (squares(:))) || any (squares(:) ~= round (squares(:))) || any (squares(:) < 2))
    error (id, 'CataCamera.charuco: [squares_x squares_y] must be two whole numbers of at least 2');
  end
  if (~isnumeric (square) || ~isreal (square) || ~isscalar (square) || ~isfinite (square) ...
      || ~(square > 0) || ~isnumeric (marker) || ~isreal (marker) || ~isscalar (marker) ...
      || ~(marker > 0) || ~(marker < square))
    error (id, 'CataCamera.charuco: square must be a positive finite number, marker between 0 and square');
  end
  if (isstring (dictionary) && isscalar (dictionary))
    dictionary = char (dictionary);
  end
  if (~ischar (dictionary) || ~isrow (dictionary))
    error (id, 'CataCamera.charuco: dictionary is the name of one of OpenCV''s, e.g. ''DICT_4X4_50''');
  end
  squares = double (squares(:).');
  try
    points = camera_detection (UnifiedSphereCamera.FunctionIDs.camera_detection.charuco_board, ...
                               squares(1), squares(2), double (square), double (marker), dictionary);
  catch err
    error (id, 'CataCamera.charuco: %s', err.message);
  end
  board = struct ('kind', 'charuco', 'size', squares, 'square', double (square), ...
                  'marker', double (marker), 'dictionary', dictionary, 'points', points);
end
