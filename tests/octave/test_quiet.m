## Quiet cameras: with 'Quiet', true a camera prints nothing on the
## process's standard output when it is made or freed, whichever way it is
## made, and an error on the way cannot leave standard output silenced; by
## default, and for the raw modules, the lines are printed as before.

## What a child octave prints on standard output for CODE, run beside a
## calibration file c.dat (with distortion) and the parameter structs s (of
## that camera) and s0 (no distortion), as lines.
%!function lines = printed (code)
%!  setup = ["p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];\n" ...
%!           "names = {'xi', 'k1', 'k2', 'p1', 'p2', 'gamma1', 'gamma2', 'u0', 'v0'};\n" ...
%!           "s = setfield (cell2struct (num2cell (p(:)), names(:), 1), 'roi', [0 0 640 480]);\n" ...
%!           "s0 = setfield (setfield (s, 'k1', 0), 'k2', 0);  s0.p1 = 0;  s0.p2 = 0;\n" ...
%!           "CataCamera.write_calibration ('c.dat', s);  f = 'c.dat';\n"];
%!  out = camera_child ([setup code "\ndelete ('c.dat');"]);
%!  lines = strsplit (strtrim (out), "\n");
%!endfunction

## Each way of making a camera, quiet and not: the quiet one prints only the
## code's own markers, the default one the module's lines between them.
%!test
%! L = "xi = 0.9, k1 = -0.08, k2 = 0.015, p1 = 0.001, p2 = 0.001, gamma1 = 300, gamma2 = 300, u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)";
%! L0 = "xi = 0.9, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 300, gamma2 = 300, u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)";
%! N = "No distortion!!!";
%! D = "Destroying class CataCamera!";
%! O = "Destroying class OmniLines!";
%! OL = "xi = 0.8, k1 = 0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 400, gamma2 = 400, u0 = 320, v0 = 240";
%! K = "[300 0 320; 0 300 240; 0 0 1], [0 0 0 0], 0.9, [480 640]";
%! cases = {
%!   "c = CataCamera (f, 'Quiet', true);",                      {}
%!   "c = CataCamera (f, 'quiet', 1);",                         {}
%!   "c = CataCamera (f);",                                     {L, D}
%!   "c = CataCamera (f, 'Quiet', false);",                     {L, D}
%!   "c = CataCamera.from_parameters (s0, 'Quiet', true);",     {}
%!   "c = CataCamera.from_parameters (s0);",                    {N, L0, D}
%!   "c = CataCamera.from_parameters (s0, 'q.dat', 'Quiet', true); delete ('q.dat');", {}
%!   ["c = CataCamera.from_intrinsics (" K ", 'Quiet', true);"], {}
%!   ["c = CataCamera.from_intrinsics (" K ");"],               {N, L0, D}
%!   ["c = CataCamera.from_intrinsics (" K ", 'q.dat', 'Quiet', true); delete ('q.dat');"], {}
%!   "c = OmniLines ([0.7 0.8], 0, 0, 0, 0, 400, 400, 320, 240, 'Quiet', true);", {}
%!   "c = OmniLines (0.8, 0, 0, 0, 0, 400, 400, 320, 240);",    {OL, N, O}
%!   "c = OmniLines.from_parameters (struct ('xi', 0.8, 'k1', 0, 'k2', 0, 'p1', 0, 'p2', 0, 'gamma1', 400, 'gamma2', 400, 'u0', 320, 'v0', 240), 'Quiet', true);", {}
%! };
%! for k = 1:rows (cases)
%!   lines = printed (["disp ('A'); " cases{k, 1} " disp ('B'); clear c; disp ('C');"]);
%!   made = cases{k, 2}(1:end-1);
%!   freed = cases{k, 2}(max (end, 1):end);
%!   assert (lines, [{"A"}, made, {"B"}, freed, {"C"}], cases{k, 1});
%! endfor

## A quiet camera that fails to be made, or is freed by delete or by
## reassignment, gives standard output back: what follows prints.  The raw
## module prints as before, next to a quiet camera.
%!test
%! L = "xi = 0.9, k1 = -0.08, k2 = 0.015, p1 = 0.001, p2 = 0.001, gamma1 = 300, gamma2 = 300, u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)";
%! D = "Destroying class CataCamera!";
%! lines = printed (["try, c = CataCamera ('missing.dat', 'Quiet', true); catch, disp ('A'); end\n" ...
%!                   "try, c = OmniLines (0.9, 0, 0, 0, 0, 'a', 300, 320, 240, 'Quiet', true); catch, disp ('B'); end\n" ...
%!                   "c = CataCamera (f, 'Quiet', true); delete (c); disp ('C'); clear c\n" ...
%!                   "c = CataCamera (f, 'Quiet', true); c = CataCamera (f, 'Quiet', true); disp ('D'); clear c\n" ...
%!                   "c = CataCamera (f, 'Quiet', true); h = dioptre (id.CataCamera_new, f); disp ('E');\n" ...
%!                   "dioptre (id.CataCamera_delete, h); clear c; disp ('F');"]);
%! assert (lines, {"A", "B", "C", "D", L, "E", D, "F"});

## 'Quiet' takes true or false; anything else is refused where it is given.
%!test
%! [file, removed] = calibration_file ([0.9 0 0 0 0 300 300 320 240]);
%! s = struct ("xi", 0.8, "k1", 0, "k2", 0, "p1", 0, "p2", 0, "gamma1", 400, "gamma2", 400, "u0", 320, "v0", 240);
%! O = "catadioptric:options";
%! cases = {
%!   @() CataCamera (file, "Quiet", 2),                 "Option Quiet of CataCamera must be true or false"
%!   @() CataCamera (file, "Quiet", [true true]),       "Option Quiet of CataCamera must be true or false"
%!   @() CataCamera (file, "Loud", true),               "Unknown option 'Loud' of CataCamera; it takes Quiet"
%!   @() CataCamera (file, 3, true),                    "Option names of CataCamera are character vectors"
%!   @() OmniLines (0.8, 0, 0, 0, 0, 400, 400, 320, 240, "Quiet", "yes"), "Option Quiet of OmniLines must be true or false"
%!   @() OmniLines.from_parameters (s, "Quiet"),        "Options of OmniLines.from_parameters come in name-value pairs"
%!   @() CataCamera.from_parameters (setfield (s, "roi", [0 0 1 1]), "f.dat", "Quiet", NaN), "Option Quiet of CataCamera.from_parameters must be true or false"
%! };
%! for k = 1:rows (cases)
%!   try
%!     cases{k, 1} ();
%!     error ("no error from case %d", k);
%!   catch e
%!     assert ({e.identifier, e.message}, {O, cases{k, 2}});
%!   end_try_catch
%! endfor
%! assert (exist ("f.dat", "file"), 0);
