// Object handles: one element of a complex double array, the object's address
// in the bit pattern of the real part, the class's type code in the imaginary
// part. Each module also keeps the set of its live objects, so that a stale,
// forged or null handle is refused without ever being dereferenced.
#ifndef BINDING_HANDLES_H
#define BINDING_HANDLES_H

#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "host.h"
#include "numeric.h"
#include "shapes.h"

namespace binding {

// Specialised by each module for its classes: `name` and `type_code`.
template <class T>
struct class_info;

inline void* __cvt_type(void* /*address*/, unsigned /*found*/, unsigned /*wanted*/) {
  return nullptr;  // only the exact type code is accepted
}

// Writes one handle per element of `array` (a complex double array).
inline void _put_pointer(mxArray* array, void* const* addresses, double type_code) {
  const std::size_t n = _arraylen(array);
  double* real = mxGetPr(array);
  double* imag = mxGetPi(array);
  for (std::size_t i = 0; i < n; ++i) {
    imag[i] = type_code;
    // The whole address on a 64-bit host; on i386 the low 32 bits, zero above.
    const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(addresses[i]);
    std::memcpy(&real[i], &bits, sizeof bits);
  }
}

// Reads the addresses of an array of handles; 0 when any element does not
// carry the wanted type code, or the array is no full complex double array.
inline int _get_pointer(void** out, const mxArray* array, unsigned type_code) {
  if (!mxIsDouble(array) || mxIsSparse(array) || !mxIsComplex(array)) return 0;
  const std::size_t n = _arraylen(array);
  const double* real = mxGetPr(array);
  const double* imag = mxGetPi(array);
  for (std::size_t i = 0; i < n; ++i) {
    const auto found = static_cast<unsigned>(
        static_cast<std::uint64_t>(truncate_to_int64(imag[i], INT64_MIN)) & 0xFFFFFFFFu);
    std::uint64_t bits;
    std::memcpy(&bits, &real[i], sizeof bits);
    void* address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits));
    if (found != type_code) {
      address = __cvt_type(address, found, type_code);
      if (!address) return 0;
    }
    out[i] = address;
  }
  return 1;
}

// The objects of class T that this module made and has not destroyed. When
// the host unloads the module the set goes, and the objects stay as they are.
template <class T>
std::unordered_set<const void*>& live_objects() {
  static std::unordered_set<const void*> objects;
  return objects;
}

template <class T>
bool is_live(const void* address) {
  const auto& objects = live_objects<T>();
  return objects.find(address) != objects.end();
}

}  // namespace binding

#endif
