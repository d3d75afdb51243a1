// Object handles: one element of a complex double array, the class's type
// code in the imaginary part and a handle word in the bit pattern of the real
// part. Each module keeps, per class, the words of its live objects, so that
// a stale, forged, old or null handle is refused without ever being
// dereferenced.
//
// The word never names two objects in one load of the module:
//   - on a 32-bit host its low 32 bits are the object's address and its high
//     32 bits a tag from a counter of the module, so that an address reused
//     by a later object comes with another tag;
//   - on a 64-bit host the address would leave too few free bits for a tag
//     that cannot wrap, so the whole word is a key from a 62-bit counter and
//     the address stays inside the module.
// Each load starts its counter at a random value: a handle kept across an
// unload and a reload of the module does not name an object of the new load
// (but by a chance of about one in 2^30 per object on a 32-bit host).
// The high 32 bits always have the lowest exponent bit set and the highest
// clear, so the real part is a normal number, never zero, subnormal, NaN or
// infinite, and no handle of a build that wrote the bare address (high bits
// zero) matches a word.
#ifndef BINDING_HANDLES_H
#define BINDING_HANDLES_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <unordered_map>

#include "host.h"
#include "numeric.h"
#include "shapes.h"

namespace binding {

// Specialised by each module for its classes: `name` and `type_code`.
template <class T>
struct class_info;

using handle_word = std::uint64_t;

inline handle_word __cvt_type(handle_word /*word*/, unsigned /*found*/, unsigned /*wanted*/) {
  return 0;  // only the exact type code is accepted
}

// Writes one handle per element of `array` (a complex double array).
inline void _put_pointer(mxArray* array, const handle_word* words, double type_code) {
  const std::size_t n = _arraylen(array);
  double* real = mxGetPr(array);
  double* imag = mxGetPi(array);
  for (std::size_t i = 0; i < n; ++i) {
    imag[i] = type_code;
    std::memcpy(&real[i], &words[i], sizeof words[i]);
  }
}

// The arrays a handle argument may be: a full double array, complex, or
// real and empty (an empty array has no imaginary part to keep, so an empty
// array of handles may arrive as real). Tested before any storage is sized.
inline bool handle_class(const mxArray* array) {
  return mxIsDouble(array) && !mxIsSparse(array) &&
         (mxIsComplex(array) || mxGetNumberOfElements(array) == 0);
}

// Reads the words of an array of handles; 0 when any element does not carry
// the wanted type code, or the array is of no class a handle array can be.
inline int _get_pointer(handle_word* out, const mxArray* array, unsigned type_code) {
  if (!handle_class(array)) return 0;
  const std::size_t n = _arraylen(array);
  if (n == 0) return 1;
  const double* real = mxGetPr(array);
  const double* imag = mxGetPi(array);
  for (std::size_t i = 0; i < n; ++i) {
    const auto found = static_cast<unsigned>(
        static_cast<std::uint64_t>(truncate_to_int64(imag[i], INT64_MIN)) & 0xFFFFFFFFu);
    handle_word word;
    std::memcpy(&word, &real[i], sizeof word);
    if (found != type_code) {
      word = __cvt_type(word, found, type_code);
      if (!word) return 0;
    }
    out[i] = word;
  }
  return 1;
}

// ---- words -----------------------------------------------------------------

// Spreads 30 bits of n over the high half of a word: bits 0-19 and 21-29 and
// the sign bit 31, with bit 20 (the lowest exponent bit) set and bit 30 (the
// highest) clear.
constexpr std::uint32_t high_half(std::uint32_t n) {
  return (n & 0xFFFFFu) | (1u << 20) | (((n >> 20) & 0x1FFu) << 21) | (((n >> 29) & 1u) << 31);
}

// The module's counter, at a random start, and its objects of every class.
// From the system's random source; where it cannot be had, the clock and
// where the module was loaded, which still differ from one load to the next.
inline std::uint64_t random_start() noexcept {
  try {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
  } catch (...) {
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return ticks ^ (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&random_start)) << 20);
  }
}
struct module_objects {
  std::uint64_t counter = random_start();
  std::size_t live = 0;
};
inline module_objects& module_state() {
  static module_objects state;
  return state;
}

inline handle_word next_word(const void* address) {
  const std::uint64_t n = module_state().counter++;
  if constexpr (sizeof(void*) == 4) {
    const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
    return (handle_word{high_half(static_cast<std::uint32_t>(n))} << 32) | low;
  } else {
    return (handle_word{high_half(static_cast<std::uint32_t>(n >> 32))} << 32) |
           static_cast<std::uint32_t>(n);
  }
}

// The live objects of class T that this module made, by word and by address.
template <class T>
class registry {
 public:
  std::size_t size() const { return objects_.size(); }
  bool empty() const { return objects_.empty(); }
  T* find(handle_word word) const {
    const auto it = objects_.find(word);
    return it == objects_.end() ? nullptr : it->second;
  }
  bool contains(handle_word word) const { return find(word) != nullptr; }

  // May throw; then nothing is registered.
  handle_word insert(T* object) {
    const handle_word word = next_word(object);
    objects_.emplace(word, object);
    try {
      words_.emplace(object, word);
    } catch (...) {
      objects_.erase(word);
      throw;
    }
    if (module_state().live++ == 0) mexLock();
    return word;
  }
  void erase(T* object) {
    const auto it = words_.find(object);
    if (it == words_.end()) return;
    objects_.erase(it->second);
    words_.erase(it);
    if (--module_state().live == 0) mexUnlock();
  }

 private:
  std::unordered_map<handle_word, T*> objects_;
  std::unordered_map<const T*, handle_word> words_;
};

// The module stays loaded while it has a live object of any class (it is
// locked from the first object to the last), so a registry is never lost
// with objects in it.
template <class T>
registry<T>& live_objects() {
  static registry<T> objects;
  return objects;
}

template <class T>
bool is_live(handle_word word) {
  return live_objects<T>().contains(word);
}

}  // namespace binding

#endif
