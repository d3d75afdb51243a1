// Numbers converted into the element types the operations take, in one of
// two readings that a module declares for all its functions (gateway.h):
//   - as_signed: the double and integer classes up to 32 bits, integers read
//     as signed at their width whatever the signedness of their class (uint8
//     200 is -56), real parts only (the imaginary part of a complex number is
//     not looked at); the reading of dioptre, meridian and sampler;
//   - by_value: every numeric class (double, single, the integers of every
//     width and sign) by its value, rounded to the nearest double where it
//     has more digits; complex numbers are refused.
#ifndef BINDING_NUMERIC_H
#define BINDING_NUMERIC_H

#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Each element, read from storage of Source elements that need not be
// aligned, converted by `convert` (by default as the table above says).
template <class Source, class T, class Convert>
void convert_elements(const void* data, std::size_t n, T* destination, Convert convert) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    Source value;
    std::memcpy(&value, bytes + i * sizeof(Source), sizeof(Source));
    destination[i] = convert(value);
  }
}
template <class Source, class T>
void convert_elements(const void* data, std::size_t n, T* destination) {
  convert_elements<Source>(data, n, destination, [](Source v) { return to<T>::from(v); });
}

enum class number_reading { as_signed, by_value };

// The reading of the module's calls; its gateway sets it (as_signed unless
// the module declares otherwise).
inline number_reading& module_number_reading() {
  static number_reading reading = number_reading::as_signed;
  return reading;
}

// By value: the element as it is when it is of type T, else its value as a
// double (exact but for 64-bit integers beyond 2^53, rounded to nearest),
// converted to T.
template <class Source, class T>
void convert_by_value(const void* data, std::size_t n, T* destination) {
  convert_elements<Source>(data, n, destination, [](Source v) -> T {
    if constexpr (std::is_same_v<Source, T>) return v;
    else return to<T>::from(static_cast<double>(v));
  });
}

// The classes _get_numeric accepts in the module's reading. Tested before any
// storage is sized for the conversion, so that a refused array costs nothing
// in proportion to it.
inline bool numeric_class(const mxArray* array) {
  if (mxIsSparse(array)) return false;  // storage is not one element per position
  if (module_number_reading() == number_reading::by_value)
    return !mxIsComplex(array) && (mxIsDouble(array) || mxIsSingle(array) || mxIsInt8(array) ||
                                   mxIsUint8(array) || mxIsInt16(array) || mxIsUint16(array) ||
                                   mxIsInt32(array) || mxIsUint32(array) || mxIsInt64(array) ||
                                   mxIsUint64(array));
  return mxIsDouble(array) || mxIsInt32(array) || mxIsUint32(array) || mxIsInt16(array) ||
         mxIsUint16(array) || mxIsInt8(array) || mxIsUint8(array);
}

// Every element by its value.
template <class T>
void get_by_value(const mxArray* array, std::size_t n, T* destination) {
  const void* data = mxGetData(array);
  switch (mxGetClassID(array)) {
    case mxDOUBLE_CLASS: return convert_by_value<double>(data, n, destination);
    case mxSINGLE_CLASS: return convert_by_value<float>(data, n, destination);
    case mxINT8_CLASS: return convert_by_value<std::int8_t>(data, n, destination);
    case mxUINT8_CLASS: return convert_by_value<std::uint8_t>(data, n, destination);
    case mxINT16_CLASS: return convert_by_value<std::int16_t>(data, n, destination);
    case mxUINT16_CLASS: return convert_by_value<std::uint16_t>(data, n, destination);
    case mxINT32_CLASS: return convert_by_value<std::int32_t>(data, n, destination);
    case mxUINT32_CLASS: return convert_by_value<std::uint32_t>(data, n, destination);
    case mxINT64_CLASS: return convert_by_value<std::int64_t>(data, n, destination);
    case mxUINT64_CLASS: return convert_by_value<std::uint64_t>(data, n, destination);
    default: return;  // refused by numeric_class
  }
}

// Converts every element into `destination` (room for _arraylen elements).
// Returns 0 for a class it does not accept, leaving the destination untouched.
template <class T>
int _get_numeric(const mxArray* array, T* destination) {
  const std::size_t n = _arraylen(array);
  if (!numeric_class(array)) return 0;
  if (module_number_reading() == number_reading::by_value) {
    get_by_value(array, n, destination);
  } else if (mxIsDouble(array)) {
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
