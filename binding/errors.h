// A failed test of a call, and every message the binding layer raises. A
// failure travels as a C++ exception below the gateway, which turns it into
// the host's error after every local of the call has been released.
#ifndef BINDING_ERRORS_H
#define BINDING_ERRORS_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace binding {

class call_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& message) { throw call_error(message); }

// ---- the gateway ---------------------------------------------------------

[[noreturn]] inline void illegal_call(const char* module) {
  fail(std::string("Illegal call to mex functions in ") + module);
}
[[noreturn]] inline void illegal_function_id() { fail("Illegal function ID parameter"); }

// What a call that cannot have the memory it needs reports.
constexpr const char* out_of_memory = "Out of memory";

// ---- the wrappers: arity, then each argument's tests ---------------------

[[noreturn]] inline void arity_error(const char* operation) {
  fail(std::string("Wrong number of arguments to function ") + operation);
}
[[noreturn]] inline void shape_error(const char* argument) {
  fail(std::string("Error in dimension of argument ") + argument);
}
[[noreturn]] inline void string_error(const char* argument) {
  fail(std::string("Expecting string for argument ") + argument);
}
// A number of the non-vectorised form, and of the vectorised form.
[[noreturn]] inline void scalar_error(const char* argument) {
  fail(std::string("Expecting numeric scalar for argument ") + argument);
}
[[noreturn]] inline void matrix_error(const char* argument) {
  fail(std::string("Expecting numeric matrix for argument ") + argument);
}
// Not a handle of the class, and a handle of the class that names no live
// object.
[[noreturn]] inline void pointer_error(const char* class_name, const char* argument) {
  fail(std::string("Wrong pointer type, expecting ") + class_name + " * for argument " + argument);
}
[[noreturn]] inline void stale_error(const char* class_name, const char* argument) {
  fail(std::string("Invalid or deleted ") + class_name + " object for argument " + argument);
}

// ---- whole-array arguments (arrays.h) -------------------------------------

// An array of a class the argument does not take, complex or sparse; one of
// more dimensions than it takes; a matrix of another size or class.
[[noreturn]] inline void array_class_error(const std::string& classes, const char* argument) {
  fail("Expecting a real array of class " + classes + " for argument " + argument);
}
[[noreturn]] inline void array_dims_error(std::size_t most, const char* argument) {
  fail("Expecting an array of at most " + std::to_string(most) + " dimensions for argument " +
       argument);
}
[[noreturn]] inline void matrix_size_error(std::size_t rows, std::size_t cols, const char* argument) {
  fail("Expecting a " + std::to_string(rows) + " x " + std::to_string(cols) +
       " matrix for argument " + argument);
}
// An operation on whole arrays that returned without making every output.
[[noreturn]] inline void unmade_output_error(const char* operation) {
  fail(std::string(operation) + " made too few outputs");
}
[[noreturn]] inline void matrix_class_error(const char* argument) {
  fail(std::string("Expecting real double matrix for argument ") + argument);
}

}  // namespace binding

#endif
