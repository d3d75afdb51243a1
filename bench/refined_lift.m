## The refined lift in compiled code (camera_kernels' refine_lift) against
## the same refinement in script code (script_refined_lift, as the classes
## ran it before), as `make bench` prints it:
##   octave-cli bench/refined_lift.m BUILD_DIR
## BUILD_DIR holds the modules.  For a 640 x 480 image of a strongly distorted
## camera (xi = 0.9, k1 = -0.3, k2 = 0.1) and for both classes and both lifts,
## ns per pixel of: the module's plain fixed-step lift; the script
## refinement; camera_kernels with one thread and with one per processor;
## the class's lift with 'Refine', true (which calls camera_kernels with one
## thread per processor).  Medians of BENCH_REPS runs (default 5), the
## variants alternating; the ratios are taken between figures of this run.
## The compiled and the script results must have the same NaN pixels and
## agree within the tolerance; anything else stops the script with an error.

1;

## Seconds for one call of f with nout outputs; the outputs are released
## after the clock has stopped.
function t = seconds (f, nout)
  out = cell (1, nout);
  t0 = tic ();
  [out{:}] = f ();
  t = toc (t0);
endfunction

args = argv ();
if (numel (args) != 1)
  error ("usage: octave-cli refined_lift.m BUILD_DIR");
endif
here = fileparts (mfilename ("fullpath"));
addpath (make_absolute_filename (args{1}));
addpath (fullfile (here, "..", "matlab"));
addpath (here);
reps = str2double (getenv ("BENCH_REPS"));
if (isnan (reps))
  reps = 5;
endif

width = 640;
height = 480;
[u, v] = meshgrid (0:width-1, 0:height-1);
n = numel (u);
p = [0.9 -0.3 0.1 1e-3 1e-3 300 300 320 240];
q = num2cell (p);
calib_file = [tempname() ".dat"];
names = {"xi", "k1", "k2", "p1", "p2", "gamma1", "gamma2", "u0", "v0"};
named = [names; q];
CataCamera.write_calibration (calib_file, named{:}, "image_size", [height width]);
unwind_protect
  cata = CataCamera (calib_file);
  omni = OmniLines (q{:});
  ids = UnifiedSphereCamera.FunctionIDs;
  D = ids.dioptre;
  M = ids.meridian;
  refine_lift = ids.camera_kernels.refine_lift;
  h = dioptre (D.CataCamera_new, calib_file);
  m = meridian (M.OmniLines_new, q{:});
  cases = {
    ## class, object, module, handle, lift, plain lift, form, mirrored
    "CataCamera", cata, "dioptre",  h, "lift_sphere",     @() dioptre (D.CataCamera_lift_sphere, h, u, v),      "sphere",     0
    "CataCamera", cata, "dioptre",  h, "lift_projective", @() dioptre (D.CataCamera_lift_projective, h, u, v),  "projective", 0
    "OmniLines",  omni, "meridian", m, "lift_sphere",     @() meridian (M.OmniLines_lift_sphere, m, u, v),     "sphere",     1
    "OmniLines",  omni, "meridian", m, "lift_projective", @() meridian (M.OmniLines_lift_sphere, m, u, v),     "projective", 1
  };
  ns = zeros (rows (cases), 5);
  for c = 1:rows (cases)
    [name, obj, module, handle, lift, plain, form, mirrored] = cases{c, :};
    out = cell (1, 5);
    script = @() script_refined_lift (module, handle, p(1), form, u, v, 1e-9, 10);
    kernel = @(threads) camera_kernels (refine_lift, q{:}, mirrored, form, u, v, 1e-9, 10, threads);
    refined = @() obj.(lift) (u, v, "Refine", true);

    ## The compiled results against the script's.
    [out{:}] = script ();
    got = cell (1, 5);
    [got{:}] = kernel (1);
    finite = isfinite (got{1});
    if (! isequal (finite, isfinite (out{1})) || max (got{4}(finite)) > 1e-9)
      error ("bench: %s.%s: the compiled refinement has other NaN pixels or misses the tolerance",
             name, lift);
    endif

    t = zeros (reps, 5);
    for r = 1:reps
      t(r, 1) = seconds (plain, 3);
      t(r, 2) = seconds (script, 5);
      t(r, 3) = seconds (@() kernel (1), 5);
      t(r, 4) = seconds (@() kernel (0), 5);
      t(r, 5) = seconds (refined, 5);
    endfor
    ns(c, :) = median (t, 1) * 1e9 / n;
  endfor
  dioptre (D.CataCamera_delete, h);
  meridian (M.OmniLines_delete, m);
  clear cata omni
unwind_protect_cleanup
  delete (calib_file);
end_unwind_protect

fflush (stdout);
printf ("\nRefined lift of a %d x %d image, xi = %g, k1 = %g, k2 = %g: ns per pixel, medians of %d runs;\n",
        width, height, p(1), p(2), p(3), reps);
printf ("%d threads for 'all'; script = the refinement in script code, one thread.\n",
        nproc ("all"));
printf ("%-27s %8s %8s %9s %9s %9s   %14s %14s %13s\n", "lift", "plain", "script",
        "1 thread", "all", "class", "script/1 thr", "script/all", "class/plain");
for c = 1:rows (cases)
  t = ns(c, :);
  printf ("%-27s %8.1f %8.1f %9.1f %9.1f %9.1f   %14.1f %14.1f %13.2f\n",
          [cases{c, 1} "." cases{c, 5}], t, t(2) / t(3), t(2) / t(4), t(5) / t(1));
endfor
worst_one = min (ns(:, 2) ./ ns(:, 3));
worst_plain = max (ns(:, 5) ./ ns(:, 1));
printf ("\nTargets\n");
printf ("  script / compiled, one thread   %6.1f  (>= 10)  %s\n", worst_one,
        verdict (worst_one >= 10));
printf ("  class refined / plain lift      %6.2f  (<= 3)   %s\n", worst_plain,
        verdict (worst_plain <= 3));
