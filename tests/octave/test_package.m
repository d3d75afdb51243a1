## The Octave package: the tarball of `make package` installs with
## pkg install -local into a temporary prefix, in a child octave whose HOME
## is temporary too, and its classes work from the installed package.

%!test
%! ## The package compiles its own modules; the sanitizer run of this suite
%! ## (the runtime preloaded into every child, compilers included) has
%! ## nothing to add to it.
%! if (isempty (strfind (getenv ("LD_PRELOAD"), "libasan")))
%!   d = tempname ();
%!   mkdir (d);
%!   [status, tarball] = system (sprintf ("'%s' '%s'", ...
%!     fullfile (getenv ("SOURCE_DIR"), "packaging", "make_tarball.sh"), fullfile (d, "dist")));
%!   assert (status, 0);
%!   tarball = strtrim (tarball);
%!   assert (tarball, fullfile (d, "dist", "catadioptric-2.0.0.tar.gz"));
%!
%!   user_list = fullfile (getenv ("HOME"), ".octave_packages");
%!   before = "";
%!   if (exist (user_list, "file"))
%!     before = fileread (user_list);
%!   endif
%!
%!   code = sprintf ([
%!     "rmpath (getenv ('MODULE_DIR'));\n" ...
%!     "d = '%s';\n" ...
%!     "mkdir (fullfile (d, 'home')); mkdir (fullfile (d, 'work'));\n" ...
%!     "setenv ('HOME', fullfile (d, 'home')); cd (fullfile (d, 'work'));\n" ...
%!     "setenv ('MAKEFLAGS', '-j4');\n" ...
%!     "pkg ('prefix', fullfile (d, 'share'), fullfile (d, 'arch'));\n" ...
%!     "pkg ('local_list', fullfile (d, 'home', 'octave_packages'));\n" ...
%!     "pkg ('global_list', fullfile (d, 'home', 'global_packages'));\n" ...
%!     "pkg ('install', '-local', '%s');\n" ...
%!     "pkg ('load', 'catadioptric');\n" ...
%!     "names = {'CataCamera', 'OmniLines', 'dioptre', 'meridian', 'sampler', 'camera_calibration'};\n" ...
%!     "for k = 1:numel (names), printf ('which %%s %%s\\n', names{k}, which (names{k})); end\n" ...
%!     "fid = fopen ('c.dat', 'w');\n" ...
%!     "fwrite (fid, [1 0 0 0 0 0 400 400 320 240 0 0 0 640 480], 'double', 0, 'ieee-le'); fclose (fid);\n" ...
%!     "cam = CataCamera ('c.dat');\n" ...
%!     "[X, Y, Z] = cam.lift_sphere (720, 240);\n" ...
%!     "[Xr, Yr, Zr] = cam.lift_sphere (720, 240, 'Refine', true);\n" ...
%!     "printf ('refined %%g %%g %%g\\n', round (1e9 * [Xr, Yr, Zr]) / 1e9 + 0);\n" ...
%!     "cams = OmniLines ([0.5 0.8], 0, 0, 0, 0, 500, 500, 320, 240);\n" ...
%!     "printf ('results %%g %%g %%g %%g %%g\\n', round (1e9 * [X, Y, Z, cams.stepNormalisedPlane(1)]) / 1e9 + 0);\n" ...
%!     "addpath (fullfile (getenv ('SOURCE_DIR'), 'tests', 'octave'));\n" ...
%!     "[pts, board] = synthetic_views ([0.9 -0.1 0.02 0 0 350 350 320 320], [640 640], 6, 0.3, 3, 70);\n" ...
%!     "[fitted, report] = CataCamera.calibrate (pts, board, [640 640], 'fitted.dat');\n" ...
%!     "printf ('calibrated %%d\\n', abs (report.parameters.xi - 0.9) <= 4 * report.sigma.xi);\n" ...
%!     "clear cam cams fitted\n" ...
%!     "printf ('which demo %%s\\n', which ('demo'));\n" ...
%!     "output_dir = pwd ();  catadioptric_demo\n" ...
%!     "addpath (fullfile (fileparts (which ('CataCamera')), 'examples'));\n" ...
%!     "printf ('which example %%s\\n', which ('compare_cameras'));\n" ...
%!     "compare_cameras ('c.dat', 'c.dat', 80);\n"], d, tarball);
%!   [out, err, status] = octave_child (code);
%!   assert (status == 0, "child failed: %s", err);
%!
%!   ## Classes from the package folder, modules from its architecture folder.
%!   for name = {"CataCamera", "OmniLines"}
%!     where = regexp (out, ["which " name{1} " (\\S+)"], "tokens", "once");
%!     assert (where{1}, fullfile (d, "share", "catadioptric-2.0.0", [name{1} ".m"]));
%!   endfor
%!   for name = {"dioptre", "meridian", "sampler", "camera_calibration"}
%!     where = regexp (out, ["which " name{1} " (\\S+)"], "tokens", "once");
%!     arch = fullfile (d, "arch", "catadioptric-2.0.0");
%!     assert (strncmp (where{1}, arch, numel (arch)));
%!     assert (regexp (where{1}, [name{1} "\\.mex$"]) > 0);
%!   endfor
%!   ## The demo runs from the package under its own name, Octave's demo
%!   ## stays Octave's, and the examples' folder goes on the path.
%!   assert (! isempty (strfind (out, ["Figure written to " fullfile(d, "work", "catadioptric_demo.png") "\n"])));
%!   where = regexp (out, "which demo (\\S+)", "tokens", "once");
%!   assert (isempty (strfind (where{1}, "catadioptric")));
%!   where = regexp (out, "which example (\\S+)", "tokens", "once");
%!   assert (where{1}, fullfile (d, "share", "catadioptric-2.0.0", "examples", "compare_cameras.m"));
%!   assert (! isempty (strfind (out, "c.dat against c.dat: 0 px at worst, 0 px on average over 48 pixels")));
%!   ## xi = 1, no distortion: (720, 240) lies at (1, 0) on the plane and lifts to (1, 0, 0).
%!   assert (! isempty (strfind (out, "results 1 0 0 0.002 0.002\n")));
%!   ## The refined lift needs the classes' private helpers, shipped too.
%!   assert (! isempty (strfind (out, "refined 1 0 0\n")));
%!   before_demo = out(1:strfind (out, "which demo ") - 1);
%!   ## The calibration runs on the package's camera_calibration.
%!   assert (! isempty (strfind (out, "calibrated 1\n")));
%!   assert (numel (strfind (before_demo, "Destroying class CataCamera!")), 2);
%!   assert (numel (strfind (before_demo, "Destroying class OmniLines!")), 2);
%!   assert (exist (fullfile (d, "home", "octave_packages"), "file"), 2);
%!
%!   after = "";
%!   if (exist (user_list, "file"))
%!     after = fileread (user_list);
%!   endif
%!   assert (after, before);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! endif

%!function yes = has_debug_information (file)
%!  [status, sections] = system (sprintf ("readelf -SW '%s'", file));
%!  assert (status, 0);
%!  yes = ! isempty (strfind (sections, ".debug_info"));
%!endfunction

## What users install carries no debug information: the octave flavour's
## modules are lean, the sanitizer flavour's (a developer's) keep it.
%!test
%! modules = glob (fullfile (getenv ("MODULE_DIR"), "*.mex"));
%! assert (numel (modules) >= 5);
%! sanitized = ! isempty (strfind (getenv ("LD_PRELOAD"), "libasan"));
%! for k = 1:numel (modules)
%!   assert (has_debug_information (modules{k}) == sanitized, "%s", modules{k});
%! endfor

## The package's tests of the classes, from the source tree against this
## flavour's modules (under the sanitizers too).
%!test
%! [passed, total] = test (fullfile (getenv ("SOURCE_DIR"), "packaging", "test_classes_pkg.m"), "quiet", stdout);
%! assert ([passed total], [10 10]);

%!function remove_folder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

## A new user's install: pkg install -local in a fresh HOME, with pkg's own
## folders, prints no warning (the modules' help files make the documentation
## cache complete); help prints each module's table; pkg test runs the tests
## the package ships, the modules' and the classes', and they pass; the
## package carries the licence and the documentation.
%!test
%! if (isempty (strfind (getenv ("LD_PRELOAD"), "libasan")))
%!   d = tempname ();
%!   mkdir (d);
%!   removed = onCleanup (@() remove_folder (d));
%!   source_dir = getenv ("SOURCE_DIR");
%!   [status, tarball] = system (sprintf ("'%s' '%s'", ...
%!     fullfile (source_dir, "packaging", "make_tarball.sh"), fullfile (d, "dist")));
%!   assert (status, 0);
%!   code = sprintf ([
%!     "d = '%s';\n" ...
%!     "mkdir (fullfile (d, 'home')); mkdir (fullfile (d, 'work'));\n" ...
%!     "setenv ('HOME', fullfile (d, 'home')); unsetenv ('XDG_DATA_HOME'); unsetenv ('XDG_CONFIG_HOME');\n" ...
%!     "cd (fullfile (d, 'work'));\n" ...
%!     "rmpath (getenv ('MODULE_DIR'));\n" ...
%!     "setenv ('MAKEFLAGS', '-j4');\n" ...
%!     "pkg ('install', '-local', '%s');\n" ...
%!     "fprintf (stderr, '=== installed\\n');\n" ...
%!     "pkg ('load', 'catadioptric');\n" ...
%!     "installed = pkg ('list');\n" ...
%!     "printf ('package folder %%s\\n', installed{1}.dir);\n" ...
%!     "printf ('architecture folder %%s\\n', installed{1}.archprefix);\n" ...
%!     "help dioptre\nhelp meridian\nhelp sampler\nhelp camera_calibration\nhelp camera_kernels\nhelp camera_console\nhelp camera_files\nhelp camera_detection\n" ...
%!     "pkg ('test', 'catadioptric');\n"], d, strtrim (tarball));
%!   [out, err, status] = octave_child (code);
%!   assert (status, 0);
%!   installed = strfind (err, "=== installed\n");
%!   assert (numel (installed), 1);
%!   assert (installed == 1, "pkg install wrote to standard error: %s", err(1:installed - 1));
%!
%!   ## The tables of the six modules, first and last rows.
%!   for row = {"0  CataCamera_delete", "8  CataCamera_undist2plane", ...
%!              "0  OmniLines_delete", "7  OmniLines_stepNormalisedPlane", ...
%!              "0  get_some_global_var", "16  abc_new", "0  calibrate", "0  map", "2  refine_lift", "0  read_opencv", "3  write_kalibr"}
%!     assert (! isempty (regexp (out, ["\n +" row{1} " "], "once")), row{1});
%!   endfor
%!   ## Every module's help file ran its tests (the modules' own lines come
%!   ## between a file's name and its count), and none failed.
%!   for module = {"dioptre", "meridian", "sampler", "camera_calibration", "camera_kernels", "camera_console", "camera_files", "camera_detection", "test_classes_pkg"}
%!     assert (! isempty (strfind (out, ["/" module{1} ".m "])), module{1});
%!   endfor
%!   counts = regexp (out, " pass +(\\d+)/(\\d+)", "tokens");
%!   assert (numel (counts) >= 9);
%!   assert (all (cellfun (@(c) strcmp (c{1}, c{2}), counts)));
%!   passed = regexp (out, "PASS +(\\d+)", "tokens", "once");
%!   assert (str2double (passed{1}) >= 3 * 6 + 10);
%!   ## The classes' file tests the classes: its count is its ten tests
%!   ## (the cameras' own lines come between its name and its count).
%!   after_name = out(strfind (out, "/test_classes_pkg.m ")(1):end);
%!   classes = regexp (after_name, " pass +(\\d+)/(\\d+)", "tokens", "once");
%!   assert (str2double (classes(:)).', [10 10]);
%!   assert (! isempty (regexp (out, "FAIL +0\n", "once")));
%!
%!   folder = regexp (out, "package folder (\\S+)", "tokens", "once");
%!   assert (fileread (fullfile (folder{1}, "packinfo", "COPYING")), fileread (fullfile (source_dir, "LICENSE")));
%!   assert (fileread (fullfile (folder{1}, "packinfo", "NEWS")), fileread (fullfile (source_dir, "NEWS")));
%!   assert (fileread (fullfile (folder{1}, "README.md")), fileread (fullfile (source_dir, "README.md")));
%!   for page = {"conventions.md", "developer-guide.md"}
%!     assert (fileread (fullfile (folder{1}, "doc", page{1})), fileread (fullfile (source_dir, "doc", page{1})));
%!   endfor
%!   ## The installed modules carry no debug information.
%!   arch = regexp (out, "architecture folder (\\S+)", "tokens", "once");
%!   modules = glob (fullfile (arch{1}, "*", "*.mex"));
%!   assert (numel (modules) >= 5);
%!   for k = 1:numel (modules)
%!     assert (! has_debug_information (modules{k}), modules{k});
%!   endfor
%!   description = fileread (fullfile (folder{1}, "packinfo", "DESCRIPTION"));
%!   assert (! isempty (regexp (description, "^License: BSD-3-Clause$", "lineanchors", "once")));
%! endif
