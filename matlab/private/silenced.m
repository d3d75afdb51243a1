function restore = silenced (quiet)
% restore = silenced (QUIET)
%
% For a quiet camera (QUIET true): the process's standard output silenced
% until RESTORE is cleared, which happens when the caller returns or fails,
% so that an error cannot leave it silenced (module camera_console).  The
% modules print their lines there, past the host's own output.  For any
% other camera nothing is silenced and RESTORE is empty.

  restore = [];
  if (quiet)
    ids = UnifiedSphereCamera.FunctionIDs.camera_console;
    camera_console (ids.silence);
    restore = onCleanup (@() camera_console (ids.restore));
  end
end
