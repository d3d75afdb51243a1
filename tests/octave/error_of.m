## [id, message] = error_of (f)
## The identifier and message of the error the function handle F raises
## when called without arguments; "(no error)" and "" when it raises none.
function [id, message] = error_of (f)
  id = "(no error)";
  message = "";
  try
    f ();
  catch err
    id = err.identifier;
    message = err.message;
  end_try_catch
endfunction
