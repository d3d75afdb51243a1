function varargout = sampler (varargin)
% sampler  The demonstration module: every argument kind of the binding layer.
%
%   [OUT1, OUT2, ...] = sampler (ID, ARG1, ARG2, ...) calls the module
%   function ID: a module variable (a float, 0 at load), functions on
%   strings, numbers, vectors and matrices, and a small class abc with a
%   static member ghi and a member jkl.  abc objects live inside the module;
%   script code holds them as handles, complex doubles with the type code
%   301728 in the imaginary part, and deletes them with ID 10, one handle
%   per call.  Vectorised arguments are arrays of one common size or single
%   values; "m x n blocks" arguments are arrays of such blocks.
%
%   ID  function              arguments after the ID          outputs
%    0  get_some_global_var   none                            the module variable (widened)
%    1  set_some_global_var   newval (single number)          none
%    2  flip_case             c (characters, vectorised)      c with its case flipped
%    3  get_str               idx (single number)             'Hello world', 'Guten Tag, Welt'
%                                                             or 'Illegal index'
%    4  print_cmat            mat (characters, m x n blocks)  copy of mat; prints each character
%    5  print_mat             mat (numbers, m x n blocks)     mat as floats; prints each element
%    6  print_num             num (numbers, vectorised)       num as floats; prints each value
%    7  print_str             str (text)                      none; prints str
%    8  print_vec             v (numbers, m x 1 blocks)       v as floats; prints each element
%    9  real_strcmp           _arg1, _arg2 (texts)            the C strcmp value
%   10  abc_delete            h (one handle)                  none
%   11  abc_get_ghi           none                            the static member ghi
%   12  abc_set_ghi           newval (single number)          none
%   13  abc_get_jkl           h (vectorised)                  each object's jkl
%   14  abc_set_jkl           h (one handle), newval          none
%                             (single number)
%   15  abc_jkl_plus          h, x (vectorised)               jkl + x per object
%   16  abc_new               none                            h
%
%   The printers write to the process's standard output.
%
%   Example:
%     sampler (2, 'Hello')          % 'hELLO'
%     h = sampler (16);  sampler (14, h, 2.5);  sampler (15, h, [1 2])   % [3.5 4.5]
%     sampler (10, h);
%
%   This file holds the module's help; the module itself is the compiled
%   sampler.mex beside it, which Octave and MATLAB call in its place.
%
%   See also dioptre, meridian.

  error ('sampler: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end

% The compiled module runs, not this file.
%!assert (regexp (which ("sampler"), "sampler\\.mex$") > 0)

%!assert (sampler (2, "Hello, World 1"), "hELLO, wORLD 1")
%!assert (sampler (3, 1), "Guten Tag, Welt")
%!assert (sign (sampler (9, "abc", "abd")), -1)

% An abc object keeps its own jkl (the objects are deleted at the end of the
% test, passed or failed).
%!test
%! h = [sampler(16), sampler(16)];
%! deleted = onCleanup (@() arrayfun (@(x) sampler (10, x), h));
%! sampler (14, h(1), 2.5);
%! sampler (14, h(2), -1);
%! assert (sampler (15, h, [1 2]), [3.5 1]);

% The module variable is a float (and gets its value back at the end).
%!test
%! old = sampler (0);
%! restored = onCleanup (@() sampler (1, old));
%! sampler (1, 0.1);
%! assert (sampler (0), double (single (0.1)));

% Bad arguments are refused with the module's messages; a deleted object
% is refused too.
%!error <sampler: Expecting string for argument _arg1> sampler (9, 1, "a")
%!error <sampler: Expecting numeric scalar for argument idx> sampler (3, "a")
%!test
%! h = sampler (16);
%! sampler (10, h);
%! fail ("sampler (13, h)", "sampler: Invalid or deleted abc object for argument THIS");

% The table above names the module's functions by their IDs: each ID called
% with too many arguments names its function.
%!test
%! rows = regexp (get_help_text ("sampler"), '^ +(\d+)  +(\w+)', "tokens", "lineanchors");
%! assert (numel (rows), 17);
%! for k = 1:numel (rows)
%!   [id, name] = deal (str2double (rows{k}{1}), rows{k}{2});
%!   assert (id, k - 1);
%!   try
%!     sampler (id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
%!     error ("no error for ID %d", id);
%!   catch err
%!     assert (err.message, ["sampler: Wrong number of arguments to function " name]);
%!   end_try_catch
%! endfor
