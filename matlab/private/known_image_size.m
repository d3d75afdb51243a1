function sz = known_image_size (cam)
% sz = known_image_size (CAM)
%
% The size [rows cols] of the images camera CAM takes, where it knows it: a
% CataCamera's image size from its calibration file ([height width], the
% region of interest's extent), when both are positive whole numbers; []
% otherwise (an OmniLines, or a region of interest that is not known).

  sz = [];
  if (isa (cam, 'CataCamera'))
    s = [cam.height cam.width];
    if (numel (s) == 2 && all (s >= 1) && all (s == fix (s)) && all (isfinite (s)))
      sz = s;
    end
  end
end
