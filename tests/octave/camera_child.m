## [out, err] = camera_child (code)
## Runs CODE in a child octave-cli, from a fresh folder, and returns what it
## wrote on standard output and standard error; the child must succeed. The
## line some Octave installations write at exit is not the modules' and is
## dropped from ERR.
function [out, err] = camera_child (code)
  [out, err, status] = octave_child (["camera_child_dir = tempname ();\n" ...
                                      "mkdir (camera_child_dir);  cd (camera_child_dir);\n" ...
                                      code "\n" ...
                                      "cd (tempdir ());  rmdir (camera_child_dir);"]);
  err = regexprep (err, '^error: ignoring const execution_exception& while preparing to exit\n', ...
                   "", "lineanchors");
  assert (status == 0, "child failed: %s", err);
endfunction
