function [nulled, live] = released (ptr)
% [nulled, live] = released (PTR)
%
% The module handles PTR of a CataCamera or OmniLines being deleted: NULLED
% is PTR with every address null and the type codes kept, for the object to
% keep before it frees anything; LIVE the handles still to free, a row, each
% once.  Octave runs delete again when the variable is cleared after an
% explicit delete, and also on an object whose constructor failed (its
% handles are still empty): then nothing is live.  A null handle is refused
% by the module's methods ("Invalid or deleted CLASS object for argument
% THIS") and frees nothing.

  nulled = complex (zeros (size (ptr)), imag (ptr));
  ptr = ptr(:);
  live = ptr(real (ptr) ~= 0).';
end
