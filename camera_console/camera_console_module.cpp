// Module camera_console: silences the process's standard output (file
// descriptor 1) around the calls of a quiet camera, whose modules write
// their lines there, past the host's own output. Function IDs:
//   0  silence ()   flushes stdout, then sends descriptor 1 to /dev/null
//   1  restore ()   flushes, then gives descriptor 1 back as it was before
//                   the matching silence
// Calls nest: each restore undoes the latest silence still in force; a
// restore without one is an error. The descriptors kept are the module's
// own: nothing the caller passes names one. While it holds one, the module
// stays loaded (clear mex cannot drop what restores standard output).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "camera_console_ids.h"
#include "gateway.h"

namespace camera_console_module {
using namespace binding;
namespace id = camera_console_ids;

// The descriptors that stood at 1 before each silence still in force.
std::vector<int>& saved() {
  static std::vector<int> descriptors;
  return descriptors;
}

// What the modules have buffered goes where it was meant to go first.
void flush_output() {
  std::cout.flush();
  std::fflush(stdout);
}

void silence() {
  flush_output();
  saved().reserve(saved().size() + 1);  // nothing can fail once 1 is moved
  const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) fail("Cannot open /dev/null to silence standard output");
  const int previous = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (previous < 0) {
    close(null_device);
    fail("Cannot keep standard output to restore it");
  }
  if (dup2(null_device, 1) < 0) {
    close(null_device);
    close(previous);
    fail("Cannot silence standard output");
  }
  close(null_device);
  if (saved().empty()) mexLock();  // the module stays loaded while it holds a descriptor
  saved().push_back(previous);
}

void restore() {
  if (saved().empty()) fail("Standard output is not silenced");
  flush_output();
  const int previous = saved().back();
  if (dup2(previous, 1) < 0) fail("Cannot restore standard output");
  close(previous);
  saved().pop_back();
  if (saved().empty()) mexUnlock();
}

constexpr auto _wrap_silence = once("silence", args(), &silence);
constexpr auto _wrap_restore = once("restore", args(), &restore);

constexpr Row wrappers[] = {
    {id::silence, entry<_wrap_silence>},
    {id::restore, entry<_wrap_restore>},
};
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace camera_console_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("camera_console", camera_console_module::wrappers, nlhs, plhs, nrhs, prhs);
}
