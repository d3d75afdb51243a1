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
%!   assert (tarball, fullfile (d, "dist", "catadioptric-1.0.0.tar.gz"));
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
%!     "names = {'CataCamera', 'OmniLines', 'dioptre', 'meridian', 'sampler'};\n" ...
%!     "for k = 1:numel (names), printf ('which %%s %%s\\n', names{k}, which (names{k})); end\n" ...
%!     "fid = fopen ('c.dat', 'w');\n" ...
%!     "fwrite (fid, [1 0 0 0 0 0 400 400 320 240 0 0 0 640 480], 'double', 0, 'ieee-le'); fclose (fid);\n" ...
%!     "cam = CataCamera ('c.dat');\n" ...
%!     "[X, Y, Z] = cam.lift_sphere (720, 240);\n" ...
%!     "[Xr, Yr, Zr] = cam.lift_sphere (720, 240, 'Refine', true);\n" ...
%!     "printf ('refined %%g %%g %%g\\n', round (1e9 * [Xr, Yr, Zr]) / 1e9 + 0);\n" ...
%!     "cams = OmniLines ([0.5 0.8], 0, 0, 0, 0, 500, 500, 320, 240);\n" ...
%!     "printf ('results %%g %%g %%g %%g %%g\\n', round (1e9 * [X, Y, Z, cams.stepNormalisedPlane(1)]) / 1e9 + 0);\n" ...
%!     "clear cam cams\n"], d, tarball);
%!   [out, err, status] = octave_child (code);
%!   assert (status, 0);
%!
%!   ## Classes from the package folder, modules from its architecture folder.
%!   for name = {"CataCamera", "OmniLines"}
%!     where = regexp (out, ["which " name{1} " (\\S+)"], "tokens", "once");
%!     assert (where{1}, fullfile (d, "share", "catadioptric-1.0.0", [name{1} ".m"]));
%!   endfor
%!   for name = {"dioptre", "meridian", "sampler"}
%!     where = regexp (out, ["which " name{1} " (\\S+)"], "tokens", "once");
%!     arch = fullfile (d, "arch", "catadioptric-1.0.0");
%!     assert (strncmp (where{1}, arch, numel (arch)));
%!     assert (regexp (where{1}, [name{1} "\\.mex$"]) > 0);
%!   endfor
%!   ## xi = 1, no distortion: (720, 240) lies at (1, 0) on the plane and lifts to (1, 0, 0).
%!   assert (! isempty (strfind (out, "results 1 0 0 0.002 0.002\n")));
%!   ## The refined lift needs the classes' private helpers, shipped too.
%!   assert (! isempty (strfind (out, "refined 1 0 0\n")));
%!   assert (numel (strfind (out, "Destroying class CataCamera!")), 1);
%!   assert (numel (strfind (out, "Destroying class OmniLines!")), 2);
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
