function varargout = module_call (identifier, module, varargin)
% [OUT1, ...] = module_call (IDENTIFIER, MODULE, ID, ARG1, ...)
%
% MODULE (ID, ARG1, ...), the function of a compiled module, with as many
% outputs as asked for; an error it raises leaves with IDENTIFIER and the
% module's text (private/module_error).

  try
    if (nargout == 0)
      module (varargin{:});
    else
      [varargout{1:nargout}] = module (varargin{:});
    end
  catch err
    module_error (err, identifier);
  end
end
