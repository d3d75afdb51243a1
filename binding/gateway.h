// The gateway: validates the function ID and hands the whole call to the
// wrapper at that position of the module's table. Errors of the call arrive
// here as C++ exceptions and leave as the host's error, raised only after the
// failed call's locals are gone.
#ifndef BINDING_GATEWAY_H
#define BINDING_GATEWAY_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "errors.h"
#include "host.h"
#include "skeleton.h"

namespace binding {

// Truncation toward zero to 32 bits; NaN, infinities and values outside the
// range give -2147483648.
inline std::int32_t function_id(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

inline void dispatch(const char* module, const Wrapper* table, std::size_t count, int nlhs,
                     mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs == 0 || !mxIsDouble(prhs[0]) || mxGetM(prhs[0]) != 1 || mxGetN(prhs[0]) != 1)
    fail(std::string("Illegal call to mex functions in ") + module);
  const std::int32_t id = function_id(mxGetScalar(prhs[0]));
  if (id < 0 || static_cast<std::size_t>(id) >= count) fail("Illegal function ID parameter");
  table[id](nlhs, plhs, nrhs, prhs);
}

// Runs `body`; on a failure of the call, keeps its message and returns false.
// Besides the binding's own errors and exhausted memory, the module names the
// exception types of its classes whose messages reach the caller.
template <class... Translated>
struct guarded;

template <>
struct guarded<> {
  template <class Body>
  static bool run(std::string& message, Body& body) {
    try {
      body();
      return true;
    } catch (const call_error& e) {
      message = e.what();
    } catch (const std::bad_alloc&) {
      message = "Out of memory";
    } catch (const std::length_error&) {  // scratch storage beyond what can be asked for
      message = "Out of memory";
    }
    return false;
  }
};

template <class First, class... Rest>
struct guarded<First, Rest...> {
  template <class Body>
  static bool run(std::string& message, Body& body) {
    try {
      return guarded<Rest...>::run(message, body);
    } catch (const First& e) {
      message = e.what();
      return false;
    }
  }
};

template <class... Translated, std::size_t N>
void gateway(const char* module, const Wrapper (&table)[N], int nlhs, mxArray* plhs[], int nrhs,
             const mxArray* prhs[]) {
  std::string message;
  auto body = [&] { dispatch(module, table, N, nlhs, plhs, nrhs, prhs); };
  if (guarded<Translated...>::run(message, body)) return;
  mexErrMsgTxt(message.c_str());
}

// Defined by each module: its gateway call with its table.
void module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace binding

#endif
