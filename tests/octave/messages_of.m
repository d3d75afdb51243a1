## got = messages_of (calls)
## The message of the error each of the CALLS raises, as a column; "no
## error from CALL" for one that raises none. A call is code, run in the
## caller's workspace, or a function handle, called without arguments.
function got = messages_of (calls)
  got = cell (numel (calls), 1);
  for k = 1:numel (calls)
    try
      if (is_function_handle (calls{k}))
        calls{k} ();
        calls{k} = func2str (calls{k});
      else
        evalin ("caller", [calls{k} ";"]);
      endif
      got{k} = ["no error from " calls{k}];
    catch e
      got{k} = e.message;
    end_try_catch
  endfor
endfunction
