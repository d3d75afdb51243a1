## No memory growth per call: a million calls for each way a handle reaches
## a module (one handle or an array of them to a vectorised function in
## every module, one to a non-vectorised function and beside a complex
## number, and to a destructor) leave the session's resident memory within
## 1 MB of where it stood after a warm-up; so do the compact arguments Octave
## keeps in a form of its own until a module reads them (a range 0:5, a
## diagonal matrix eye (3), a complex number), in every module and through
## every call form. A leak of a few bytes per call would show as several MB
## (an earlier build lost 80 bytes a call and argument: 78 MB). Under
## AddressSanitizer, whose allocator holds freed memory back, the calls run
## without the memory figure.

%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

## Runs the code CALL N times after a warm-up, with the values it uses as
## the fields of V, and returns the growth of resident memory in kB. The
## loop is the code's own, without a function handle's cost per call.
%!function grown = growth (call, v, n)
%!  for name = fieldnames (v).'
%!    eval (sprintf ("%s = v.%s;", name{1}, name{1}));
%!  endfor
%!  warm_up = min (n, 20000);
%!  eval (sprintf ("for k = 1:warm_up, %s; endfor", call));
%!  before = resident_kb ();
%!  eval (sprintf ("for k = 1:n, %s; endfor", call));
%!  grown = resident_kb () - before;
%!endfunction

## Each of the WAYS (a label and the code of one call) in MODULE.
%!function check_ways (module, ways, v)
%!  [n, measured] = calls ();
%!  for k = 1:rows (ways)
%!    grown = growth (ways{k, 2}, v, n);
%!    assert (! measured || grown < 1024, "%s, %s: %d kB more after %d calls", module, ways{k, 1}, grown, n);
%!  endfor
%!endfunction

## Compact arguments beside the values V already holds: a range R, its first
## element R1 (a range of one element) and a diagonal matrix E.
%!function v = compact_arguments (v)
%!  v.r = 0:5;
%!  v.r1 = 0:0;
%!  v.E = eye (3);
%!endfunction

%!function [n, measured] = calls ()
%!  measured = isempty (strfind (getenv ("LD_PRELOAD"), "asan"));
%!  if (measured)
%!    n = 1e6;
%!  else
%!    n = 1e4;
%!  endif
%!endfunction

%!test
%! id = function_ids ();
%! [file, removed] = calibration_file ([0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240]);
%! v.h = dioptre (id.CataCamera_new, file);
%! done = onCleanup (@() dioptre (id.CataCamera_delete, v.h));
%! v.hh = [v.h v.h; v.h v.h];
%! v = compact_arguments (v);
%! check_ways ("dioptre", {"one handle, vectorised", sprintf("dioptre (%d, h)", id.CataCamera_getV);
%!                         "an array, vectorised", sprintf("dioptre (%d, hh, 1, 2, 3, 3, 2, 1)", id.CataCamera_reprojectionDist);
%!                         "one handle, non-vectorised", sprintf("dioptre (%d, h, 0.1, 0.2, 0, 0)", id.CataCamera_distortion);
%!                         "with a complex number", sprintf("dioptre (%d, h, 1 + 2i, 2, 3, 3, 2, 1)", id.CataCamera_reprojectionDist);
%!                         "a range, vectorised", sprintf("[X, Y, Z] = dioptre (%d, h, r, 2)", id.CataCamera_lift_sphere);
%!                         "a diagonal matrix, vectorised", sprintf("[X, Y, Z] = dioptre (%d, h, E, E)", id.CataCamera_lift_sphere);
%!                         "a range, non-vectorised", sprintf("dioptre (%d, h, r1, 0.2, 0, 0)", id.CataCamera_distortion)}, v);

%!test
%! id = function_ids ();
%! v.g = meridian (id.OmniLines_new, [0.8 0.9], -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240);
%! done = onCleanup (@() arrayfun (@(e) meridian (id.OmniLines_delete, e), v.g));
%! v.g1 = v.g(1);
%! v = compact_arguments (v);
%! check_ways ("meridian", {"one handle, vectorised", sprintf("meridian (%d, g1, 3)", id.OmniLines_stepNormalisedPlane);
%!                          "an array, vectorised", sprintf("meridian (%d, g, 3)", id.OmniLines_stepNormalisedPlane);
%!                          "a range, vectorised", sprintf("meridian (%d, g1, r)", id.OmniLines_stepNormalisedPlane);
%!                          "a diagonal matrix, vectorised", sprintf("meridian (%d, g1, E)", id.OmniLines_stepNormalisedPlane)}, v);

%!test
%! id = function_ids ();
%! v.a = sampler (id.abc_new);
%! done = onCleanup (@() sampler (id.abc_delete, v.a));
%! v.aa = [v.a v.a v.a];
%! v = compact_arguments (v);
%! check_ways ("sampler", {"one handle, vectorised", sprintf("sampler (%d, a)", id.abc_get_jkl);
%!                         "an array, vectorised", sprintf("sampler (%d, aa)", id.abc_get_jkl);
%!                         "made and deleted", sprintf("sampler (%d, sampler (%d))", id.abc_delete, id.abc_new);
%!                         "a range, vectorised", sprintf("sampler (%d, a, r)", id.abc_jkl_plus);
%!                         "a range, non-vectorised", sprintf("sampler (%d, r1)", id.set_some_global_var)}, v);

## The project's modules: a diagonal matrix and ranges as whole arrays, and a
## range as a number of the block form. (Refused calls are left out: Octave's
## own error handling grows the session's memory by about as much.)
%!test
%! id = function_ids ();
%! v = compact_arguments (struct ());
%! v.p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! v.q = num2cell (v.p);
%! v.K = [300 0 1; 0 300 1; 0 0 1];
%! check_ways ("camera_kernels", {"a diagonal matrix, whole", sprintf("[mu, mv] = camera_kernels (%d, 'perspective', K, [2 2], E, p, 0, [], 1)", id.map);
%!                                "ranges, whole", sprintf("out = camera_kernels (%d, E, r, r, 0, 1)", id.remap);
%!                                "a range, block form", sprintf("[X, Y, Z, e, s] = camera_kernels (%d, q{:}, 0, 'sphere', r, r1, 1e-9, 10, 1)", id.refine_lift)}, v);

## A large compact argument is tested as it stands: a range of 2e8 elements
## given for one handle is refused without being made whole (1.6 GB) first.
%!test
%! id = function_ids ();
%! r = 1:2e8;
%! before = resident_kb ();
%! try
%!   dioptre (id.CataCamera_delete, r);
%!   error ("no error");
%! catch failure
%!   assert (failure.message, "dioptre: Error in dimension of argument THIS");
%! end_try_catch
%! assert (resident_kb () - before < 100000);

## The outputs of a call are its peak: Octave copies the arrays a module
## made as the call returns (twice the outputs at the peak), so the modules
## hand back arrays Octave made itself, written in place. The session's peak
## resident memory, reset before the call, rises by the outputs and little
## more: a map's two outputs of 128 MB each (the whole-array form) and a
## vectorised lift's three (a module that makes its outputs per element).
## With the copy the peak is twice the outputs, under AddressSanitizer too.
%!function kb = status_kb (field)
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, [field ':\s*(\d+)'], "tokens", "once"){1});
%!endfunction

## The rise of the peak resident memory over what is resident when CALL
## starts, in multiples of the bytes of its N double outputs.
%!function ratio = peak_over_outputs_of (call, n)
%!  f = fopen ("/proc/self/clear_refs", "w");
%!  assert (f >= 0, "cannot reset the peak resident memory");
%!  fputs (f, "5");
%!  fclose (f);
%!  before = status_kb ("VmRSS");
%!  assert (status_kb ("VmHWM") - before < 1024);  # the peak starts where it stands
%!  out = cell (1, n);
%!  [out{:}] = call ();
%!  bytes = sum (cellfun (@(o) numel (o) * 8, out));
%!  ratio = (status_kb ("VmHWM") - before) * 1024 / bytes;
%!endfunction

%!test
%! id = function_ids ();
%! K = [300 0 320; 0 300 240; 0 0 1];
%! p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! [file, removed] = calibration_file (p);
%! h = dioptre (id.CataCamera_new, file);
%! done = onCleanup (@() dioptre (id.CataCamera_delete, h));
%! u = mod (0:2^24 - 1, 640);
%! map = @() camera_kernels (id.map, "perspective", K, [4096 4096], eye (3), p, 0, [480 640], 0);
%! lift = @() dioptre (id.CataCamera_lift_sphere, h, u, 240);
%! [~, ~] = map ();  # loaded, and its threads made
%! [~, ~, ~] = lift ();
%! for call = {{map, 2}, {lift, 3}}
%!   ratio = peak_over_outputs_of (call{1}{:});
%!   assert (ratio > 0.99 && ratio < 1.25, "peak %.2f times the outputs", ratio);
%! endfor

## The arrays are the host's own builtin zeros; where a function of the
## caller's answers to that name instead (an error, or an array of another
## size), the module makes its outputs itself, with the same values.
%!test
%! id = function_ids ();
%! K = [300 0 320; 0 300 240; 0 0 1];
%! p = [0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240];
%! [u, v] = camera_kernels (id.map, "perspective", K, [512 512], eye (3), p, 0, [480 640], 1);
%! for answer = {"error ('not zeros');", "varargout{1} = zeros (2, 2);"}
%!   folder = tempname ();
%!   mkdir (folder);
%!   f = fopen (fullfile (folder, "builtin.m"), "w");
%!   fprintf (f, "function varargout = builtin (varargin)\n  %s\nend\n", answer{1});
%!   fclose (f);
%!   state = warning ("off", "Octave:shadowed-function");
%!   addpath (folder);
%!   unwind_protect
%!     [u2, v2] = camera_kernels (id.map, "perspective", K, [512 512], eye (3), p, 0, [480 640], 1);
%!   unwind_protect_cleanup
%!     rmpath (folder);
%!     warning (state);
%!     confirm_recursive_rmdir (false, "local");
%!     rmdir (folder, "s");
%!   end_unwind_protect
%!   assert (isequal (u2, u) && isequal (v2, v), answer{1});
%! endfor
