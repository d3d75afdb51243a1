## [calls, raised, broken] = octave_random_calls (n, seed)
## Makes N random calls into dioptre, meridian and sampler from one Octave
## session, with arguments of every class and shape: double, complex,
## single, the integer classes, logical, char, cell, struct, sparse,
## function handles, empties, NaN and infinities, three to five dimensions,
## and handles that are live, deleted (also when a later object took the
## address), forged, null, of another class or as an older build wrote
## them; file names with a NUL.
## Most calls are close to valid (the right function, argument count and
## kinds, one shape for all arrays), so that they reach the modules' deep
## paths; the rest are anything at all.
##
## Every error must be "MODULE: " followed by one of the fixed messages that
## the call may raise; a call that succeeds must have passed the gateway and
## the arity rule, and every handle it was given must name a live object.
## The calibration files CataCamera_new may open are written to the current
## folder, which should be a fresh one: no name given to the module holds a
## folder separator, so it never opens a file elsewhere.
##
## CALLS is N, RAISED the number of calls that raised an error, BROKEN a cell
## of texts, one per broken rule with the call that broke it. At the end
## every object still live is deleted.
function [calls, raised, broken] = octave_random_calls (n, seed)
  rand ("state", seed);
  randn ("state", seed);
  fixtures = write_fixtures ();
  modules = module_tables ();
  for m = 1:numel (modules)
    modules(m).made = {};                    # every handle made, live or not
    modules(m).live = zeros (0, 1, "uint64"); # addresses of the live objects
  endfor
  raised = 0;
  broken = {};
  for calls = 1:n
    m = draw (1, numel (modules));
    [args, nout, id_text] = random_call (modules, m, fixtures);
    [ok, message, out] = call_module (modules(m).name, args, nout);
    [expected, f] = early_outcome (modules(m), args, nout);
    what = sprintf ("%s(%s) with %d outputs", modules(m).name, id_text, nout);
    if (! ok)
      raised += 1;
      prefix = [modules(m).name ": "];
      if (! strncmp (message, prefix, numel (prefix)))
        broken{end+1} = sprintf ("%s: error \"%s\" is not the module's", what, message);
        continue;
      endif
      message = message(numel (prefix)+1:end);
      if (! isempty (expected))
        if (! strcmp (message, expected))
          broken{end+1} = sprintf ("%s: \"%s\" where \"%s\" was due", what, message, expected);
        endif
      elseif (! is_call_message (modules(m), f, message, args))
        broken{end+1} = sprintf ("%s: \"%s\" is none of the fixed messages", what, message);
      endif
      continue;
    endif
    if (! isempty (expected))
      broken{end+1} = sprintf ("%s: succeeded where \"%s\" was due", what, expected);
      continue;
    endif
    [modules(m), rule] = account (modules(m), f, args, out);
    if (! isempty (rule))
      broken{end+1} = sprintf ("%s: %s", what, rule);
    endif
  endfor
  for m = 1:numel (modules)
    for address = modules(m).live'
      h = complex (typecast (address, "double"), modules(m).code);
      [ok, message] = call_module (modules(m).name, {modules(m).delete_id, h}, 0);
      if (! ok)
        broken{end+1} = sprintf ("deleting a live %s: \"%s\"", modules(m).cls, message);
      endif
    endfor
  endfor
  remove_fixtures (fixtures);
endfunction

## The functions of each module: name, outputs, then each argument as
## KIND:NAME; kinds h (one handle), H (handles), s (a number), m (numbers),
## t (a text), c (characters). Each takes its place by its ID in the classes'
## table UnifiedSphereCamera.FunctionIDs (matlab/ on the path), so that the
## function of ID k - 1 is functions(k).
function modules = module_tables ()
  modules = struct ("name", {}, "cls", {}, "code", {}, "delete_id", {}, "functions", {});
  modules(1) = module ("dioptre", "CataCamera", 249056, {
    "CataCamera_delete 0 h:THIS"
    "CataCamera_distortion 0 h:THIS s:mx_u s:my_u s:mx_d s:my_d"
    "CataCamera_getV 1 H:THIS"
    "CataCamera_lift_projective 3 H:THIS m:u m:v"
    "CataCamera_lift_sphere 3 H:THIS m:u m:v"
    "CataCamera_new 1 t:fileName"
    "CataCamera_reprojectionDist 1 H:THIS m:x1 m:y1 m:z1 m:x2 m:y2 m:z2"
    "CataCamera_space2plane 8 H:THIS m:x m:y m:z"
    "CataCamera_undist2plane 2 H:THIS m:mx_u m:my_u"});
  modules(2) = module ("meridian", "OmniLines", 481256, {
    "OmniLines_delete 0 h:THIS"
    "OmniLines_distortion 0 h:THIS s:mx_u s:my_u s:mx_d s:my_d"
    "OmniLines_lift_projective 0 h:THIS s:u s:v s:X s:Y s:Z"
    "OmniLines_lift_sphere 3 H:THIS m:u m:v"
    "OmniLines_new 1 m:xi m:k1 m:k2 m:p1 m:p2 m:gamma1 m:gamma2 m:u0 m:v0"
    "OmniLines_reprojectionDist 1 H:THIS m:x1 m:y1 m:z1 m:x2 m:y2 m:z2"
    "OmniLines_space2plane 2 H:THIS m:x m:y m:z"
    "OmniLines_stepNormalisedPlane 1 H:THIS m:step_pix"
    "OmniLines_undist2plane 2 H:THIS m:mx_u m:my_u"});
  modules(3) = module ("sampler", "abc", 301728, {
    "get_some_global_var 1"
    "set_some_global_var 0 s:newval"
    "flip_case 1 c:c"
    "get_str 1 s:idx"
    "print_cmat 1 c:mat"
    "print_mat 1 m:mat"
    "print_num 1 m:num"
    "print_str 0 t:str"
    "print_vec 1 m:v"
    "real_strcmp 1 t:_arg1 t:_arg2"
    "abc_delete 0 h:THIS"
    "abc_get_ghi 1"
    "abc_set_ghi 0 s:newval"
    "abc_get_jkl 1 H:THIS"
    "abc_set_jkl 0 h:THIS s:newval"
    "abc_jkl_plus 1 H:THIS m:x"
    "abc_new 1"});
endfunction

function M = module (name, cls, code, rows)
  ids = UnifiedSphereCamera.FunctionIDs.(name);
  if (numel (rows) != numel (fieldnames (ids)))
    error ("octave_random_calls: %d functions of %s, %d IDs", numel (rows), name,
           numel (fieldnames (ids)));
  endif
  M.name = name;
  M.cls = cls;
  M.code = code;
  M.delete_id = ids.([cls "_delete"]);
  for k = 1:numel (rows)
    words = strsplit (rows{k}, " ");
    F.name = words{1};
    F.outputs = str2double (words{2});
    F.kinds = cellfun (@(w) w(1), words(3:end));
    F.args = cellfun (@(w) w(3:end), words(3:end), "UniformOutput", false);
    if (any (F.kinds == "h") && numel (F.name) > 7 && strcmp (F.name(end-6:end), "_delete"))
      F.role = "delete";
    elseif (numel (F.name) > 4 && strcmp (F.name(end-3:end), "_new"))
      F.role = "new";
    else
      F.role = "plain";
    endif
    M.functions(ids.(F.name) + 1) = F;
  endfor
endfunction

## ---- calibration files ----------------------------------------------------

function fixtures = write_fixtures ()
  valid = [0.8 -0.3 0.12 0.002 -0.0013 0 400 410 320 240 0 0 0 640 480];
  warn = valid;
  warn([6 11]) = [0.25 0.5];
  wild = [NaN Inf -Inf NaN 0 NaN 0 -0 Inf NaN Inf NaN -Inf Inf NaN];
  write_doubles ("valid.cal", valid, 120);
  write_doubles ("warnings.cal", warn, 120);
  write_doubles ("long.cal", [valid zeros(1, 10)], 200);
  write_doubles ("short.cal", valid, 119);
  write_doubles ("empty.cal", valid, 0);
  write_doubles ("wild.cal", wild, 120);
  mkdir ("folder.cal");
  write_doubles ("with space's.cal", valid, 120);
  fixtures = {"valid.cal", "warnings.cal", "long.cal", "short.cal", "empty.cal", "wild.cal", ...
              "folder.cal", "missing.cal", "with space's.cal", ""};
endfunction

function write_doubles (name, values, bytes)
  data = typecast (values, "uint8");
  fid = fopen (name, "w");
  fwrite (fid, data(1:bytes), "uint8");
  fclose (fid);
endfunction

function remove_fixtures (fixtures)
  for k = 1:numel (fixtures)
    if (! isempty (fixtures{k}) && exist (fixtures{k}, "file") == 2)
      delete (fixtures{k});
    endif
  endfor
  rmdir ("folder.cal");
endfunction

## ---- random calls ------------------------------------------------------------

## A call of module M: the arguments (function ID first), the number of
## outputs requested, and a description of the ID.
function [args, nout, id_text] = random_call (modules, m, fixtures)
  M = modules(m);
  count = numel (M.functions);
  k = draw (1, count);
  if (isempty (M.live) && rand () < 0.5)    # objects to work on
    k = find (strcmp ({M.functions.role}, "new"));
  endif
  F = M.functions(k);
  if (rand () < 0.85)
    id = k - 1;
    if (rand () < 0.1)
      id += 0.75;
    endif
  else
    ids = {-1, count, NaN, Inf, -Inf, -0.5, 1e10, -3e9, 2^32 + k - 1, complex(k - 1, 3), ...
           int32(k - 1), [k - 1, 0], [], "a", single(k - 1), true, sparse(k - 1), {k - 1}, ...
           zeros(1, 1, 2), "no arguments"};
    id = ids{draw (1, numel (ids))};
  endif
  if (ischar (id) && strcmp (id, "no arguments"))
    args = {};
    id_text = "";
  else
    args = {id};
    id_text = describe (id);
  endif
  # Mostly the right argument count and kinds, with one shape for all arrays.
  nargs = numel (F.args);
  if (rand () < 0.1)
    nargs = max (0, nargs + draw (-1, 1));
  endif
  shape = random_shape ();
  if (! isempty (args))
    for a = 1:nargs
      if (a <= numel (F.args) && rand () < 0.8)
        args{end+1} = plausible (modules, m, F.kinds(a), shape, fixtures);
      else
        args{end+1} = anything (modules, m, fixtures);
      endif
    endfor
  endif
  # Mostly the number of outputs the function gives.
  nout = min (F.outputs, 9);
  if (rand () < 0.15)
    nout = draw (0, 9);
  endif
endfunction

function [ok, message, out] = call_module (name, args, nout)
  ok = true;
  message = "";
  out = cell (1, nout);
  try
    if (nout == 0)
      feval (name, args{:});
      if (exist ("ans", "var"))   # a function with one output gives it all the same
        out = {ans};
      endif
    else
      [out{:}] = feval (name, args{:});
    endif
  catch err
    ok = false;
    message = err.message;
  end_try_catch
endfunction

function shape = random_shape ()
  # Empty arrays with a billion columns or rows hold nothing, yet every size
  # computation sees them.
  shapes = {[1 1], [1 3], [3 1], [2 3], [0 0], [1 0], [1 1 3], [2 1 2], [2 2 2 2], [1 2 1 1 2], [4 1], ...
            [0 1e9], [1e9 0]};
  shape = shapes{draw (1, numel (shapes))};
endfunction

## An argument of the kind the function takes: handles (live, deleted,
## forged, null, another class's), numbers of the call's shape or single
## ones, file names, texts.
function x = plausible (modules, m, kind, shape, fixtures)
  M = modules(m);
  switch (kind)
    case "h"
      x = some_handle (modules, m);
    case "H"
      if (rand () < 0.5)
        x = some_handle (modules, m);
      elseif (rand () < 0.7 && ! isempty (M.live))   # all live
        x = complex (typecast (M.live(draw (1, numel (M.live), shape)), "double"), M.code);
      else
        x = complex (zeros (shape), M.code * ones (shape));
        for i = 1:numel (x)
          x(i) = some_handle (modules, m);
        endfor
      endif
    case "s"
      x = random_class (random_values ([1 1]));
    case "m"
      if (rand () < 0.4)
        x = random_values ([1 1]);
      else
        x = random_values (shape);
      endif
      if (rand () < 0.3)
        x = random_class (x);
      endif
    otherwise  # t, c
      x = some_text (M, fixtures);
  endswitch
endfunction

function h = some_handle (modules, m)
  M = modules(m);
  r = rand ();
  if (r < 0.55 && ! isempty (M.live))
    h = complex (typecast (M.live(draw (1, numel (M.live))), "double"), M.code);
  elseif (r < 0.65 && ! isempty (M.made))
    h = M.made{draw (1, numel (M.made))};            # live or deleted since
    h = h(draw (1, numel (h)));
  elseif (r < 0.72)
    h = complex (0, M.code);                         # null
  elseif (r < 0.8 && ! isempty (M.made))
    h = M.made{draw (1, numel (M.made))}(1);           # near a real object
    h = complex (typecast (typecast (real (h), "uint64") + uint64 (8 * draw (1, 64)), "double"), M.code);
  elseif (r < 0.84 && ! isempty (M.made))
    h = M.made{draw (1, numel (M.made))}(1);           # as an older build wrote it
    h = complex (typecast (bitand (typecast (real (h), "uint64"), uint64 (2^32 - 1)), "double"), M.code);
  elseif (r < 0.9)
    other = modules(mod (m + draw (1, 2) - 1, 3) + 1);
    codes = [other.code, M.code + 0.9, M.code - 0.1, M.code + 2^32, -M.code, NaN, Inf];
    h = complex (typecast (uint64 (draw (1, 2^40)), "double"), codes(draw (1, numel (codes))));
  else
    h = complex (typecast (uint64 (draw (1, 2^40)), "double"), M.code);   # forged
  endif
endfunction

## Texts: for dioptre the fixtures' names (now and then with a NUL and more
## after them, which names no file) or letters only, so that no name reaches
## beyond the current folder; for sampler anything printable.
function s = some_text (M, fixtures)
  r = rand ();
  if (strcmp (M.name, "dioptre") && r < 0.7)
    s = fixtures{draw (1, numel (fixtures))};
    if (rand () < 0.1)
      s = [s char(0) "junk"];
    endif
  elseif (r < 0.85)
    s = char ("a" + draw (0, 25, 1, draw (0, 12)));
  elseif (strcmp (M.name, "dioptre"))
    s = char ("A" + draw (0, 25, draw (0, 3), draw (0, 4)));  # a block of letters
  else
    s = char (draw (1, 255, draw (0, 3), draw (0, 6)));
  endif
endfunction

function x = random_values (shape)
  x = randn (shape) .* 10 .^ draw (-3, 3, shape);
  special = [0, -0, NaN, Inf, -Inf, 1e300, 320, 240, 1, 0.8];
  pick = rand (shape) < 0.2;
  x(pick) = special(draw (1, numel (special), nnz (pick), 1));
endfunction

function x = random_class (x)
  classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", ...
             "int64", "uint64", "logical", "char", "complex"};
  c = classes{draw (1, numel (classes))};
  switch (c)
    case "logical"
      x = x > 0;
    case "char"
      x(! isfinite (x)) = 0;
      x = char (mod (fix (abs (x(:)')), 26) + 97);
    case "complex"
      x = complex (x, random_values (size (x)));
    otherwise
      x = cast (x, c);
  endswitch
endfunction

## Anything at all.
function x = anything (modules, m, fixtures)
  shape = random_shape ();
  small = min (shape(1:2), 4);   # sparse storage grows with the column count
  switch (draw (1, 14))
    case 1, x = random_values (shape);
    case 2, x = complex (random_values (shape), random_values (shape));
    case 3, x = random_class (random_values (shape));
    case 4, x = sparse (random_values (small) .* (rand (small) < 0.5));
    case 5, x = sparse (complex (random_values ([2 2]), 1));
    case 6, x = sparse (rand (small) < 0.5);
    case 7, x = num2cell (random_values (shape));
    case 8, x = struct ("a", {1, "b"});
    case 9, x = @sin;
    case 10, x = some_handle (modules, m);
    case 11, x = some_text (modules(m), fixtures);
    case 12, x = [];
    case 13, x = single (complex (random_values (shape), 1));
    otherwise, x = random_values (draw (1, 2, 1, draw (3, 6)));   # up to six dimensions
  endswitch
endfunction

function s = describe (x)
  if (isnumeric (x) && isscalar (x) && isreal (x))
    s = sprintf ("%s %g", class (x), double (x));
  else
    s = sprintf ("%s %s%s", class (x), mat2str (size (x)), ifelse_text (iscomplex (x), " complex"));
  endif
endfunction

function t = ifelse_text (c, text)
  if (c)
    t = text;
  else
    t = "";
  endif
endfunction

## Whole numbers from LO to HI, one or of the size given (randi, without its
## cost per call).
function k = draw (lo, hi, varargin)
  k = lo + floor (rand (varargin{:}) * (hi - lo + 1));
endfunction

## ---- the rules -----------------------------------------------------------------

## What the gateway and the arity test decide: the message due (empty when
## the call gets past them) and the function selected.
function [expected, F] = early_outcome (M, args, nout)
  expected = "";
  F = [];
  if (isempty (args) || ! isa (args{1}, "double") || rows (args{1}) != 1
      || prod (size (args{1})(2:end)) != 1)
    expected = ["Illegal call to mex functions in " M.name];
    return;
  endif
  v = real (full (args{1}));
  if (! (v > -2147483649 && v < 2147483648))
    expected = "Illegal function ID parameter";
    return;
  endif
  id = fix (v);
  if (id < 0 || id >= numel (M.functions))
    expected = "Illegal function ID parameter";
    return;
  endif
  F = M.functions(id + 1);
  nargs = numel (args) - 1;
  if (F.outputs == 0)
    outputs_ok = nout == 0;
  elseif (F.outputs == 1)
    outputs_ok = nout <= 1;
  else
    outputs_ok = nout == F.outputs;
  endif
  if (nargs != numel (F.args) || ! outputs_ok)
    expected = ["Wrong number of arguments to function " F.name];
  endif
endfunction

function ok = is_call_message (M, F, message, args)
  ok = strcmp (message, "Out of memory");
  for a = 1:numel (F.args)
    name = F.args{a};
    kind = F.kinds(a);
    forms = {};
    if (kind != "t")
      forms{end+1} = ["Error in dimension of argument " name];
    endif
    switch (kind)
      case {"h", "H"}
        forms{end+1} = ["Wrong pointer type, expecting " M.cls " * for argument " name];
        forms{end+1} = ["Invalid or deleted " M.cls " object for argument " name];
      case "s"
        forms{end+1} = ["Expecting numeric scalar for argument " name];
      case "m"
        forms{end+1} = ["Expecting numeric matrix for argument " name];
      otherwise
        forms{end+1} = ["Expecting string for argument " name];
    endswitch
    ok = ok || any (strcmp (message, forms));
  endfor
  if (strcmp (F.role, "new") && any (F.kinds == "t"))
    name = text_of (args{2});
    ok = ok || strcmp (message, ["Cannot open file '" name "'."]) ...
            || strcmp (message, ["Calibration file '" name "' is shorter than 120 bytes"]);
  endif
endfunction

## A file name as its messages show it: its first (column count)
## characters, column-major, a NUL as the two characters \0.
function s = text_of (x)
  s = "";
  if (! ischar (x))
    return;
  endif
  c = x(:)';
  s = strrep (c(1:min (numel (c), prod (size (x)(2:end)))), char (0), '\0');
endfunction

## After a call that succeeded: every handle it was given names a live object
## (a null one only where the destructor takes it); a constructor's handles
## join the live ones, a destructor's leaves them. Returns the rule broken.
function [M, rule] = account (M, F, args, out)
  rule = "";
  h = find (F.kinds == "h" | F.kinds == "H", 1);
  if (! isempty (h))
    if (! isa (args{h + 1}, "double"))
      rule = "a handle argument of another class was accepted";
      return;
    endif
    addresses = typecast (real (args{h + 1}(:)), "uint64");
    if (strcmp (F.role, "delete"))
      if (addresses != 0)
        if (! any (M.live == addresses))
          rule = "the destructor took a handle of no live object";
        endif
        M.live(M.live == addresses) = [];
      endif
    elseif (! all (ismember (addresses, M.live)))
      rule = "a handle of no live object was accepted";
    endif
  endif
  if (strcmp (F.role, "new"))
    handles = out{1};
    if (! isempty (handles))
      if (! iscomplex (handles) || any (imag (handles(:)) != M.code))
        rule = "a constructor returned no handles";
        return;
      endif
      M.made{end+1} = handles;
      M.live = [M.live; typecast(real (handles(:)), "uint64")];
    endif
  endif
endfunction
