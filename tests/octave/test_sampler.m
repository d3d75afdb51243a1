## The sampler module from Octave: its variables, strings, printers and
## class abc. The printers write to the process's standard output, so their
## lines are read from a child octave-cli.

## Runs CODE in a child Octave and returns what it wrote on standard output.
## The child fails (and so does the test) when an assert of CODE fails.
%!function out = child_output (code)
%!  [out, err, status] = octave_child (["d = tempname (); mkdir (d); cd (d);\n" code ...
%!                                      "\ncd (tempdir ()); rmdir (d);"]);
%!  assert (status == 0, "child failed: %s", err);
%!endfunction

## ---- the module variable and the static member

%!test
%! clear sampler;  # a fresh load starts both at 0
%! assert (sampler (0), 0);
%! assert (sampler (11), 0);
%! sampler (1, 0.1);
%! assert (sampler (0), 0.100000001490116, 1e-15);
%! assert (sampler (0), double (single (0.1)));
%! sampler (1, int16 (-3));
%! assert (sampler (0), -3);
%! assert (sampler (11), 0);  # independent of some_global_var
%! h = sampler (16);
%! assert (sampler (11), 0);  # and of objects
%! sampler (12, 7);
%! assert (sampler (11), 7);
%! assert (sampler (0), -3);
%! sampler (10, h);
%! assert (sampler (11), 7);
%! sampler (1, 0);
%! sampler (12, 0);

%!error <Error in dimension of argument newval$> sampler (1, [1 2])
%!error <Expecting numeric scalar for argument newval$> sampler (1, 'a')
%!error <Expecting numeric scalar for argument newval$> sampler (12, single (1))
%!error <Wrong number of arguments to function set_some_global_var$> x = sampler (1, 2)

## ---- strings

%!test
%! cases = {0, "Hello world"; 1, "Guten Tag, Welt"; 2, "Illegal index";
%!          1.7, "Guten Tag, Welt"; -1, "Illegal index"; 2^32, "Hello world";
%!          uint8(1), "Guten Tag, Welt"};
%! for k = 1:rows (cases)
%!   s = sampler (3, cases{k, 1});
%!   assert (ischar (s));
%!   assert (s, cases{k, 2});
%! endfor
%!error <Error in dimension of argument idx$> sampler (3, [0 1])

%!test
%! assert (sampler (2, 'Hello, World 42!'), 'hELLO, wORLD 42!');
%! assert (sampler (2, ['ab'; 'CD']), ['AB'; 'cd']);
%! assert (sampler (2, ['a'; 'B'; 'c']), ['A'; 'b'; 'C']);
%! e = sampler (2, '');
%! assert (ischar (e));
%! assert (size (e), [0 0]);
%!error <Expecting string for argument c$> sampler (2, 65)
%!error <Error in dimension of argument c$> sampler (2, repmat ('a', [1 1 1 1 2]))

%!test
%! assert (sampler (9, 'abc', 'abd') < 0);
%! assert (sampler (9, 'abc', 'abc'), 0);
%! assert (sampler (9, 'b', 'a') > 0);
%!error <Expecting string for argument _arg2$> sampler (9, 'abc', 5)
%!error <Expecting string for argument _arg1$> sampler (9, 5, 'abc')
%!error <Expecting string for argument _arg1$> sampler (9, 5, 6)
%!error <Expecting string for argument str$> sampler (7, 5)
%!error <Wrong number of arguments to function print_str$> x = sampler (7, 'hi')

## ---- the printers: lines on standard output, results of the argument's shape

%!test
%! cases = {
%!   "r = sampler (6, [1.5 2]); assert (r, [1.5 2]);", "1.5\n2\n";
%!   "r = sampler (6, 0.1); assert (r, double (single (0.1)));", "0.1\n";
%!   "sampler (6, [1e6; 1/3]);", "1e+06\n0.333333\n";
%!   "r = sampler (8, [1; 2; 3]); assert (r, [1; 2; 3]);", "0 1\n1 2\n2 3\n";
%!   "r = sampler (8, [1 2 3]); assert (r, [1 2 3]);", "0 1\n0 2\n0 3\n";
%!   "r = sampler (8, [1 2; 3 4]); assert (r, [1 2; 3 4]);", "0 1\n1 3\n0 2\n1 4\n";
%!   "r = sampler (5, [1 2; 3 4]); assert (r, [1 2; 3 4]);", ...
%!   "(0,0): 1\n(1,0): 3\n(0,1): 2\n(1,1): 4\n";
%!   "a = reshape (1:8, 2, 2, 2); r = sampler (5, a); assert (class (r), 'double'); assert (r, a);", ...
%!   "(0,0): 1\n(1,0): 2\n(0,1): 3\n(1,1): 4\n(0,0): 5\n(1,0): 6\n(0,1): 7\n(1,1): 8\n";
%!   "r = sampler (4, ['ab'; 'cd']); assert (ischar (r)); assert (r, ['ab'; 'cd']);", ...
%!   "(0,0): a\n(1,0): c\n(0,1): b\n(1,1): d\n";
%!   "sampler (7, 'hi'); sampler (7, '');", "hi\n\n";
%!   "sampler (0); assert (ans, 0); sampler (6, 2.5); assert (ans, 2.5);", "2.5\n";
%! };
%! for k = 1:rows (cases)
%!   assert (child_output (cases{k, 1}), sprintf (cases{k, 2}));
%! endfor

%!error <Expecting numeric matrix for argument num$> sampler (6, single (1))
%!error <Expecting numeric matrix for argument num$> sampler (6, 'a')
%!error <Expecting numeric matrix for argument v$> sampler (8, single ([1; 2]))
%!error <Expecting numeric matrix for argument v$> sampler (8, 'ab')
%!error <Expecting numeric matrix for argument mat$> sampler (5, single (eye (2)))
%!error <Expecting numeric matrix for argument mat$> sampler (5, ['ab'; 'cd'])
%!error <Expecting string for argument mat$> sampler (4, [1 2; 3 4])
%!error <Error in dimension of argument v$> sampler (8, ones (2, 1, 1, 1, 2))
%!error <Error in dimension of argument mat$> sampler (5, ones (2, 2, 1, 1, 2))
%!error <Error in dimension of argument mat$> sampler (4, repmat ('a', [2 2 1 1 2]))
%!error <Error in dimension of argument mat$> sampler (4, ones (2, 2, 1, 1, 2))

## ---- class abc

%!test
%! h = sampler (16);
%! assert (iscomplex (h));
%! assert (size (h), [1 1]);
%! assert (imag (h), 301728);
%! assert (sampler (13, h), 0);
%! alias = h;  # copies of a handle name the same object
%! sampler (14, alias, 2.5);
%! assert (sampler (13, h), 2.5);
%! assert (sampler (15, h, [1 2 3]), [3.5 4.5 5.5]);
%! g = sampler (16);
%! sampler (14, g, 0.1);
%! assert (sampler (13, [h g]), [2.5 double(single(0.1))]);
%! assert (sampler (15, [h g], 1), [3.5 double(single(1.1))]);
%! assert (sampler (15, h, [0 1; 2 3]), [2.5 3.5; 4.5 5.5]);
%! assert (sampler (13, h), 2.5);  # jkl_plus leaves the object as it was
%! fail ("sampler (15, [h g], [1; 2])", "Error in dimension of argument x$");
%! fail ("sampler (15, h, single (1))", "Expecting numeric matrix for argument x$");
%! fail ("sampler (15, h, 'a')", "Expecting numeric matrix for argument x$");
%! fail ("sampler (10, [h g])", "Error in dimension of argument THIS$");
%! sampler (10, h);
%! sampler (10, g);

%!test
%! h = sampler (16);
%! sampler (10, h);
%! stale = "Invalid or deleted abc object for argument THIS$";
%! fail ("sampler (13, h)", stale);
%! fail ("sampler (14, h, 1)", stale);
%! fail ("sampler (15, h, 1)", stale);
%! fail ("sampler (10, h)", stale);
%! sampler (10, complex (0, 301728));  # a null address releases nothing

%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (10, complex (1, 249056))
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (13, complex (1, 249056))
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (14, 1, 2)
%!error <Wrong pointer type, expecting abc \* for argument THIS$> sampler (15, 1, 2)
