function text = shown (value)
% text = shown (VALUE)
%
% A parameter as the classes' display shows it: a single value in the
% module's format (%g), up to eight values in brackets, more as their
% count and range.

  value = value(:).';
  if (isscalar (value))
    text = sprintf ('%g', value);
  elseif (numel (value) <= 8)
    text = ['[' strjoin(arrayfun (@(x) sprintf ('%g', x), value, 'UniformOutput', false), ' ') ']'];
  else
    text = sprintf ('%d values from %g to %g', numel (value), min (value), max (value));
  end
end
