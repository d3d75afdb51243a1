function varargout = camera_console (varargin)
% camera_console  Silences the process's standard output around a quiet camera.
%
%   camera_console (ID) calls the module function ID:
%
%   ID  function  what it does
%    0  silence   flushes standard output, then sends the process's file
%                 descriptor 1 to /dev/null
%    1  restore   flushes, then gives descriptor 1 back as it was before the
%                 matching silence
%
%   The modules dioptre and meridian print their parameter line, "No
%   distortion!!!" and "Destroying class ...!" on the process's standard
%   output, past the host's own output, so that evalc does not catch them.
%   A camera made with 'Quiet', true (help CataCamera) calls silence and
%   restore around the module's construction and delete; an onCleanup
%   restores even when the module fails in between.  Calls nest: each
%   restore undoes the latest silence still in force; restore without one is
%   the error "Standard output is not silenced".  The module keeps the saved
%   descriptor itself and stays loaded while it holds one.  Only descriptor
%   1 is silenced: what a module writes to standard error still shows.
%
%   See also CataCamera, OmniLines.

%!test
%! ## silence and restore nest; a restore too many is refused.
%! camera_console (0);
%! camera_console (0);
%! camera_console (1);
%! camera_console (1);
%! fail ("camera_console (1)", "Standard output is not silenced");

  error ('camera_console: the compiled module is not on the path: build it with "make octave" and add build/octave, or "pkg load catadioptric"');
end
