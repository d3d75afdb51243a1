## The gateway of each module: bad calls, bad IDs, truncation, arity.

%!error <Illegal call to mex functions in dioptre$> dioptre ()
%!error <Illegal call to mex functions in dioptre$> dioptre (int32 (1))
%!error <Illegal call to mex functions in dioptre$> dioptre ([1 2])
%!error <Illegal function ID parameter$> dioptre (-1)
%!error <Illegal function ID parameter$> dioptre (NaN)
%!error <Illegal function ID parameter$> dioptre (9)
%!error <Illegal function ID parameter$> dioptre (1e10)
%!error <Wrong number of arguments to function CataCamera_getV$> dioptre (2.7, 1, 2)
%!error <Wrong number of arguments to function CataCamera_delete$> dioptre (-0.5)
%!error <Wrong number of arguments to function CataCamera_lift_projective$> dioptre (3 + 4i)

%!error <Illegal call to mex functions in meridian$> meridian ()
%!error <Illegal call to mex functions in meridian$> meridian (int32 (1))
%!error <Illegal function ID parameter$> meridian (-1)
%!error <Illegal function ID parameter$> meridian (NaN)
%!error <Illegal function ID parameter$> meridian (9)
%!error <Wrong number of arguments to function OmniLines_stepNormalisedPlane$> meridian (7.9)

%!error <Illegal call to mex functions in sampler$> sampler ()
%!error <Illegal call to mex functions in sampler$> sampler (int32 (1))
%!error <Illegal function ID parameter$> sampler (-1)
%!error <Illegal function ID parameter$> sampler (NaN)
%!error <Illegal function ID parameter$> sampler (17)
%!error <Wrong number of arguments to function print_str$> x = sampler (7, 'hi')

%!test
%! ## A one-output function called without outputs still answers (ans).
%! id = function_ids ();
%! sampler (id.set_some_global_var, 2.5);
%! sampler (id.get_some_global_var);
%! assert (ans, 2.5);
%! sampler (id.set_some_global_var, 0);

## The script side's table of function IDs (UnifiedSphereCamera.FunctionIDs,
## which the classes and these tests call the modules with) against the
## modules: each ID, called with more arguments than any function takes, is
## refused with the arity message that names its function; the IDs of a
## module are 0 to N - 1, each once, and N is the first illegal ID.
%!test
%! table = UnifiedSphereCamera.FunctionIDs;
%! assert (fieldnames (table), {"dioptre"; "meridian"; "sampler"; "camera_calibration"; "camera_kernels"; "camera_console"; "camera_files"; "camera_detection"});
%! for module = fieldnames (table)'
%!   ids = table.(module{1});
%!   names = fieldnames (ids);
%!   calls = [struct2cell(ids); {numel(names)}];
%!   got = cell (numel (calls), 1);
%!   for k = 1:numel (calls)
%!     try
%!       feval (module{1}, calls{k}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
%!       got{k} = "no error";
%!     catch e
%!       got{k} = e.message;
%!     end_try_catch
%!   endfor
%!   expected = [cellfun(@(name) ["Wrong number of arguments to function " name], names, ...
%!                       "UniformOutput", false); {"Illegal function ID parameter"}];
%!   assert (got, cellfun (@(m) [module{1} ": " m], expected, "UniformOutput", false));
%!   assert (sort (cell2mat (struct2cell (ids)))', 0:numel (names) - 1);
%! endfor
