// A failed test of a call: carries the fixed message the caller sees. Raised
// as a C++ exception below the gateway, which turns it into the host's error
// after every local of the call has been released.
#ifndef BINDING_ERRORS_H
#define BINDING_ERRORS_H

#include <stdexcept>
#include <string>

namespace binding {

class call_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) { throw call_error(message); }

}  // namespace binding

#endif
