// Numbers of MATLAB's double and integer classes converted into the element
// types the operations take. Integers are read as signed at their width,
// whatever the signedness of their class; only real parts are read.
#ifndef BINDING_NUMERIC_H
#define BINDING_NUMERIC_H

#include <cstdint>
#include <cstring>

#include "host.h"
#include "shapes.h"

namespace binding {

// Truncation toward zero without undefined behaviour: NaN and values outside
// the 64-bit range give `otherwise`.
inline std::int64_t truncate_to_int64(double value, std::int64_t otherwise) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return otherwise;
  return static_cast<std::int64_t>(value);
}

template <class T>
struct to;

template <>
struct to<double> {
  static double from(double v) { return v; }
  static double from(std::int32_t v) { return v; }
  static double from(std::int16_t v) { return v; }
  static double from(std::int8_t v) { return v; }
};

template <>
struct to<float> {
  static float from(double v) { return static_cast<float>(v); }
  static float from(std::int32_t v) { return static_cast<float>(v); }
  static float from(std::int16_t v) { return v; }
  static float from(std::int8_t v) { return v; }
};

template <>
struct to<unsigned> {
  static unsigned from(double v) {
    return static_cast<unsigned>(static_cast<std::uint64_t>(truncate_to_int64(v, 0)) & 0xFFFFFFFFu);
  }
  static unsigned from(std::int32_t v) { return static_cast<unsigned>(v); }
  static unsigned from(std::int16_t v) { return static_cast<unsigned>(std::int32_t{v}); }
  static unsigned from(std::int8_t v) { return static_cast<unsigned>(std::int32_t{v}); }
};

template <class Source, class T>
void convert_elements(const void* data, std::size_t n, T* destination) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    Source value;
    std::memcpy(&value, bytes + i * sizeof(Source), sizeof(Source));
    destination[i] = to<T>::from(value);
  }
}

// The classes _get_numeric accepts. Tested before any storage is sized for
// the conversion, so that a refused array costs nothing in proportion to it.
inline bool numeric_class(const mxArray* array) {
  return !mxIsSparse(array) &&  // storage is not one element per position
         (mxIsDouble(array) || mxIsInt32(array) || mxIsUint32(array) || mxIsInt16(array) ||
          mxIsUint16(array) || mxIsInt8(array) || mxIsUint8(array));
}

// Converts every element into `destination` (room for _arraylen elements).
// Returns 0 for a class it does not accept, leaving the destination untouched.
template <class T>
int _get_numeric(const mxArray* array, T* destination) {
  const std::size_t n = _arraylen(array);
  if (!numeric_class(array)) return 0;
  if (mxIsDouble(array)) {
    convert_elements<double>(mxGetPr(array), n, destination);
  } else if (mxIsInt32(array) || mxIsUint32(array)) {
    convert_elements<std::int32_t>(mxGetData(array), n, destination);
  } else if (mxIsInt16(array) || mxIsUint16(array)) {
    convert_elements<std::int16_t>(mxGetData(array), n, destination);
  } else if (mxIsInt8(array) || mxIsUint8(array)) {
    convert_elements<std::int8_t>(mxGetData(array), n, destination);
  }
  return 1;
}

}  // namespace binding

#endif
