## The documentation's code: every ```matlab block of README.md and doc/*.md
## runs, each in a child octave in a fresh temporary folder, with the built
## modules and the classes on the path, so that the samples cannot drift from
## the code.  A block that shows a feature the classes may not have yet is
## preceded by lines
##   <!-- runs when: CLASS.METHOD -->                    the method exists
##   <!-- runs when: help NAME mentions WORD -->         NAME's help says WORD
## and runs when every one of them holds; the others are listed as skipped.
## With DOCS_SAMPLES=all in the environment every block runs, whatever its
## conditions say (to check them once the features are in).

%!function samples = docs_samples (text, file)
%!  ## The ```matlab blocks of TEXT, each with its first line and conditions.
%!  samples = struct ("file", {}, "line", {}, "code", {}, "conditions", {});
%!  lines = strsplit (strrep (text, "\r", ""), "\n");
%!  k = 1;
%!  while (k <= numel (lines))
%!    if (strcmp (strtrim (lines{k}), "```matlab"))
%!      conditions = {};
%!      j = k - 1;
%!      while (j >= 1)
%!        c = regexp (lines{j}, '^<!-- runs when: (.*) -->\s*$', "tokens", "once");
%!        if (isempty (c))
%!          break;
%!        endif
%!        conditions{end + 1} = c{1};
%!        j -= 1;
%!      endwhile
%!      last = k + 1;
%!      while (last <= numel (lines) && ! strcmp (strtrim (lines{last}), "```"))
%!        last += 1;
%!      endwhile
%!      assert (last <= numel (lines), "%s:%d: a ```matlab block without its end", file, k);
%!      samples(end + 1) = struct ("file", file, "line", k, ...
%!                                 "code", strjoin (lines(k + 1:last - 1), "\n"), ...
%!                                 "conditions", {conditions});
%!      k = last;
%!    endif
%!    k += 1;
%!  endwhile
%!endfunction

%!function [holds, why] = condition_holds (condition)
%!  ## One "runs when" condition, see the top of this file.
%!  mention = regexp (condition, '^help (\S+) mentions (.+)$', "tokens", "once");
%!  method = regexp (condition, '^(\w+)\.(\w+)$', "tokens", "once");
%!  if (! isempty (mention))
%!    holds = ! isempty (strfind (get_help_text (mention{1}), strtrim (mention{2})));
%!  elseif (! isempty (method))
%!    holds = ismethod (method{1}, method{2});
%!  else
%!    error ("unknown condition '%s'", condition);
%!  endif
%!  why = condition;
%!endfunction

%!function samples = all_samples ()
%!  source_dir = getenv ("SOURCE_DIR");
%!  pages = dir (fullfile (source_dir, "doc", "*.md"));
%!  files = [{fullfile(source_dir, "README.md")}, ...
%!           cellfun(@(f) fullfile (source_dir, "doc", f), {pages.name}, "UniformOutput", false)];
%!  samples = struct ("file", {}, "line", {}, "code", {}, "conditions", {});
%!  for f = files
%!    samples = [samples, docs_samples(fileread (f{1}), f{1})];
%!  endfor
%!endfunction

%!function remove_folder (d)
%!  confirm_recursive_rmdir (false, "local");
%!  rmdir (d, "s");
%!endfunction

## The extraction itself, on a small page: blocks of other languages are
## not run, conditions attach to the block right below them, and a method
## that exists or a help text that says the word lets a block run.
%!test
%! page = strjoin ({"# A page", "```sh", "make demo", "```", ...
%!                  "<!-- runs when: CataCamera.lift_sphere -->", "```matlab", "a = 1;", "b = 2;", "```", ...
%!                  "text", "<!-- runs when: CataCamera.no_such_method -->", ...
%!                  "<!-- runs when: help CataCamera mentions lift_sphere -->", "```matlab", "c = 3;", "```", ...
%!                  "```matlab", "d = 4;", "```"}, "\n");
%! s = docs_samples (page, "page.md");
%! assert ({s.code}, {"a = 1;\nb = 2;", "c = 3;", "d = 4;"});
%! assert ([s.line], [6 13 16]);
%! assert (s(1).conditions, {"CataCamera.lift_sphere"});
%! assert (s(2).conditions, {"help CataCamera mentions lift_sphere", "CataCamera.no_such_method"});
%! assert (isempty (s(3).conditions));
%! assert (condition_holds ("CataCamera.lift_sphere"));
%! assert (! condition_holds ("CataCamera.no_such_method"));
%! assert (condition_holds ("help CataCamera mentions lift_sphere"));
%! assert (! condition_holds ("help CataCamera mentions no such words here"));
%! fail ("condition_holds ('whatever else')", "unknown condition");

## Every page of the user's guide and the developer guide is there, and the
## README and the guide pages carry samples.
%!test
%! source_dir = getenv ("SOURCE_DIR");
%! for page = {"lift-and-project", "bring-a-calibration-in", "calibrate", "rectify", ...
%!             "conventions", "developer-guide"}
%!   assert (exist (fullfile (source_dir, "doc", [page{1} ".md"]), "file"), 2, page{1});
%! endfor
%! s = all_samples ();
%! files = unique ({s.file});
%! for page = {"README.md", "lift-and-project.md", "bring-a-calibration-in.md", ...
%!             "calibrate.md", "rectify.md", "conventions.md"}
%!   assert (any (cellfun (@(f) numel (f) >= numel (page{1}) && strcmp (f(end - numel (page{1}) + 1:end), page{1}), files)), page{1});
%! endfor

## Each sample runs to its end in a child octave of its own, in a fresh
## folder; the samples whose features are not there yet are listed.
%!test
%! source_dir = getenv ("SOURCE_DIR");
%! samples = all_samples ();
%! every = strcmp (getenv ("DOCS_SAMPLES"), "all");
%! ran = 0;
%! failures = {};
%! for s = samples
%!   where = sprintf ("%s:%d", strrep (s.file, [source_dir "/"], ""), s.line);
%!   missing = s.conditions(! every & ! cellfun (@condition_holds, s.conditions));
%!   if (! isempty (missing))
%!     printf ("skipped %s: not yet %s\n", where, strjoin (missing, ", "));
%!     continue;
%!   endif
%!   d = tempname ();
%!   mkdir (d);
%!   removed = onCleanup (@() remove_folder (d));
%!   fid = fopen (fullfile (d, "doc_sample.m"), "w");
%!   fprintf (fid, "%s\n", s.code);
%!   fclose (fid);
%!   [out, err, status] = octave_child (sprintf ("addpath ('%s');\ncd ('%s');\nsource ('doc_sample.m');\nprintf ('=== sample ran to its end\\n');", ...
%!                                               fullfile (source_dir, "matlab"), d));
%!   if (status != 0 || isempty (strfind (out, "=== sample ran to its end\n")))
%!     failures{end + 1} = sprintf ("%s failed:\n%s", where, err);
%!   endif
%!   ran += 1;
%!   clear removed
%! endfor
%! printf ("%d of %d samples ran\n", ran, numel (samples));
%! assert (isempty (failures), "%s", strjoin (failures, "\n"));
%! assert (ran >= 10);
