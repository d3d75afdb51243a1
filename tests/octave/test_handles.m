## Object handles from Octave: a handle of a deleted object stays refused when
## a new object takes its address, handles survive every save format bit for
## bit and every kind of clear, empty real arrays stand for empty arrays of
## handles, refused arguments of any size get their message, and a file name
## with a NUL names no file.

## The three modules' objects: how to make one (its handle), free it, and use
## it in a vectorised call (one output) and a non-vectorised call (none).
%!function m = modules ()
%!  id = function_ids ();
%!  file = calibration_file ([0.9 -0.08 0.015 1e-3 1e-3 300 300 320 240]);
%!  m = struct ("name", {"dioptre", "meridian", "sampler"}, ...
%!              "class_name", {"CataCamera", "OmniLines", "abc"}, ...
%!              "make", {@() dioptre(id.CataCamera_new, file), ...
%!                       @() meridian(id.OmniLines_new, 0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240), ...
%!                       @() sampler(id.abc_new)}, ...
%!              "free", {@(h) dioptre(id.CataCamera_delete, h), @(h) meridian(id.OmniLines_delete, h), ...
%!                       @(h) sampler(id.abc_delete, h)}, ...
%!              "vectorised", {@(h) dioptre(id.CataCamera_getV, h), ...
%!                             @(h) meridian(id.OmniLines_stepNormalisedPlane, h, 3), ...
%!                             @(h) sampler(id.abc_get_jkl, h)}, ...
%!              "single", {@(h) dioptre(id.CataCamera_distortion, h, 0.1, 0.2, 0, 0), ...
%!                         @(h) meridian(id.OmniLines_distortion, h, 0.1, 0.2, 0, 0), ...
%!                         @(h) sampler(id.abc_set_jkl, h, 2.5)}, ...
%!              "file", file);
%!endfunction

## The bits of the real parts.
%!function w = words (h)
%!  w = typecast (real (h(:)), "uint64");
%!endfunction

## ---- a stale handle at a reused address

## The reproducer: keep a copy, delete, make another object (at the same
## address more often than not): the copy is refused by every function, its
## delete too, and the new object lives on. Fifty times per module.
%!test
%! m = modules ();
%! removed = onCleanup (@() delete (m(1).file));
%! for k = 1:numel (m)
%!   invalid = [m(k).name ": Invalid or deleted " m(k).class_name " object for argument THIS"];
%!   for run = 1:50
%!     h1 = m(k).make ();
%!     old = h1;
%!     m(k).free (h1);
%!     h2 = m(k).make ();
%!     assert (messages_of ({@() m(k).vectorised(old), @() m(k).single(old), @() m(k).free(old)}), ...
%!             {invalid; invalid; invalid});
%!     r = m(k).vectorised (h2);
%!     m(k).free (h2);
%!   endfor
%! endfor

## With a class object made in between, and the class's own delete.
%!test
%! id = function_ids ();
%! [file, removed] = calibration_file ([0.9 0 0 0 0 300 310 320 240]);
%! for run = 1:20
%!   h1 = dioptre (id.CataCamera_new, file);
%!   old = h1;
%!   dioptre (id.CataCamera_delete, h1);
%!   cam = CataCamera (file);
%!   h2 = dioptre (id.CataCamera_new, file);
%!   assert (messages_of ({@() dioptre(id.CataCamera_getV, old)}), ...
%!           {"dioptre: Invalid or deleted CataCamera object for argument THIS"});
%!   assert (dioptre (id.CataCamera_getV, h2)(1), 0.9);
%!   assert (cam.xi, 0.9);
%!   delete (cam);
%!   dioptre (id.CataCamera_delete, h2);
%! endfor

## A handle the modules never made, with the address part an older build
## wrote (nothing above a 47-bit address): refused, not used.
%!test
%! m = modules ();
%! removed = onCleanup (@() delete (m(1).file));
%! codes = [249056 481256 301728];
%! for k = 1:numel (m)
%!   h = m(k).make ();
%!   old = complex (typecast (uint64 (hex2dec ("5555deadbee0")), "double"), codes(k));
%!   assert (messages_of ({@() m(k).vectorised(old), @() m(k).free(old)}), ...
%!           repmat ({[m(k).name ": Invalid or deleted " m(k).class_name " object for argument THIS"]}, 2, 1));
%!   ## The real part of a new handle is a normal number.
%!   assert (isfinite (real (h)) && abs (real (h)) >= realmin ());
%!   m(k).free (h);
%! endfor

## ---- save and load

## Every format that keeps doubles keeps a handle bit for bit, and the
## loaded handle names the same object.
%!test
%! m = modules ();
%! removed = onCleanup (@() delete (m(1).file));
%! formats = {"-text", "-binary", "-mat-binary", "-mat7-binary", "-v7", "-v6", "-zip"};
%! if (__octave_config_info__ ("build_features").HDF5)
%!   formats{end+1} = "-hdf5";
%! endif
%! for k = 1:numel (m)
%!   h = [m(k).make() m(k).make(); m(k).make() m(k).make()];
%!   r = m(k).vectorised (h);
%!   for f = formats
%!     file = [tempname() ".dat"];
%!     saved = h;
%!     save (f{1}, file, "saved");
%!     clear saved;
%!     load (file);
%!     delete (file);
%!     assert (isequal (size (saved), size (h)), f{1});
%!     assert (isequal (words (saved), words (h)), f{1});
%!     assert (isequal (imag (saved), imag (h)), f{1});
%!     assert (isequal (m(k).vectorised (saved), r), f{1});
%!   endfor
%!   for e = h(:).'
%!     m(k).free (e);
%!   endfor
%! endfor

## ---- objects outlive every kind of clear

## In a child session: after clear NAME, clear functions, clear mex and
## clear -x, each handle still works and its delete frees it; the module is
## locked while it has an object and unlocked after the last one goes. The
## class objects' delete runs without a warning after the clears that leave
## Octave its class definitions (clear functions drops those, whatever the
## modules do).
%!test
%! clears = {"clear dioptre meridian sampler", "clear functions", "clear mex", "clear -x keep"};
%! code = ["d = tempname (); mkdir (d); cd (d);\n" ...
%!         "addpath (fullfile (getenv ('SOURCE_DIR'), 'tests', 'octave'), fullfile (getenv ('SOURCE_DIR'), 'matlab'));\n" ...
%!         "id = function_ids (); f = fullfile (d, 'c.dat');\n" ...
%!         "fid = fopen (f, 'w'); fwrite (fid, [0.9 0 0 0 0 0 300 310 320 240 0 0 0 640 480], 'double', 0, 'ieee-le'); fclose (fid);\n" ...
%!         "keep.h = {dioptre(id.CataCamera_new, f), meridian(id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 410, 320, 240), sampler(id.abc_new)};\n" ...
%!         "keep.use = {@(h) dioptre(id.CataCamera_getV, h)(1), @(h) meridian(id.OmniLines_stepNormalisedPlane, h, 3), @(h) sampler(id.abc_get_jkl, h)};\n" ...
%!         "keep.names = {'dioptre', 'meridian', 'sampler'}; keep.f = f; keep.d = d;\n" ...
%!         "keep.clears = {'" strjoin(clears, "', '") "'};\n" ...
%!         "keep.expected = [keep.use{1}(keep.h{1}), keep.use{2}(keep.h{2}), keep.use{3}(keep.h{3})];\n" ...
%!         "for c = 1:numel (keep.clears)\n" ...
%!         "  keep.c = c; eval (keep.clears{keep.c}); c = keep.c;\n" ...
%!         "  for k = 1:3\n" ...
%!         "    printf ('%s after %s: locked %d, works %d\\n', keep.names{k}, keep.clears{c}, mislocked (keep.names{k}), keep.use{k}(keep.h{k}) == keep.expected(k));\n" ...
%!         "  endfor\n" ...
%!         "endfor\n" ...
%!         "id = function_ids ();\n" ...
%!         "dioptre (id.CataCamera_delete, keep.h{1}); meridian (id.OmniLines_delete, keep.h{2}); sampler (id.abc_delete, keep.h{3});\n" ...
%!         "printf ('after the deletes: locked %d %d %d\\n', mislocked ('dioptre'), mislocked ('meridian'), mislocked ('sampler'));\n" ...
%!         "f = keep.f; keep.cams = {CataCamera(f), OmniLines(0.8, 0, 0, 0, 0, 400, 410, 320, 240), CataCamera(f)};\n" ...
%!         "f = keep.f; clear dioptre meridian; delete (keep.cams{1});\n" ...
%!         "clear mex; delete (keep.cams{2});\n" ...
%!         "clear -x keep; delete (keep.cams{3});\n" ...
%!         "printf ('after the classes: locked %d %d\\n', mislocked ('dioptre'), mislocked ('meridian'));\n" ...
%!         "cd (tempdir ()); delete (keep.f); rmdir (keep.d);\n"];
%! [out, err, status] = octave_child (code);
%! assert (status == 0, "child session: %s", err);
%! assert (isempty (strfind (err, "warning")), "child session: %s", err);
%! lines = strsplit (strtrim (out), "\n");
%! lines = lines(! strncmp (lines, "xi = ", 5) & ! strcmp (lines, "No distortion!!!"));
%! expected = {};
%! for c = clears
%!   for name = {"dioptre", "meridian", "sampler"}
%!     expected{end+1} = sprintf ("%s after %s: locked 1, works 1", name{1}, c{1});
%!   endfor
%! endfor
%! expected(end+1:end+6) = {"Destroying class CataCamera!", "Destroying class OmniLines!", ...
%!                          "after the deletes: locked 0 0 0", "Destroying class CataCamera!", ...
%!                          "Destroying class OmniLines!", "Destroying class CataCamera!"};
%! expected{end+1} = "after the classes: locked 0 0";
%! assert (strjoin (lines, "\n"), strjoin (expected, "\n"));

## ---- empty arrays of handles

## An empty array of handles arrives real; it names no object and gives
## empty results of its shape. Non-empty real arrays stay refused.
%!test
%! id = function_ids ();
%! [file, removed] = calibration_file ([0.9 0 0 0 0 300 310 320 240]);
%! H = meridian (id.OmniLines_new, zeros (1, 0), 0, 0, 0, 0, 1, 1, 0, 0);
%! assert (size (H), [1 0]);
%! [X, Y, Z] = meridian (id.OmniLines_lift_sphere, H, 1, 2);
%! assert ({size(X), size(Y), size(Z)}, {[1 0], [1 0], [1 0]});
%! assert (size (meridian (id.OmniLines_stepNormalisedPlane, zeros (0, 3), 2)), [0 3]);
%! h = dioptre (id.CataCamera_new, file);
%! assert (size (dioptre (id.CataCamera_getV, repmat (h, 0, 3))), [1 11 0 3]);
%! [X, Y, Z] = dioptre (id.CataCamera_lift_sphere, zeros (2, 0), 1, 2);
%! assert (size (X), [2 0]);
%! assert (size (sampler (id.abc_get_jkl, [])), [0 0]);
%! cams = OmniLines (zeros (1, 0), 0, 0, 0, 0, 1, 1, 0, 0);
%! assert (size (cams.stepNormalisedPlane (2)), [1 0]);
%! delete (cams);
%! assert (messages_of ({@() dioptre(id.CataCamera_getV, [1 2]), @() dioptre(id.CataCamera_delete, [])}), ...
%!         {"dioptre: Wrong pointer type, expecting CataCamera * for argument THIS";
%!          "dioptre: Error in dimension of argument THIS"});
%! dioptre (id.CataCamera_delete, h);

## ---- refused arguments of any size

## The class message, with no storage of the argument's size asked for
## first: these sparse arrays would need 80 GB as full doubles.
%!test
%! id = function_ids ();
%! [file, removed] = calibration_file ([0.9 0 0 0 0 300 310 320 240]);
%! h = dioptre (id.CataCamera_new, file);
%! g = meridian (id.OmniLines_new, 0.8, 0, 0, 0, 0, 400, 410, 320, 240);
%! big = sparse (1e5, 1e5);
%! assert (messages_of ({"[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, big, 1);", ...
%!                       "[X, Y, Z] = dioptre (id.CataCamera_lift_sphere, h, 1, big > 0);", ...
%!                       "dioptre (id.CataCamera_getV, big);", ...
%!                       "dioptre (id.CataCamera_getV, 1i * big);", ...
%!                       "meridian (id.OmniLines_stepNormalisedPlane, g, big);", ...
%!                       "meridian (id.OmniLines_stepNormalisedPlane, big, 1);", ...
%!                       "sampler (id.abc_get_jkl, big);"}), ...
%!         {"dioptre: Expecting numeric matrix for argument u";
%!          "dioptre: Expecting numeric matrix for argument v";
%!          "dioptre: Wrong pointer type, expecting CataCamera * for argument THIS";
%!          "dioptre: Wrong pointer type, expecting CataCamera * for argument THIS";
%!          "meridian: Expecting numeric matrix for argument step_pix";
%!          "meridian: Wrong pointer type, expecting OmniLines * for argument THIS";
%!          "sampler: Wrong pointer type, expecting abc * for argument THIS"});
%! dioptre (id.CataCamera_delete, h);
%! meridian (id.OmniLines_delete, g);

## ---- file names with a NUL

## No file has such a name, even when the part before the NUL names one; the
## message shows the NUL as \0.
%!test
%! id = function_ids ();
%! [file, removed] = calibration_file ([0.9 0 0 0 0 300 310 320 240]);
%! names = {[file char(0) "junk"], [file char(0)], [char(0) file]};
%! shown = {[file '\0junk'], [file '\0'], ['\0' file]};
%! for k = 1:numel (names)
%!   assert (messages_of ({@() dioptre(id.CataCamera_new, names{k}), @() CataCamera(names{k})}), ...
%!           repmat ({["dioptre: Cannot open file '" shown{k} "'."]}, 2, 1));
%! endfor
