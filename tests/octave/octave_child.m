## [out, err, status] = octave_child (code)
## Runs CODE in a child octave-cli with the modules on its path, and returns
## what the child wrote to standard output and standard error. The modules
## write to the process's own streams, which evalc does not see.
function [out, err, status] = octave_child (code)
  script = [tempname() ".m"];
  errfile = [tempname() ".err"];
  fid = fopen (script, "w");
  fprintf (fid, "addpath ('%s');\n%s\n", getenv ("MODULE_DIR"), code);
  fclose (fid);
  [status, out] = system (sprintf ("octave-cli --no-gui --norc --quiet --no-history '%s' 2>'%s'", script, errfile));
  err = fileread (errfile);
  delete (script);
  delete (errfile);
endfunction
