## The demo behind `make demo`, and the example functions a user copies.

%!function file = write_calibration (folder, name, values)
%!  file = fullfile (folder, name);
%!  fid = fopen (file, "w");
%!  fwrite (fid, values, "double", 0, "ieee-le");
%!  fclose (fid);
%!endfunction

## The examples folder holds demo.m, which would hide Octave's demo function
## if the folder were put on the path: the functions are copied out instead.
%!shared d, calib, examples
%! d = tempname ();
%! mkdir (d);
%! examples = fullfile (getenv ("SOURCE_DIR"), "examples");
%! for f = {"lift_pixels_csv.m", "project_points.m", "compare_cameras.m"}
%!   copyfile (fullfile (examples, f{1}), d);
%! endfor
%! addpath (d);
%! calib = write_calibration (d, "camera.dat", [0.9 -0.08 0.015 1e-3 1e-3 0 300 300 320 240 0 0 0 640 480]);

## The demo prints its figures, a round trip better than 0.01 px over the
## whole image and one within 1e-9 px for the refined lift, and writes two
## real PNGs where it says.
%!test
%! out_dir = fullfile (d, "demo");
%! mkdir (out_dir);
%! [out, err, status] = octave_child (sprintf ("cd ('%s'); output_dir = '%s'; source ('%s');", ...
%!                                             out_dir, out_dir, fullfile (examples, "demo.m")));
%! assert (status, 0);
%! png = fullfile (out_dir, "catadioptric_demo.png");
%! assert (! isempty (strfind (out, ["Figure written to " png "\n"])));
%! tokens = regexp (out, "Round-trip error [^\n]*: max (\\S+) px, RMS (\\S+) px", "tokens", "once");
%! assert (numel (tokens), 2);
%! [worst, rms] = deal (str2double (tokens{1}), str2double (tokens{2}));
%! assert (worst < 0.01 && rms <= worst && rms > 0);
%! assert (! isempty (regexp (out, "lift_sphere: \\S+ ns per pixel, \\S+ Mpixel/s", "once")));
%! tokens = regexp (out, "Refined round trip [^\n]*: max (\\S+) px, RMS (\\S+) px", "tokens", "once");
%! assert (numel (tokens), 2);
%! [refined_worst, refined_rms] = deal (str2double (tokens{1}), str2double (tokens{2}));
%! assert (refined_worst <= 1e-9 && refined_rms <= refined_worst && refined_worst < worst);
%! assert (! isempty (regexp (out, "lift_sphere refined: \\S+ ns per pixel, \\S+ Gauss-Newton steps per pixel", "once")));
%! assert (numel (strfind (out, "Destroying class CataCamera!")), 1);
%! residual_png = fullfile (out_dir, "catadioptric_demo_residual.png");
%! assert (! isempty (strfind (out, ["Residual figure written to " residual_png "\n"])));
%! for file = {png, residual_png}
%!   info = imfinfo (file{1});
%!   assert (info.Format, "PNG");
%!   assert ([info.Width info.Height] >= [800 400]);
%!   img = imread (file{1});
%!   assert (numel (unique (img(:))) > 16);
%! endfor

## lift_pixels_csv: points of the unit sphere that project back to the pixels
## of the file, also written to the ray file.
%!test
%! pixels = [320 240; 0 0; 639 479; 100.5 400.25];
%! dlmwrite (fullfile (d, "pixels.csv"), pixels);
%! P = lift_pixels_csv (calib, fullfile (d, "pixels.csv"), fullfile (d, "sphere.csv"));
%! assert (size (P), [4 3]);
%! assert (sqrt (sum (P.^2, 2)), ones (4, 1), 1e-15);
%! assert (P(1, :), [0 0 1], 1e-15);
%! cam = CataCamera (calib);
%! [u, v] = cam.space2plane (P(:, 1), P(:, 2), P(:, 3));
%! assert ([u v], pixels, 0.01);
%! assert (dlmread (fullfile (d, "sphere.csv"), ","), P);

## project_points: the Jacobians are those of central differences of the pixels.
%!test
%! cam = CataCamera (calib);
%! P = [0 0 1; 0.5 -0.2 1; -1 0.3 0.2; 0.1 2 -0.5];
%! [uv, J] = project_points (cam, P);
%! assert (size (J), [2 3 4]);
%! h = 1e-6;
%! for k = 1:3
%!   e = zeros (1, 3);
%!   e(k) = h;
%!   diff = (project_points (cam, P + e) - project_points (cam, P - e)) / (2 * h);
%!   assert (squeeze (J(:, k, :)).', diff, 1e-5 * max (abs (diff(:))));
%! endfor

## compare_cameras: a calibration against itself is 0 everywhere; moving the
## principal point by half a pixel moves every projection by half a pixel.
%!test
%! [worst, average] = compare_cameras (calib, calib, 40);
%! assert ([worst average], [0 0]);
%! moved = write_calibration (d, "moved.dat", [0.9 -0.08 0.015 1e-3 1e-3 0 300 300 320.5 240 0 0 0 640 480]);
%! [worst, average] = compare_cameras (calib, moved, 40);
%! assert ([worst average], [0.5 0.5], 0.01);

## Without a program or a font the figures need, the demo stops before it
## writes anything, with one line that names what is missing and its
## package. The child's PATH holds only the programs of the case, and an
## empty font configuration hides every font.
%!test
%! cases = {{"gs"},            false, "gnuplot",          "gnuplot";
%!          {"gnuplot"},       false, "gs (Ghostscript)", "ghostscript";
%!          {"gnuplot", "gs"}, true,  "a font",           "fonts-freefont-otf";
%!          {},                true,  "gnuplot, gs (Ghostscript), a font", "gnuplot ghostscript fonts-freefont-otf"};
%! no_fonts = fullfile (d, "no-fonts.conf");
%! fid = fopen (no_fonts, "w");
%! fputs (fid, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n");
%! fclose (fid);
%! for k = 1:rows (cases)
%!   [programs, hide_fonts, missing, packages] = cases{k, :};
%!   bin = fullfile (d, sprintf ("bin%d", k));
%!   out_dir = fullfile (d, sprintf ("missing%d", k));
%!   mkdir (bin);
%!   mkdir (out_dir);
%!   for p = programs
%!     symlink (file_in_path (getenv ("PATH"), p{1}), fullfile (bin, p{1}));
%!   endfor
%!   fonts = "";
%!   if (hide_fonts)
%!     fonts = sprintf ("setenv ('FONTCONFIG_FILE', '%s');", no_fonts);
%!   endif
%!   [out, err, status] = octave_child (sprintf ("%s setenv ('PATH', '%s'); cd ('%s'); output_dir = '%s'; source ('%s');", ...
%!                                               fonts, bin, out_dir, out_dir, fullfile (examples, "demo.m")));
%!   assert (status != 0);
%!   assert (out, "");
%!   assert (err, sprintf ("error: demo: the figures need %s: install with \"sudo apt-get install %s\" or \"tools/install-deps.sh user\"\n", ...
%!                         missing, packages));
%!   assert (numel (dir (out_dir)), 2);
%! endfor

## compare_cameras covers the region of interest of camera A's file, here
## (100, 50) to (420, 290): 8 x 6 pixels at a spacing of 40.
%!test
%! small = fullfile (d, "small.dat");
%! CataCamera.write_calibration (small, "xi", 0.9, "k1", -0.08, "k2", 0.015, "p1", 0, "p2", 0, ...
%!                               "gamma1", 300, "gamma2", 300, "u0", 260, "v0", 170, "roi", [100 50 420 290]);
%! out = evalc ("[worst, average] = compare_cameras (small, small, 40);");
%! assert (! isempty (strfind (out, "0 px at worst, 0 px on average over 48 pixels")));

%!test
%! rmpath (d);
%! confirm_recursive_rmdir (false, "local");
%! rmdir (d, "s");
