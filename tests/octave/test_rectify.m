## The rectification methods of CataCamera and OmniLines (rectify_map, remap,
## rectify, panorama, perspective): a synthetic scene rendered into the
## camera and rectified back onto its own longitude-latitude grid reproduces
## the scene; the methods against module camera_kernels and the camera
## matrices they choose against their definitions; options and messages.

## The examples folder holds demo.m, which would hide Octave's demo function
## if the folder were put on the path: the scene's functions are copied out.
%!shared d, p, file, id
%! id = function_ids ();
%! d = tempname ();
%! mkdir (d);
%! examples = fullfile (getenv ("SOURCE_DIR"), "examples");
%! for f = {"scene_texture.m", "render_scene.m", "look_rotation.m", "rectified_views.m"}
%!   copyfile (fullfile (examples, f{1}), d);
%! endfor
%! addpath (d);
%! p = [0.9 -0.05 0.01 1e-3 -1e-3 180 180 320 240];
%! file = calibration_file (p);

## Rendered into the camera (every pixel lifted to the sphere, the scene's
## colour there) and rectified back onto the scene's own grid of angles, the
## scene comes back: a few grey levels on average away from the image's
## border and the grid's lines, for both classes and their two spheres.
%!test
%! cams = {CataCamera(file), OmniLines(num2cell (p){:})};
%! ## The grid: the angle from the mirror's axis over the columns, 0 to 180
%! ## degrees, the longitude over the rows, -180 to 180, one degree apart.
%! cols = 181;  rows = 361;
%! Knew = [(cols - 1)/pi 0 0; 0 (rows - 1)/(2*pi) (rows - 1)/2; 0 0 1];
%! ## The longlat directions with their pole turned from -x onto +z.
%! R = [0 -1 0; 0 0 1; -1 0 0].';
%! [j, i] = meshgrid (0:cols-1, 0:rows-1);
%! theta = j * pi / (cols - 1);  lambda = (i - (rows - 1) / 2) * 2 * pi / (rows - 1);
%! scene = double (scene_texture (theta, lambda));
%! deg = 180 / pi;
%! off_line = @(x) abs (mod (x * deg + 7.5, 15) - 7.5) > 2.5;
%! for k = 1:2
%!   cam = cams{k};
%!   img = render_scene (cam, 480, 640);
%!   back = cam.rectify (img, "longlat", Knew, [rows cols], R, "Fill", 0);
%!   [mu, mv] = cam.rectify_map ("longlat", Knew, [rows cols], R);
%!   ## Near the axis (+z for CataCamera, -z for OmniLines' mirrored sphere)
%!   ## the lines of longitude crowd within a few pixels of the image: there
%!   ## the camera cannot tell them apart.
%!   inner = mu > 3 & mu < 636 & mv > 3 & mv < 476 & off_line (theta) & off_line (lambda) ...
%!           & theta > 20 / deg & theta < 160 / deg;
%!   assert (nnz (inner) > 10000);
%!   err = abs (double (back) - scene);
%!   err = err(repmat (inner, [1 1 3]));
%!   assert (mean (err) < 1, class (cam));
%!   assert (prctile (err, 99) <= 4, class (cam));
%! endfor
%! cellfun (@delete, cams);

## The methods are the module's map and remap; rectify is remap with the plan
## made for the image's size; one thread and all give the same bytes.
%!test
%! cam = CataCamera (file);
%! omni = OmniLines (num2cell (p){:});
%! img = render_scene (cam, 480, 640);
%! K = [150 0 160; 0 150 120; 0 0 1];
%! R = look_rotation (30, 20);
%! [mu, mv] = cam.rectify_map ("perspective", K, [240 320], R, "ImageSize", [480 640]);
%! [eu, ev] = camera_kernels (id.map, "perspective", K, [240 320], R, p, 0, [480 640], 0);
%! assert (isequaln (mu, eu) && isequaln (mv, ev));
%! [ou, ov] = omni.rectify_map ("perspective", K, [240 320], R);
%! [eu, ev] = camera_kernels (id.map, "perspective", K, [240 320], R, p, 1, [], 0);
%! assert (isequaln (ou, eu) && isequaln (ov, ev));
%! ## R = eye (3), and the image size the calibration file gives (640 x 480).
%! [mu0, mv0] = cam.rectify_map ("perspective", K, [240 320]);
%! [eu, ev] = camera_kernels (id.map, "perspective", K, [240 320], eye (3), p, 0, [480 640], 0);
%! assert (isequaln (mu0, eu) && isequaln (mv0, ev));
%! [mu0, mv0] = cam.rectify_map ("perspective", K, [240 320], "ImageSize", []);
%! [eu, ev] = camera_kernels (id.map, "perspective", K, [240 320], eye (3), p, 0, [], 0);
%! assert (isequaln (mu0, eu) && isequaln (mv0, ev));
%! ## Elevations down to -56 degrees: beyond the image's edges, not the mirror's.
%! pano = {"cylindrical", [120/(2*pi) 0 60; 0 -20 30; 0 0 1], [60 120]};
%! assert (nnz (isnan (cam.rectify_map (pano{:}, "ImageSize", [])))
%!         < nnz (isnan (cam.rectify_map (pano{:}))));
%! out = cam.rectify (img, "perspective", K, [240 320], R, "Fill", 9);
%! plan = cam.rectify_plan ("perspective", K, [240 320], R);
%! assert (isequaln (plan.mu, mu) && isequaln (plan.mv, mv) && isequal (plan.image_size, [480 640]));
%! assert (out, cam.remap (img, plan, "Fill", 9));
%! assert (out, camera_kernels (id.rectify, img, "perspective", K, [240 320], R, p, 0, 9, 1));
%! ## uint8 through a plan: within one grey level of the exact rule.
%! assert (max (abs (double (out(:)) - double (cam.remap (img, mu, mv, "Fill", 9)(:)))) <= 1);
%! assert (cam.rectify (double (img), "perspective", K, [240 320], R, "Fill", 9), ...
%!         cam.remap (double (img), mu, mv, "Fill", 9));
%! oplan = omni.rectify_plan ("perspective", K, [240 320], R, "ImageSize", [480 640], "Threads", 3);
%! assert (omni.rectify (img, "perspective", K, [240 320], R), omni.remap (img, oplan));
%! assert (out, cam.rectify (img, "Perspective", K, [240 320], R, "fill", 9, "Threads", 1));
%! [pano1, K1] = cam.panorama (img, "Threads", 1);
%! [panoN, KN] = cam.panorama (img, "Threads", 8);
%! assert (isequal (pano1, panoN) && isequal (K1, KN));
%! delete (cam);  delete (omni);

## panorama: the full azimuth across the width, column j at 360 (j + 0.5) / w
## - 180 degrees; the elevations across the height, hi on the top row, lo on
## the bottom one; square pixels at the horizon unless a height is given.
## perspective: the field of view across the columns, the axis in the middle.
%!test
%! cam = CataCamera (file);
%! img = zeros (480, 640, "uint8");
%! [out, K] = cam.panorama (img, "Width", 720, "Elevation", [-20 50]);
%! direction = @(K, i, j) K \ [j; i; 1];
%! q = direction (K, 0, 0);
%! assert (q(1), -pi + pi / 720, 1e-12);
%! assert (atand (q(2)), 50, 1e-9);
%! q = direction (K, rows (out) - 1, 719);
%! assert (q(1), pi - pi / 720, 1e-12);
%! assert (atand (q(2)), -20, 1e-9);
%! assert (-K(2,2), K(1,1), K(1,1) / rows (out));
%! assert (size (out), [rows(out) 720]);
%! [out, K] = cam.panorama (img, "Width", 100, "Height", 30, "Elevation", [0 10]);
%! assert (size (out), [30 100]);
%! [out, K] = cam.perspective (img, "FieldOfView", 60, "Size", [200 300]);
%! assert (size (out), [200 300]);
%! q = direction (K, 99.5, -0.5);      # the left edge of the first column
%! assert (atand (-q(1) / q(3)), 30, 1e-9);
%! assert (K, [K(1,1) 0 149.5; 0 K(1,1) 99.5; 0 0 1]);
%! [out, K] = cam.perspective (zeros (48, 64, 3, "single"));
%! assert (size (out), [48 64 3]);
%! assert (class (out), "single");
%! assert (2 * atand (32 / K(1,1)), 90, 1e-9);
%! delete (cam);

## Bad options and cameras, with their messages.
%!test
%! cam = CataCamera (file);
%! omni = OmniLines ([0.8 0.9], 0, 0, 0, 0, 300, 300, 320, 240);
%! img = zeros (48, 64, "uint8");
%! K = eye (3);
%! calls = {
%!   @() cam.panorama (img, "Wide", 3), "Unknown option Wide of panorama; it takes Width, Height, Elevation, Rotation, Fill, Threads";
%!   @() cam.panorama (img, "Width"), "Options of panorama come in name-value pairs";
%!   @() cam.panorama (img, "Elevation", [10 5]), "Option Elevation must be [lo hi] in degrees, -90 < lo < hi < 90";
%!   @() cam.panorama (img, "Elevation", [-90 5]), "Option Elevation must be [lo hi] in degrees, -90 < lo < hi < 90";
%!   @() cam.panorama (img, "Width", 0), "Option Width must be a positive integer";
%!   @() cam.perspective (img, "FieldOfView", 180), "Option FieldOfView must be an angle in degrees between 0 and 180";
%!   @() cam.perspective (img, "Size", [0 3]), "Option Size must be [rows cols], two positive integers";
%!   @() cam.remap (img, K, K, "Threads", -1), "Option Threads of remap must be a whole number from 1 to 2^53, or 0 or [] for all cores";
%!   @() cam.remap (img, K, K, "Fill", [1 2]), "Option Fill of remap must be one real number";
%!   @() cam.rectify (img, "fisheye", K, [4 4]), "camera_kernels: Unknown mode 'fisheye': expecting perspective, cylindrical, longlat or stereographic";
%!   @() cam.rectify (img, 3, K, [4 4]), "rectify: the mode is one of perspective, cylindrical, longlat, stereographic";
%!   @() cam.rectify_map ("perspective", K, [4 4], 2 * eye (3)), "camera_kernels: R must be a rotation: R'*R within 1e-6 of the identity in every entry, det(R) > 0";
%!   @() cam.remap (true (4), K, K), "camera_kernels: Expecting a real array of class uint8, uint16, single or double for argument img";
%!   @() omni.panorama (img), "OmniLines.panorama needs a single camera, not an array of 2";
%! };
%! warning ("off", "catadioptric:imageSize", "local");
%! for k = 1:rows (calls)
%!   try
%!     calls{k,1} ();
%!     error ("no error for call %d", k);
%!   catch e
%!     assert (e.message, calls{k,2});
%!     ## Every error carries an identifier; the module's keep its text.
%!     if (strncmp (e.message, "camera_kernels: ", 16))
%!       assert (e.identifier, "catadioptric:arguments");
%!     elseif (strncmp (e.message, "Option", 6) || strncmp (e.message, "Unknown option", 14))
%!       assert (e.identifier, "catadioptric:options");
%!     else
%!       assert (e.identifier, "catadioptric:arguments");
%!     endif
%!   end_try_catch
%! endfor
%! delete (cam);
%! try
%!   cam.perspective (img);
%!   error ("no error");
%! catch e
%!   assert (e.message, "CataCamera.perspective: the camera was deleted");
%! end_try_catch
%! delete (omni);

## Options are checked where they are given, with their names: a size, a
## width or a height that is no positive integer, text for a number, a
## thread count beyond any whole number, an empty image.
%!test
%! cam = CataCamera (file);
%! img = zeros (480, 640, "uint8");
%! calls = {
%!   @() cam.perspective (img, "Size", [Inf 5]), "Option Size must be [rows cols], two positive integers";
%!   @() cam.perspective (img, "Size", "ab"), "Option Size must be [rows cols], two positive integers";
%!   @() cam.perspective (img, "FieldOfView", "a"), "Option FieldOfView must be an angle in degrees between 0 and 180";
%!   @() cam.panorama (img, "Width", Inf), "Option Width must be a positive integer";
%!   @() cam.panorama (img, "Width", "a"), "Option Width must be a positive integer";
%!   @() cam.panorama (img, "Height", Inf), "Option Height must be an integer of at least 2";
%!   @() cam.panorama (img, "Height", "ab"), "Option Height must be an integer of at least 2";
%!   @() cam.panorama (img, "Elevation", "ab"), "Option Elevation must be [lo hi] in degrees, -90 < lo < hi < 90";
%!   @() cam.panorama (img, "Threads", 1e300), "Option Threads of panorama must be a whole number from 1 to 2^53, or 0 or [] for all cores";
%!   @() cam.perspective (img, "Threads", Inf), "Option Threads of perspective must be a whole number from 1 to 2^53, or 0 or [] for all cores";
%!   @() cam.rectify_map ("perspective", eye (3), [4 4], "ImageSize", [Inf 3]), "Option ImageSize of rectify_map must be [rows cols], two positive integers, or []";
%!   @() cam.rectify_plan ("perspective", eye (3), [4 4], "ImageSize", "ab"), "Option ImageSize of rectify_plan must be [rows cols], two positive integers, or []";
%!   @() cam.rectify_plan ("perspective", eye (3), [4 4], "ImageSize", []), "rectify_plan needs the images' size: option ImageSize, [rows cols]";
%!   @() cam.panorama (img, "Rotation", "Fill"), "panorama: the rotation R must be a real 3 x 3 matrix";
%!   @() cam.panorama (uint8 ([])), "panorama: img is empty";
%!   @() cam.perspective (zeros (0, 5)), "perspective: img is empty";
%!   @() cam.rectify ([], "perspective", eye (3), [4 4]), "rectify: img is empty";
%!   @() cam.remap (img, struct ("mu", 1)), "remap: the plan must be a struct of rectify_plan (fields mu, mv, index, fractions, image_size)";
%!   @() cam.remap (img), "remap takes img and a plan, or img, mu and mv";
%!   @() cam.remap (img(1:10,:), cam.rectify_plan ("perspective", eye (3), [4 4])), "remap: img is 10 x 640, the plan was made for images of 480 x 640";
%! };
%! ids = {"catadioptric:options", "catadioptric:arguments", "catadioptric:imageSize"};
%! for k = 1:rows (calls)
%!   try
%!     calls{k,1} ();
%!     error ("no error for call %d", k);
%!   catch e
%!     assert (e.message, calls{k,2});
%!     assert (any (strcmp (e.identifier, ids)), e.identifier);
%!   end_try_catch
%! endfor
%! ## A plan for OmniLines, which knows no image size, needs one.
%! omni = OmniLines (num2cell (p){:});
%! try
%!   omni.rectify_plan ("perspective", eye (3), [4 4]);
%!   error ("no error");
%! catch e
%!   assert (e.identifier, "catadioptric:options");
%! end_try_catch
%! delete (cam);  delete (omni);

## An image whose size is not the camera's is rectified with a warning;
## OmniLines, which knows no image size, says nothing.
%!test
%! cam = CataCamera (file);
%! omni = OmniLines (num2cell (p){:});
%! small = zeros (240, 320, 3, "uint8");
%! K = [100 0 50; 0 100 50; 0 0 1];
%! views = {@(c) c.perspective (small), @(c) c.panorama (small, "Width", 64), ...
%!          @(c) c.rectify (small, "perspective", K, [20 30])};
%! for k = 1:numel (views)
%!   lastwarn ("");
%!   views{k} (cam);
%!   [msg, wid] = lastwarn ();
%!   assert (wid, "catadioptric:imageSize");
%!   assert (! isempty (strfind (msg, "img is 240 x 320, the camera's images are 480 x 640")), msg);
%!   lastwarn ("");
%!   views{k} (omni);
%!   [~, wid] = lastwarn ();
%!   assert (wid, "");
%! endfor
%! lastwarn ("");
%! cam.perspective (zeros (480, 640, "uint8"));
%! cam.panorama (zeros (480, 640, 3), "Width", 64);
%! [~, wid] = lastwarn ();
%! assert (wid, "");
%! delete (cam);  delete (omni);

## The example behind make demo's figure of rectified views: the time per
## output pixel of each view, and a real PNG of the four images.
%!test
%! out = evalc ("png = rectified_views (d);");
%! assert (numel (regexp (out, "[0-9.]+ ms, [0-9.]+ ns per output pixel")), 3);
%! assert (! isempty (strfind (out, "panorama 1280 x 390")));
%! assert (png, fullfile (d, "rectified_views.png"));
%! info = imfinfo (png);
%! assert (info.Format, "PNG");
%! assert ([info.Width info.Height] >= [1000 600]);
%! img = imread (png);
%! assert (numel (unique (img(:))) > 64);
%! assert (! exist (fullfile (d, "rectified_views.dat"), "file"));

%!test
%! delete (file);
%! rmpath (d);
%! confirm_recursive_rmdir (false, "local");
%! rmdir (d, "s");
