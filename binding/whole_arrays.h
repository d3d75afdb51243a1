// Whole arrays as one argument or as the outputs of a non-vectorised call,
// for operations on a data set that hand back results whose sizes only they
// know (a calibration: every corner of every view in, one pose per view out).
#ifndef BINDING_WHOLE_ARRAYS_H
#define BINDING_WHOLE_ARRAYS_H

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "arguments.h"
#include "errors.h"
#include "host.h"

namespace binding {

// A real double matrix of any size, read where the host keeps it.
struct matrix_arg {
  const char* name;
};
constexpr matrix_arg matrix(const char* name) { return {name}; }

template <>
class single_loader<matrix_arg> {
 public:
  single_loader(const matrix_arg& decl, const mxArray* array) {
    if (mxGetNumberOfDimensions(array) > 2) shape_error(decl.name);
    if (!mxIsDouble(array) || mxIsSparse(array) || mxIsComplex(array))
      fail(std::string("Expecting real double matrix for argument ") + decl.name);
    value_ = {mxGetPr(array), static_cast<std::size_t>(mxGetM(array)),
              static_cast<std::size_t>(mxGetN(array))};
  }
  block<double> value() const { return value_; }

 private:
  block<double> value_{nullptr, 0, 0};
};

// One output: its dimensions and its values in column-major order.
struct whole_array {
  std::vector<std::size_t> dims;
  std::vector<double> values;
};

// The outputs of an operation that returns N whole arrays; all N must be
// requested.
template <std::size_t N>
using whole_arrays = std::array<whole_array, N>;

template <class T>
struct is_whole_arrays : std::false_type {
  static constexpr int count = 1;
};
template <std::size_t N>
struct is_whole_arrays<whole_arrays<N>> : std::true_type {
  static constexpr int count = static_cast<int>(N);
};

// Makes the host array of one output; a size that does not match its values
// is a fault of the operation, refused rather than read past.
inline mxArray* make_whole_array(const whole_array& a) {
  std::vector<mwSize> dims(a.dims.begin(), a.dims.end());
  while (dims.size() < 2) dims.push_back(1);
  std::size_t count = 1;
  for (mwSize d : dims) count *= static_cast<std::size_t>(d);
  if (count != a.values.size()) fail("Output of the wrong size");
  mxArray* array = mxCreateNumericArray(static_cast<mwSize>(dims.size()), dims.data(),
                                        mxDOUBLE_CLASS, mxREAL);
  if (array && count > 0) {
    double* out = mxGetPr(array);
    for (std::size_t i = 0; i < count; ++i) out[i] = a.values[i];
  }
  return array;
}

}  // namespace binding

#endif
