function module_error (err, identifier)
% module_error (ERR, IDENTIFIER)
%
% Raises the error ERR again: one of the classes' own as it is, one of a
% module (which has no identifier) with IDENTIFIER and the module's text,
% so that every error leaving a class carries an identifier catadioptric:...

  if (isempty (err.identifier))
    error (identifier, '%s', err.message);
  end
  rethrow (err);
end
