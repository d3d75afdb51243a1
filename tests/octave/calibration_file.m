## [file, removed] = calibration_file (p, k5, alpha_c, roi)
## Writes a fresh temporary calibration file: fifteen little-endian doubles,
## the nine camera parameters P (xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0)
## with K5 and ALPHA_C in their places, then the region of interest ROI
## (roi_min, roi_max). Returns the file's name; the caller deletes it, or
## asks for REMOVED, which deletes it when it is cleared (at the end of the
## caller, whether it fails or not).
function [file, removed] = calibration_file (p, k5 = 0, alpha_c = 0, roi = [0 0 640 480])
  values = [p(1:5), k5, p(6:9), alpha_c, roi];
  file = [tempname() ".dat"];
  if (nargout > 1)
    removed = onCleanup (@() delete (file));
  endif
  fid = fopen (file, "w");
  fwrite (fid, values, "double", "ieee-le");
  fclose (fid);
endfunction
