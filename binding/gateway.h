// The gateway: validates the function ID and hands the whole call to the
// wrapper at that position of the module's table. Errors of the call arrive
// here as C++ exceptions and leave as the host's error, raised only after the
// failed call's locals are gone.
#ifndef BINDING_GATEWAY_H
#define BINDING_GATEWAY_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "errors.h"
#include "host.h"
#include "numeric.h"
#include "skeleton.h"

namespace binding {

// One row of a module's table: the function ID a caller passes and the
// wrapper it selects.
struct Row {
  int id;
  Wrapper wrapper;
};

// One row per function ID, row k carrying ID k: checked at compile time in
// each module, so that a row missing, doubled or out of place does not build.
template <std::size_t N>
constexpr bool rows_at_their_ids(const Row (&table)[N], int id_count) {
  if (N != static_cast<std::size_t>(id_count)) return false;
  for (std::size_t k = 0; k < N; ++k)
    if (table[k].id != static_cast<int>(k)) return false;
  return true;
}

// Truncation toward zero to 32 bits; NaN, infinities and values outside the
// range give -2147483648.
inline std::int32_t function_id(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

inline void dispatch(const char* module, const Row* table, std::size_t count, int nlhs,
                     mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  for (int k = 0; k < nrhs; ++k) read_storage_first(prhs[k]);
  if (nrhs == 0 || !mxIsDouble(prhs[0]) || mxGetM(prhs[0]) != 1 || mxGetN(prhs[0]) != 1)
    illegal_call(module);
  const std::int32_t id = function_id(mxGetScalar(prhs[0]));
  if (id < 0 || static_cast<std::size_t>(id) >= count) illegal_function_id();
  table[id].wrapper(nlhs, plhs, nrhs, prhs);
}

// The default for a module whose classes raise no errors of their own: an
// exception type that nothing throws.
struct no_module_error : std::exception {};

// Runs the call, reading numbers as the module declares (numeric.h). A
// failure of the call's tests, exhausted memory and the error type of the
// module's classes (whose message reaches the caller as it is) become the
// host's error: the message is kept while the call's locals are released,
// and raised after.
template <class ModuleError = no_module_error, std::size_t N>
void gateway(const char* module, const Row (&table)[N], int nlhs, mxArray* plhs[], int nrhs,
             const mxArray* prhs[], number_reading numbers = number_reading::as_signed) {
  module_number_reading() = numbers;
  std::string message;
  try {
    dispatch(module, table, N, nlhs, plhs, nrhs, prhs);
    return;
  } catch (const call_error& e) {
    message = e.what();
  } catch (const std::bad_alloc&) {
    message = out_of_memory;
  } catch (const std::length_error&) {  // scratch storage beyond what can be asked for
    message = out_of_memory;
  } catch (const ModuleError& e) {
    message = e.what();
  }
  mexErrMsgTxt(message.c_str());
}

// Defined by each module: its gateway call with its table.
void module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace binding

#endif
