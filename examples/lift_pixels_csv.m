function P = lift_pixels_csv (calib_file, pixel_file, ray_file)
% lift_pixels_csv  Lift a list of pixels read from a CSV file to the unit sphere.
%
%   P = lift_pixels_csv (CALIB_FILE, PIXEL_FILE) reads the camera from the
%   calibration file CALIB_FILE and the pixels from PIXEL_FILE, one pixel per
%   line as "u,v", and returns the points of the unit sphere as an N x 3
%   matrix [X Y Z], one row per pixel.
%
%   P = lift_pixels_csv (CALIB_FILE, PIXEL_FILE, RAY_FILE) also writes them to
%   RAY_FILE, one "X,Y,Z" line per pixel.
%
%   Example:
%       dlmwrite ('pixels.csv', [320 240; 0 0; 639 479]);
%       P = lift_pixels_csv ('calib.dat', 'pixels.csv', 'sphere.csv')

  cam = CataCamera (calib_file);
  uv = dlmread (pixel_file, ',');
  % One call for the whole list: N x 2 pixels in, N x 3 points out.
  P = cam.lift_sphere (uv);
  if (nargin > 2)
    dlmwrite (ray_file, P, 'precision', '%.17g');
  end
end
