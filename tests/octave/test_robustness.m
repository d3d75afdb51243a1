## The Octave session survives whatever it passes: three thousand random
## calls into the three modules from one child octave-cli, with arguments of
## every class and shape and stale, forged and null handles
## (tests/fuzz/octave_random_calls.m). The child must exit normally, and
## every error must have been one of the fixed messages of its call.

%!test
%! code = ["d = tempname (); mkdir (d); cd (d);\n" ...
%!         "addpath (fullfile (getenv ('SOURCE_DIR'), 'tests', 'fuzz'), fullfile (getenv ('SOURCE_DIR'), 'matlab'));\n" ...
%!         "[calls, raised, broken] = octave_random_calls (3000, 20261222);\n" ...
%!         "printf ('\\nrobustness: %d calls, %d raised, %d broken\\n', calls, raised, numel (broken));\n" ...
%!         "for k = 1:numel (broken), printf ('broken: %s\\n', broken{k}); end\n" ...
%!         "cd (tempdir ()); rmdir (d);\n"];
%! [out, err, status] = octave_child (code);
%! if (status != 0)
%!   error ("the child session ended with status %d:\n%s", status, err(max (1, end-4000):end));
%! endif
%! out(out > 127) = "?";   # the printers write any byte
%! summary = regexp (out, 'robustness: (\d+) calls, (\d+) raised, (\d+) broken', "tokens", "once");
%! assert (! isempty (summary), "the child session gave no summary");
%! broken = regexp (out, 'broken: [^\n]*', "match");
%! assert (isempty (broken), strjoin (broken(1:min (end, 20)), "\n"));
%! calls = str2double (summary{1});
%! raised = str2double (summary{2});
%! assert (calls, 3000);
%! ## Both ways out of a call were taken many times.
%! assert (raised > 0.1 * calls && raised < 0.9 * calls);
