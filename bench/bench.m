## The speed of the dioptre and meridian modules, as `make bench` prints it:
##   octave-cli bench.m BUILD_DIR
## BUILD_DIR is the octave flavour's build folder: the modules, and in its
## bench/ folder the C++ timer bench_classes and the trivial MEX function
## bench_floor (target bench_tools).
##
## For each point operation, on N = 10^6 elements in one thread: ns per
## element for the module call from Octave (one object, whole arrays), the
## same formulas as vectorised Octave code, the direct per-point C++ loop over
## the class and the class's block call (bench_classes, run from here on the
## same inputs), and bench_floor with the same arguments and outputs: what
## Octave itself spends on passing arguments and making and returning the
## output arrays, filled with zeros.  Then the modules against the floor of a
## module that writes every element of its outputs, made with the fill of
## zeros (bench_floor_written) and without it (bench_floor_unfilled), as the
## modules make the outputs they write completely.  Every figure is the median of several repetitions, the
## variants alternating, and the ratios are taken between figures of this one
## run.  Then the cost of one call on 1 x 1 arguments against bench_floor.
## The module's results must equal the per-point C++ loop's bit for bit;
## anything else stops the script with an error.
##
## BENCH_N and BENCH_REPS in the environment change N and the repetitions.

1;

## ---- the model as vectorised Octave code ---------------------------------
## The camera's formulas, operation for operation as the classes evaluate
## them.  P holds the parameters, P.o is +1 for CataCamera and -1 for
## OmniLines (sphere mirrored through the origin).

function [dx, dy] = displacement (P, mx, my)
  mx2 = mx .* mx;
  my2 = my .* my;
  r2 = mx2 + my2;
  radial = P.k1 * r2 + (P.k2 * r2) .* r2;
  dx = mx .* radial + 2 * P.p1 * mx .* my + P.p2 * (r2 + 2 * mx2);
  dy = my .* radial + 2 * P.p2 * mx .* my + P.p1 * (r2 + 2 * my2);
endfunction

## Fixed-count undistortion of the pixels' plane points.
function [mx, my] = undistorted_plane (P, u, v, steps)
  mxd = P.su * u + P.ou;
  myd = P.sv * v + P.ov;
  mx = mxd;
  my = myd;
  if (! P.free)
    for k = 1:steps
      [dx, dy] = displacement (P, mx, my);
      mx = mxd - dx;
      my = myd - dy;
    endfor
  endif
endfunction

function [X, Y, Z] = script_lift_sphere (P, u, v)
  [mx, my] = undistorted_plane (P, u, v, 6);
  rho2 = mx .* mx + my .* my;
  if (P.xi == 1)
    lambda = (P.o * 2) ./ (rho2 + 1);
    Z = lambda - P.o;
  else
    lambda = P.o * (P.xi + sqrt (1 + (1 - P.xi * P.xi) * rho2)) ./ (1 + rho2);
    Z = lambda - P.o * P.xi;
  endif
  X = lambda .* mx;
  Y = lambda .* my;
endfunction

function [X, Y, Z] = script_lift_projective (P, u, v)
  [X, Y] = undistorted_plane (P, u, v, 8);
  if (P.xi == 1)
    Z = (1 - X .* X - Y .* Y) * 0.5;
  else
    rho2 = X .* X + Y .* Y;
    Z = 1 - P.xi * (rho2 + 1) ./ (P.xi + sqrt (1 + (1 - P.xi * P.xi) * rho2));
  endif
endfunction

function [u, v] = script_undist2plane (P, mx, my)
  if (! P.free)
    [dx, dy] = displacement (P, mx, my);
    mx = mx + dx;
    my = my + dy;
  endif
  u = P.g1 * mx + P.u0;
  v = P.g2 * my + P.v0;
endfunction

function [u, v] = script_project (P, x, y, z)
  r = sqrt (x .* x + y .* y + z .* z);
  d = z + P.o * (P.xi * r);
  [u, v] = script_undist2plane (P, x ./ d, y ./ d);
endfunction

## The pixel and its 2 x 3 Jacobian, the distortion evaluated once.
function [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = script_space2plane (P, x, y, z)
  xi = P.xi;
  r = sqrt (x .* x + y .* y + z .* z);
  s = 1 ./ (z + xi * r);
  mx = x .* s;
  my = y .* s;
  t = s .* s ./ r;
  dmxdx = t .* (r .* z + xi * (y .* y + z .* z));
  dmydx = -t * xi .* x .* y;
  dmxdy = dmydx;
  dmydy = t .* (r .* z + xi * (x .* x + z .* z));
  dmxdz = -t .* x .* (r + xi * z);
  dmydz = -t .* y .* (r + xi * z);
  if (P.free)
    mxd = mx;  myd = my;
    dxdmx = 1;  dxdmy = 0;  dydmx = 0;  dydmy = 1;
  else
    mx2 = mx .* mx;
    my2 = my .* my;
    r2 = mx2 + my2;
    radial = P.k1 * r2 + (P.k2 * r2) .* r2;
    mxd = mx + (mx .* radial + 2 * P.p1 * mx .* my + P.p2 * (r2 + 2 * mx2));
    myd = my + (my .* radial + 2 * P.p2 * mx .* my + P.p1 * (r2 + 2 * my2));
    dxdmx = 1 + radial + 2 * P.k1 * mx2 + 4 * P.k2 * r2 .* mx2 + 2 * P.p1 * my + 6 * P.p2 * mx;
    dxdmy = 2 * P.k1 * mx .* my + 4 * P.k2 * r2 .* mx .* my + 2 * P.p1 * mx + 2 * P.p2 * my;
    dydmx = dxdmy;
    dydmy = 1 + radial + 2 * P.k1 * my2 + 4 * P.k2 * r2 .* my2 + 6 * P.p1 * my + 2 * P.p2 * mx;
  endif
  u = P.g1 * mxd + P.u0;
  v = P.g2 * myd + P.v0;
  dudx = P.g1 * (dxdmx .* dmxdx + dxdmy .* dmydx);
  dvdx = P.g2 * (dydmx .* dmxdx + dydmy .* dmydx);
  dudy = P.g1 * (dxdmx .* dmxdy + dxdmy .* dmydy);
  dvdy = P.g2 * (dydmx .* dmxdy + dydmy .* dmydy);
  dudz = P.g1 * (dxdmx .* dmxdz + dxdmy .* dmydz);
  dvdz = P.g2 * (dydmx .* dmxdz + dydmy .* dmydz);
endfunction

function d = script_reprojectionDist (P, x1, y1, z1, x2, y2, z2)
  [ua, va] = script_project (P, x1, y1, z1);
  [ub, vb] = script_project (P, x2, y2, z2);
  du = ua - ub;
  dv = va - vb;
  d = sqrt (du .* du + dv .* dv);
endfunction

## ---- timing ----------------------------------------------------------------

## Seconds for one call of f with nout outputs; the outputs are released
## after the clock has stopped.
function t = time_call (f, nout, args)
  out = cell (1, nout);
  t0 = tic ();
  [out{:}] = f (args{:});
  t = toc (t0);
endfunction

## Seconds per call, over `calls` calls on 1 x 1 arguments, in the form a
## user's loop has (the function ID f a variable); each module call beside
## the same call of bench_floor.
function t = lift_calls (f, h, u, v, calls)
  t0 = tic ();
  for k = 1:calls
    [X, Y, Z] = dioptre (f, h, u, v);
  endfor
  t = toc (t0) / calls;
endfunction
function t = lift_floor_calls (f, h, u, v, calls)
  t0 = tic ();
  for k = 1:calls
    [X, Y, Z] = bench_floor (f, h, u, v);
  endfor
  t = toc (t0) / calls;
endfunction
function t = project_calls (f, h, x, y, z, calls)
  t0 = tic ();
  for k = 1:calls
    [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = dioptre (f, h, x, y, z);
  endfor
  t = toc (t0) / calls;
endfunction
function t = project_floor_calls (f, h, x, y, z, calls)
  t0 = tic ();
  for k = 1:calls
    [u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz] = bench_floor (f, h, x, y, z);
  endfor
  t = toc (t0) / calls;
endfunction

function write_doubles (file, arrays)
  fid = fopen (file, "w");
  for k = 1:numel (arrays)
    fwrite (fid, arrays{k}(:), "double");
  endfor
  fclose (fid);
endfunction

function bits = as_bits (x)
  bits = typecast (x(:), "uint64");
endfunction

## ---- the run -------------------------------------------------------------

args = argv ();
if (numel (args) != 1)
  error ("usage: octave-cli bench.m BUILD_DIR");
endif
build_dir = make_absolute_filename (args{1});
bench_dir = fullfile (build_dir, "bench");
addpath (build_dir);
addpath (bench_dir);
addpath (fullfile (fileparts (mfilename ("fullpath")), "..", "matlab"));  # the function IDs
addpath (fileparts (mfilename ("fullpath")));  # verdict
ids = UnifiedSphereCamera.FunctionIDs;
D = ids.dioptre;
M = ids.meridian;
for name = {"dioptre", "meridian", "bench_floor", "bench_floor_written", "bench_floor_unfilled"}
  if (exist (name{1}) != 3)
    error ("bench: %s is not built in %s", name{1}, build_dir);
  endif
endfor

N = str2double (getenv ("BENCH_N"));
if (isnan (N))
  N = 1e6;
endif
R = str2double (getenv ("BENCH_REPS"));
if (isnan (R))
  R = 7;
endif
R_script = max (3, ceil (R / 2));

## A 640 x 480 camera: mirror parameter 0.9, mild distortion.
xi = 0.9;  k1 = -0.08;  k2 = 0.015;  p1 = 1e-3;  p2 = 1e-3;
g1 = 300;  g2 = 300;  u0 = 320;  v0 = 240;
Pd = struct ("xi", xi, "k1", k1, "k2", k2, "p1", p1, "p2", p2, "g1", g1, "g2", g2,
             "u0", u0, "v0", v0, "su", 1 / g1, "ou", -u0 / g1, "sv", 1 / g2, "ov", -v0 / g2,
             "free", k1 == 0 && k2 == 0 && p1 == 0 && p2 == 0, "o", 1);
Pm = Pd;
Pm.o = -1;

work = tempname ();
mkdir (work);
here = pwd ();
cd (work);  # no folder here is named like a module
unwind_protect
  calibration = fullfile (work, "calibration.dat");
  fid = fopen (calibration, "w");
  fwrite (fid, [xi k1 k2 p1 p2 0 g1 g2 u0 v0 0 0 0 640 480], "double", 0, "ieee-le");
  fclose (fid);

  ## Inputs: pixels over the image, their sphere points at depths 1 to 10,
  ## the same points mirrored for OmniLines, pairs a fraction of a pixel
  ## apart, and undistorted plane points.
  rand ("state", 8);
  u = 640 * rand (N, 1);
  v = 480 * rand (N, 1);
  [sx, sy, sz] = script_lift_sphere (Pd, u, v);
  depth = 1 + 9 * rand (N, 1);
  x = sx .* depth;  y = sy .* depth;  z = sz .* depth;
  x2 = x + 1e-3 * (rand (N, 1) - 0.5);
  y2 = y + 1e-3 * (rand (N, 1) - 0.5);
  z2 = z + 1e-3 * (rand (N, 1) - 0.5);
  mx = 2 * rand (N, 1) - 1;
  my = 2 * rand (N, 1) - 1;
  clear sx sy sz depth
  write_doubles ("pixels.bin", {u, v});
  write_doubles ("points.bin", {x, y, z});
  write_doubles ("mirrored.bin", {-x, -y, -z});
  write_doubles ("pairs.bin", {x, y, z, x2, y2, z2});
  write_doubles ("mirrored_pairs.bin", {-x, -y, -z, -x2, -y2, -z2});
  write_doubles ("plane.bin", {mx, my});

  ## The direct C++ side first, on the same inputs.
  [status, output] = system (sprintf ('"%s" "%s" "%s" %d 2>&1', fullfile (bench_dir, "bench_classes"),
                                      calibration, work, R));
  if (status != 0)
    error ("bench: bench_classes failed:\n%s", output);
  endif
  cpp = struct ();
  fid = fopen ("times.txt");
  while (ischar (tline = fgetl (fid)))
    f = strsplit (tline, " ");
    cpp.(strrep (f{1}, ".", "_")) = [str2double(f{2}), str2double(f{3})];
  endwhile
  fclose (fid);

  h = dioptre (D.CataCamera_new, calibration);
  m = meridian (M.OmniLines_new, xi, k1, k2, p1, p2, g1, g2, u0, v0);

  pix = {u, v};  pts = {x, y, z};  mir = {-x, -y, -z};
  pairs = {x, y, z, x2, y2, z2};  mpairs = {-x, -y, -z, -x2, -y2, -z2};  plane = {mx, my};
  ops = {
    ## name, module, function ID, object, outputs, inputs, script, parameters
    "dioptre.lift_sphere",       @dioptre,  D.CataCamera_lift_sphere,      h, 3, pix,    @script_lift_sphere,      Pd
    "dioptre.lift_projective",   @dioptre,  D.CataCamera_lift_projective,  h, 3, pix,    @script_lift_projective,  Pd
    "dioptre.space2plane",       @dioptre,  D.CataCamera_space2plane,      h, 8, pts,    @script_space2plane,      Pd
    "dioptre.undist2plane",      @dioptre,  D.CataCamera_undist2plane,     h, 2, plane,  @script_undist2plane,     Pd
    "dioptre.reprojectionDist",  @dioptre,  D.CataCamera_reprojectionDist, h, 1, pairs,  @script_reprojectionDist, Pd
    "meridian.lift_sphere",      @meridian, M.OmniLines_lift_sphere,       m, 3, pix,    @script_lift_sphere,      Pm
    "meridian.space2plane",      @meridian, M.OmniLines_space2plane,       m, 2, mir,    @script_project,          Pm
    "meridian.undist2plane",     @meridian, M.OmniLines_undist2plane,      m, 2, plane,  @script_undist2plane,     Pm
    "meridian.reprojectionDist", @meridian, M.OmniLines_reprojectionDist,  m, 1, mpairs, @script_reprojectionDist, Pm
  };

  nops = rows (ops);
  ns = zeros (nops, 5);  # module, script, C++ loop, C++ block, floor (ns per element)
  written = zeros (nops, 2);  # the floors that write their outputs: filled with zeros first, not
  row = zeros (nops, 2);  # module and floor, calls in a row
  script_same = false (nops, 1);
  script_dev = zeros (nops, 1);
  for i = 1:nops
    [name, f, id, obj, nout, in, script, P] = ops{i, :};
    margs = [{id, obj}, in];
    sargs = [{P}, in];
    ## The module's results against the per-point C++ loop's.
    res = cell (1, nout);
    [res{:}] = f (margs{:});
    fid = fopen ([name ".out"]);
    ref = fread (fid, Inf, "double");
    fclose (fid);
    ref = reshape (ref, N, nout);
    for k = 1:nout
      if (! isequal (as_bits (res{k}), as_bits (ref(:, k))))
        error ("bench: %s output %d of the module differs from the per-point C++ loop", name, k);
      endif
    endfor
    ## The script code computes the same values (usually the same bits).
    sres = cell (1, nout);
    [sres{:}] = script (sargs{:});
    same = true;
    dev = 0;
    for k = 1:nout
      same = same && isequal (as_bits (sres{k}), as_bits (res{k}));
      dev = max (dev, max (abs (sres{k}(:) - res{k}(:)) ./ max (1, abs (res{k}(:)))));
    endfor
    script_same(i) = same;
    script_dev(i) = dev;
    clear res sres ref

    ## Side by side: module, floor and script code in turn, so that each
    ## finds the memory as the others leave it.
    tm = zeros (R, 1);  tf = zeros (R, 1);  tw = zeros (R, 2);  ts = zeros (R_script, 1);
    time_call (f, nout, margs);  # warm
    for r = 1:R
      tm(r) = time_call (f, nout, margs);
      tf(r) = time_call (@bench_floor, nout, margs);
      tw(r, 1) = time_call (@bench_floor_written, nout, margs);
      tw(r, 2) = time_call (@bench_floor_unfilled, nout, margs);
      if (r <= R_script)
        ts(r) = time_call (script, nout, sargs);
      endif
    endfor
    ## In a row: each call gets the memory the previous one's outputs gave back.
    tmr = zeros (R, 1);  tfr = zeros (R, 1);
    for r = 1:R
      tmr(r) = time_call (f, nout, margs);
    endfor
    for r = 1:R
      tfr(r) = time_call (@bench_floor, nout, margs);
    endfor
    c = cpp.(strrep (name, ".", "_"));
    ns(i, :) = [[median(tm), median(ts)] * 1e9 / N, c, median(tf) * 1e9 / N];
    written(i, :) = median (tw) * 1e9 / N;
    row(i, :) = [median(tmr), median(tfr)] * 1e9 / N;
  endfor

  ## One call on 1 x 1 arguments.
  batches = 20;
  calls = 500;
  one = zeros (batches, 4);
  lift_id = D.CataCamera_lift_sphere;
  project_id = D.CataCamera_space2plane;
  lift_calls (lift_id, h, 320.5, 240.5, 10);
  lift_floor_calls (lift_id, h, 320.5, 240.5, 10);
  for b = 1:batches
    one(b, 1) = lift_calls (lift_id, h, 320.5, 240.5, calls);
    one(b, 2) = lift_floor_calls (lift_id, h, 320.5, 240.5, calls);
    one(b, 3) = project_calls (project_id, h, 0.1, -0.2, 1.5, calls);
    one(b, 4) = project_floor_calls (project_id, h, 0.1, -0.2, 1.5, calls);
  endfor
  one = median (one) * 1e6;

  dioptre (D.CataCamera_delete, h);
  meridian (M.OmniLines_delete, m);
unwind_protect_cleanup
  cd (here);
  confirm_recursive_rmdir (false, "local");
  rmdir (work, "s");
end_unwind_protect

fflush (stdout);
printf ("\nN = %d elements per call, one thread; medians of %d repetitions (script code: %d),\n",
        N, R, R_script);
printf ("ns per element; floor = bench_floor, a MEX function that only makes the outputs.\n");
thp = "/sys/kernel/mm/transparent_hugepage/enabled";
if (exist (thp, "file"))
  printf ("Memory: transparent huge pages %s", strtrim (fileread (thp)));
else
  printf ("Memory: transparent huge pages unknown");
endif
for var = {"GLIBC_TUNABLES", "MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_"}
  if (! isempty (getenv (var{1})))
    printf (", %s=%s", var{1}, getenv (var{1}));
  endif
endfor
printf ("\n\n");
printf ("%-27s %8s %8s %8s %8s %8s   %13s %11s %12s\n", "operation", "module", "script",
        "C++ loop", "C++ block", "floor", "script/module", "loop/module", "module/block");
for i = 1:nops
  t = ns(i, :);
  printf ("%-27s %8.2f %8.2f %8.2f %8.2f %8.2f   %13.1f %11.2f %12.2f\n", ops{i, 1}, t,
          t(2) / t(1), t(3) / t(1), t(1) / t(4));
endfor
printf ("\nThe same calls in a row, each getting the memory of the outputs the previous one\n");
printf ("gave back (side by side above, each call finds the memory as the script code left it):\n");
printf ("%-27s %8s %8s   %13s %11s %12s\n", "operation", "module", "floor", "script/module",
        "loop/module", "module/block");
for i = 1:nops
  t = ns(i, :);
  printf ("%-27s %8.2f %8.2f   %13.1f %11.2f %12.2f\n", ops{i, 1}, row(i, :), t(2) / row(i, 1),
          t(3) / row(i, 1), row(i, 1) / t(4));
endfor
printf ("\nThe floor of a module that writes every element of its outputs, made filled with\n");
printf ("zeros (written) and not (unfilled, as the modules make the outputs they write\n");
printf ("completely); side by side as above:\n");
printf ("%-27s %8s %8s %9s   %14s %15s\n", "operation", "module", "written", "unfilled",
        "module/written", "module/unfilled");
for i = 1:nops
  printf ("%-27s %8.2f %8.2f %9.2f   %14.2f %15.2f\n", ops{i, 1}, ns(i, 1), written(i, :),
          ns(i, 1) ./ written(i, :));
endfor
printf ("\nModule results equal the per-point C++ loop bit for bit in all %d operations: identical\n",
        nops);
if (all (script_same))
  printf ("The script code gives the same bits as the module in all %d operations.\n", nops);
else
  printf ("The script code gives the same bits as the module in %d of %d operations", sum (script_same),
          nops);
  printf (" (largest relative difference %.3g).\n", max (script_dev));
endif

printf ("\nOne call on 1 x 1 arguments (µs per call, median of %d batches of %d calls)\n", batches,
        calls);
printf ("  %-35s %8s %8s %8s\n", "", "module", "trivial", "ratio");
printf ("  %-35s %8.3f %8.3f %8.3f\n", "dioptre lift_sphere (3 outputs)", one(1), one(2),
        one(1) / one(2));
printf ("  %-35s %8.3f %8.3f %8.3f\n", "dioptre space2plane (8 outputs)", one(3), one(4),
        one(3) / one(4));

lift = ns(1, :);  ms = ns(6, :);  sp = ns(3, :);
printf ("\nTargets\n");
printf ("  dioptre lift_sphere   script/module    %6.1f  (>= 20)   %s\n", lift(2) / lift(1),
        verdict (lift(2) / lift(1) >= 20));
printf ("  dioptre lift_sphere   C++ loop/module  %6.2f  (>= 3)    %s\n", lift(3) / lift(1),
        verdict (lift(3) / lift(1) >= 3));
printf ("  meridian lift_sphere  script/module    %6.1f  (>= 20)   %s\n", ms(2) / ms(1),
        verdict (ms(2) / ms(1) >= 20));
printf ("  meridian lift_sphere  C++ loop/module  %6.2f  (>= 3)    %s\n", ms(3) / ms(1),
        verdict (ms(3) / ms(1) >= 3));
printf ("  dioptre space2plane   script/module    %6.1f  (>= 6)    %s\n", sp(2) / sp(1),
        verdict (sp(2) / sp(1) >= 6));
printf ("  1 x 1 lift_sphere     module/trivial   %6.3f  (<= 1.3)  %s\n", one(1) / one(2),
        verdict (one(1) / one(2) <= 1.3));
printf ("  1 x 1 space2plane     module/trivial   %6.3f  (<= 1.3)  %s\n", one(3) / one(4),
        verdict (one(3) / one(4) <= 1.3));
