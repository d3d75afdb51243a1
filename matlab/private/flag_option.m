function flag = flag_option (identifier, method, name, value)
% flag = flag_option (IDENTIFIER, METHOD, NAME, VALUE)
%
% The value of the option NAME of METHOD that is true or false: a logical
% or numeric scalar 0 or 1, else an error IDENTIFIER.

  if (~isscalar (value) || ~(islogical (value) || isnumeric (value)) ...
      || ~(value == 0 || value == 1))
    error (identifier, 'Option %s of %s must be true or false', name, method);
  end
  flag = logical (value);
end
