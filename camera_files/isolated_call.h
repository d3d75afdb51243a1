// A call run in a child process, for library code that may crash or never
// return on hostile input: the child hands its result back through a pipe
// and ends; a child that dies, or is still running after the time limit, is
// a FileError, and the calling process goes on unharmed.
#ifndef CAMERA_FILES_ISOLATED_CALL_H
#define CAMERA_FILES_ISOLATED_CALL_H

#include <functional>
#include <string>

#include "camera_numbers.h"

namespace camera_files {

// The numbers `read` returns in a child process, or its FileError again in
// this one. `what` names the call in the messages of a child that failed.
CameraNumbers isolated_call(const std::function<CameraNumbers()>& read, const std::string& what,
                            int seconds);

}  // namespace camera_files

#endif
