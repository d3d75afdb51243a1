## code = child_ids ()
## The line that gives a child octave (octave_child) the variable id of
## function_ids, for code that calls the modules by function name.
function code = child_ids ()
  code = ["addpath (fullfile (getenv ('SOURCE_DIR'), 'matlab'), " ...
          "fullfile (getenv ('SOURCE_DIR'), 'tests', 'octave'));  id = function_ids ();\n"];
endfunction
