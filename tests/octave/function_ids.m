## id = function_ids ()
## The function IDs of the three modules in one struct, by function name
## (id.CataCamera_getV, id.OmniLines_new, id.get_str, ...): the classes'
## table UnifiedSphereCamera.FunctionIDs, whose names do not repeat across
## the modules. Needs matlab/ on the path.
function id = function_ids ()
  table = UnifiedSphereCamera.FunctionIDs;
  id = struct ();
  for module = fieldnames (table)'
    ids = table.(module{1});
    for name = fieldnames (ids)'
      id.(name{1}) = ids.(name{1});
    endfor
  endfor
endfunction
