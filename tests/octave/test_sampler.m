## The sampler module from Octave: its variables, strings, printers and
## class abc. The printers write to the process's standard output, so their
## lines are read from a child octave-cli.

## Runs CODE in a child Octave and returns what it wrote on standard output.
## The child fails (and so does the test) when an assert of CODE fails.
%!function out = child_output (code)
%!  [out, err, status] = octave_child (["d = tempname (); mkdir (d); cd (d);\n" ...
%!                                      child_ids() code ...
%!                                      "\ncd (tempdir ()); rmdir (d);"]);
%!  assert (status == 0, "child failed: %s", err);
%!endfunction

%!shared id
%! id = function_ids ();

## ---- the module variable and the static member

%!test
%! clear sampler;  # a fresh load starts both at 0
%! assert (sampler (id.get_some_global_var), 0);
%! assert (sampler (id.abc_get_ghi), 0);
%! sampler (id.set_some_global_var, 0.1);
%! assert (sampler (id.get_some_global_var), 0.100000001490116, 1e-15);
%! assert (sampler (id.get_some_global_var), double (single (0.1)));
%! sampler (id.set_some_global_var, int16 (-3));
%! assert (sampler (id.get_some_global_var), -3);
%! assert (sampler (id.abc_get_ghi), 0);  # independent of some_global_var
%! h = sampler (id.abc_new);
%! assert (sampler (id.abc_get_ghi), 0);  # and of objects
%! sampler (id.abc_set_ghi, 7);
%! assert (sampler (id.abc_get_ghi), 7);
%! assert (sampler (id.get_some_global_var), -3);
%! sampler (id.abc_delete, h);
%! assert (sampler (id.abc_get_ghi), 7);
%! sampler (id.set_some_global_var, 0);
%! sampler (id.abc_set_ghi, 0);

%!error <Error in dimension of argument newval$> sampler (id.set_some_global_var, [1 2])
%!error <Expecting numeric scalar for argument newval$> sampler (id.set_some_global_var, 'a')
%!error <Expecting numeric scalar for argument newval$> sampler (id.abc_set_ghi, single (1))
%!error <Wrong number of arguments to function set_some_global_var$> x = sampler (id.set_some_global_var, 2)

## ---- strings

%!test
%! cases = {0, "Hello world"; 1, "Guten Tag, Welt"; 2, "Illegal index";
%!          1.7, "Guten Tag, Welt"; -1, "Illegal index"; 2^32, "Hello world";
%!          uint8(1), "Guten Tag, Welt"};
%! for k = 1:rows (cases)
%!   s = sampler (id.get_str, cases{k, 1});
%!   assert (ischar (s));
%!   assert (s, cases{k, 2});
%! endfor
%!error <Error in dimension of argument idx$> sampler (id.get_str, [0 1])

%!test
%! assert (sampler (id.flip_case, 'Hello, World 42!'), 'hELLO, wORLD 42!');
%! assert (sampler (id.flip_case, ['ab'; 'CD']), ['AB'; 'cd']);
%! assert (sampler (id.flip_case, ['a'; 'B'; 'c']), ['A'; 'b'; 'C']);
%! e = sampler (id.flip_case, '');
%! assert (ischar (e));
%! assert (size (e), [0 0]);
%!error <Expecting string for argument c$> sampler (id.flip_case, 65)
%!error <Error in dimension of argument c$> sampler (id.flip_case, repmat ('a', [1 1 1 1 2]))

%!test
%! assert (sampler (id.real_strcmp, 'abc', 'abd') < 0);
%! assert (sampler (id.real_strcmp, 'abc', 'abc'), 0);
%! assert (sampler (id.real_strcmp, 'b', 'a') > 0);
%!error <Expecting string for argument _arg2$> sampler (id.real_strcmp, 'abc', 5)
%!error <Expecting string for argument _arg1$> sampler (id.real_strcmp, 5, 'abc')
%!error <Expecting string for argument _arg1$> sampler (id.real_strcmp, 5, 6)
%!error <Expecting string for argument str$> sampler (id.print_str, 5)
%!error <Wrong number of arguments to function print_str$> x = sampler (id.print_str, 'hi')

## ---- the printers: lines on standard output, results of the argument's shape

%!test
%! cases = {
%!   "r = sampler (id.print_num, [1.5 2]); assert (r, [1.5 2]);", "1.5\n2\n";
%!   "r = sampler (id.print_num, 0.1); assert (r, double (single (0.1)));", "0.1\n";
%!   "sampler (id.print_num, [1e6; 1/3]);", "1e+06\n0.333333\n";
%!   "r = sampler (id.print_vec, [1; 2; 3]); assert (r, [1; 2; 3]);", "0 1\n1 2\n2 3\n";
%!   "r = sampler (id.print_vec, [1 2 3]); assert (r, [1 2 3]);", "0 1\n0 2\n0 3\n";
%!   "r = sampler (id.print_vec, [1 2; 3 4]); assert (r, [1 2; 3 4]);", "0 1\n1 3\n0 2\n1 4\n";
%!   "r = sampler (id.print_mat, [1 2; 3 4]); assert (r, [1 2; 3 4]);", ...
%!   "(0,0): 1\n(1,0): 3\n(0,1): 2\n(1,1): 4\n";
%!   "a = reshape (1:8, 2, 2, 2); r = sampler (id.print_mat, a); assert (class (r), 'double'); assert (r, a);", ...
%!   "(0,0): 1\n(1,0): 2\n(0,1): 3\n(1,1): 4\n(0,0): 5\n(1,0): 6\n(0,1): 7\n(1,1): 8\n";
%!   "r = sampler (id.print_cmat, ['ab'; 'cd']); assert (ischar (r)); assert (r, ['ab'; 'cd']);", ...
%!   "(0,0): a\n(1,0): c\n(0,1): b\n(1,1): d\n";
%!   "sampler (id.print_str, 'hi'); sampler (id.print_str, '');", "hi\n\n";
%!   "sampler (id.get_some_global_var); assert (ans, 0); sampler (id.print_num, 2.5); assert (ans, 2.5);", "2.5\n";
%! };
%! for k = 1:rows (cases)
%!   assert (child_output (cases{k, 1}), sprintf (cases{k, 2}));
%! endfor

%!error <Expecting numeric matrix for argument num$> sampler (id.print_num, single (1))
%!error <Expecting numeric matrix for argument num$> sampler (id.print_num, 'a')
%!error <Expecting numeric matrix for argument v$> sampler (id.print_vec, single ([1; 2]))
%!error <Expecting numeric matrix for argument v$> sampler (id.print_vec, 'ab')
%!error <Expecting numeric matrix for argument mat$> sampler (id.print_mat, single (eye (2)))
%!error <Expecting numeric matrix for argument mat$> sampler (id.print_mat, ['ab'; 'cd'])
%!error <Expecting string for argument mat$> sampler (id.print_cmat, [1 2; 3 4])
%!error <Error in dimension of argument v$> sampler (id.print_vec, ones (2, 1, 1, 1, 2))
%!error <Error in dimension of argument mat$> sampler (id.print_mat, ones (2, 2, 1, 1, 2))
%!error <Error in dimension of argument mat$> sampler (id.print_cmat, repmat ('a', [2 2 1 1 2]))
%!error <Error in dimension of argument mat$> sampler (id.print_cmat, ones (2, 2, 1, 1, 2))

## ---- class abc

%!test
%! h = sampler (id.abc_new);
%! assert (iscomplex (h));
%! assert (size (h), [1 1]);
%! assert (imag (h), 301728);
%! assert (sampler (id.abc_get_jkl, h), 0);
%! alias = h;  # copies of a handle name the same object
%! sampler (id.abc_set_jkl, alias, 2.5);
%! assert (sampler (id.abc_get_jkl, h), 2.5);
%! assert (sampler (id.abc_jkl_plus, h, [1 2 3]), [3.5 4.5 5.5]);
%! g = sampler (id.abc_new);
%! sampler (id.abc_set_jkl, g, 0.1);
%! assert (sampler (id.abc_get_jkl, [h g]), [2.5 double(single(0.1))]);
%! assert (sampler (id.abc_jkl_plus, [h g], 1), [3.5 double(single(1.1))]);
%! assert (sampler (id.abc_jkl_plus, h, [0 1; 2 3]), [2.5 3.5; 4.5 5.5]);
%! assert (sampler (id.abc_get_jkl, h), 2.5);  # jkl_plus leaves the object as it was
%! fail ("sampler (id.abc_jkl_plus, [h g], [1; 2])", "Error in dimension of argument x$");
%! fail ("sampler (id.abc_jkl_plus, h, single (1))", "Expecting numeric matrix for argument x$");
%! fail ("sampler (id.abc_jkl_plus, h, 'a')", "Expecting numeric matrix for argument x$");
%! fail ("sampler (id.abc_delete, [h g])", "Error in dimension of argument THIS$");
%! sampler (id.abc_delete, h);
%! sampler (id.abc_delete, g);

%!test
%! h = sampler (id.abc_new);
%! sampler (id.abc_delete, h);
%! stale = "Invalid or deleted abc object for argument THIS$";
%! fail ("sampler (id.abc_get_jkl, h)", stale);
%! fail ("sampler (id.abc_set_jkl, h, 1)", stale);
%! fail ("sampler (id.abc_jkl_plus, h, 1)", stale);
%! fail ("sampler (id.abc_delete, h)", stale);
%! sampler (id.abc_delete, complex (0, 301728));  # a null address releases nothing

%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (id.abc_delete, complex (1, 249056))
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (id.abc_get_jkl, complex (1, 249056))
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (id.abc_set_jkl, 1, 2)
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (id.abc_jkl_plus, 1, 2)
