// Argument shapes and vectorisation: the effective dimension count, element
// counts, and the vector shape shared by all arguments and outputs of a call.
#ifndef BINDING_SHAPES_H
#define BINDING_SHAPES_H

#include <cstddef>

#include "host.h"

namespace binding {

// Per call: how many vector dimensions were recorded, and their sizes.
struct VectorShape {
  int count = 0;
  std::size_t list[4] = {1, 1, 1, 1};

  std::size_t elements() const { return list[0] * list[1] * list[2] * list[3]; }
};

// The fixed dimensions of one element of an argument or an output: none for
// a value, one for a vector, two for a matrix or block, with their sizes.
struct fixed_shape {
  int count;
  std::size_t sizes[2];

  std::size_t elements() const { return count > 0 ? sizes[0] * (count > 1 ? sizes[1] : 1) : 1; }
};

template <class T>
T max(T a, T b) {
  return !(a < b) ? a : b;
}

// Size of dimension k, 1 beyond the array's dimension count.
inline std::size_t size_at(const mxArray* array, std::size_t k) {
  const std::size_t count = static_cast<std::size_t>(mxGetNumberOfDimensions(array));
  return k < count ? static_cast<std::size_t>(mxGetDimensions(array)[k]) : 1;
}

// 0 for 1 x 1, 1 for a column M x 1 (M != 1), 2 for other matrices, else the
// dimension count.
inline int _n_dims(const mxArray* array) {
  const auto count = mxGetNumberOfDimensions(array);
  if (count != 2) return static_cast<int>(count);
  if (mxGetN(array) != 1) return 2;
  if (mxGetM(array) != 1) return 1;
  return 0;
}

inline std::size_t _arraylen(const mxArray* array) {
  std::size_t n = 1;
  const auto count = static_cast<std::size_t>(mxGetNumberOfDimensions(array));
  for (std::size_t k = 0; k < count; ++k) n *= static_cast<std::size_t>(mxGetDimensions(array)[k]);
  return n;
}

// Records the vector shape from the first vectorised argument, or compares a
// later one with it. An argument with nothing beyond its f fixed dimensions is
// broadcast: its stride becomes 0.
inline int _check_input_vectorize(const mxArray* array, int& count, std::size_t list[4], int f,
                                  std::size_t& stride) {
  const int e = _n_dims(array);
  if (e <= f) {
    stride = 0;
    return 1;
  }
  if (count == 0) {
    count = e - f;
    for (int k = 0; k <= 3 - f; ++k) list[k] = size_at(array, f + k);
    return 1;
  }
  for (int k = 0; k <= 3 - f; ++k)
    if (size_at(array, f + k) != list[k]) return 0;
  return 1;
}

// As above, but records only while the flag is set and clears the flag.
inline int _check_modify_vectorize(const mxArray* array, int& count, std::size_t list[4], int f,
                                   int& flag) {
  const int e = _n_dims(array);
  if (e > f) {
    if (count == 0 && flag != 0) {
      count = e - f;
      for (int k = 0; k <= 3 - f; ++k) list[k] = size_at(array, f + k);
    } else {
      for (int k = 0; k <= 3 - f; ++k)
        if (size_at(array, f + k) != list[k]) return 0;
    }
  }
  flag = 0;
  return 1;
}

}  // namespace binding

#endif
