// A test host for the modules: loads a module file with dlopen, calls its
// mexFunction like MATLAB does, and hands back the outputs, the raised
// message and what went to standard output, standard error and the command
// window.
#ifndef TESTS_MODULE_HOST_H
#define TESTS_MODULE_HOST_H

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_host.h"

namespace host {

// An owned array.
struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// ---- making arguments ----
Array scalar(double value);
Array complex_scalar(double real, double imag);
// Doubles of the given sizes, values column-major (missing values are 0).
Array doubles(std::vector<size_t> dims, std::vector<double> values = {});
Array numeric(mxClassID id, std::vector<size_t> dims, std::vector<double> values = {});
Array text(const std::string& s);                      // 1 x n
Array chars(std::vector<size_t> dims, const std::string& column_major);
Array cell(size_t m, size_t n);
Array sparse(Array a);                                 // marks it sparse
Array copy(const mxArray* a);                          // a deep copy (class, shape, values)

// ---- reading results ----
std::vector<size_t> dims(const mxArray* a);
std::vector<double> reals(const mxArray* a);
std::vector<double> imags(const mxArray* a);
std::string string_of(const mxArray* a);               // units as bytes, column-major

struct Result {
  std::vector<Array> outputs;                          // the slots the call filled
  std::optional<std::string> error;                    // the message raised, if any
  std::string out, err, window;                        // stdout, stderr, command window
  long arrays_left = 0;                                // arrays created and not in outputs
  const mxArray* operator[](size_t k) const { return outputs.at(k).get(); }
};

class Module {
 public:
  explicit Module(const std::string& name);            // e.g. "dioptre"; found in MODULE_DIR
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // module(ID, args...) with nlhs outputs requested.
  Result call(int nlhs, std::initializer_list<const mxArray*> args) const;
  Result call(int nlhs, const std::vector<const mxArray*>& args) const;
  // module(ID, args...) with the ID as a double.
  Result call(int nlhs, double id, std::initializer_list<const mxArray*> args) const;

  const char* version() const;

 private:
  void* library_;
  void (*function_)(int, mxArray**, int, const mxArray**);
  const char* (*version_)();
};

std::string module_path(const std::string& name);

}  // namespace host

#endif
