function name = option_name (method, name, id)
% name = option_name (METHOD, NAME, ID)
%
% The name of a name-value option as a character vector: a string scalar is
% turned into one, anything else but a character row is an error of
% identifier ID.  METHOD names the method in the message.

  if (isstring (name) && isscalar (name))
    name = char (name);
  end
  if (~ischar (name) || ~isrow (name))
    error (id, 'Option names of %s are character vectors', method);
  end
end
