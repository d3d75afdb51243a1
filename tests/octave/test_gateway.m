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
%! sampler (1, 2.5);
%! sampler (0);
%! assert (ans, 2.5);
%! sampler (1, 0);
