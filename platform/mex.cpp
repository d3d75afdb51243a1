// libmex: errors and the command window.
#define MEX_PLATFORM_BUILD
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform_host.h"

namespace {
std::string command_window;
long locks = 0;
}

extern "C" {

void mexErrMsgTxt(const char* message) { throw MexError{message}; }

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    command_window += text;
  }
  va_end(args);
  return n;
}

// This host never unloads a module by itself; it counts the locks, which a
// test host reads.
void mexLock(void) { ++locks; }
void mexUnlock(void) {
  if (locks > 0) --locks;
}

}  // extern "C"

long mexPlatformLocks() { return locks; }

std::string mexPlatformTakeCommandWindow() {
  std::string text;
  text.swap(command_window);
  return text;
}
