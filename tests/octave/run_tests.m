% Runs the test blocks of the given files against the modules in a folder:
%   octave-cli run_tests.m MODULE_DIR FILE...
% Prints "N passed, N failed" and exits non-zero on any failure or when no
% test ran at all.
args = argv ();
addpath (args{1});
addpath (fileparts (mfilename ("fullpath")));
source_dir = getenv ("SOURCE_DIR");
if (! isempty (source_dir) && exist (fullfile (source_dir, "matlab"), "dir"))
  addpath (fullfile (source_dir, "matlab"));
endif
passed = 0;
failed = 0;
for k = 2:numel (args)
  [n, nmax] = test (args{k}, "quiet", stdout);
  passed += n;
  failed += nmax - n;
endfor
printf ("%d passed, %d failed\n", passed, failed);
if (failed > 0 || passed == 0)
  exit (1);
endif
