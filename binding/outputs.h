// Output kinds of a vectorised wrapper declaration, and the slots that create
// one output array each, hand the operation the place of element i, and widen
// scratch values into the array after the element loop.
#ifndef BINDING_OUTPUTS_H
#define BINDING_OUTPUTS_H

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "handles.h"
#include "host.h"
#include "objects.h"
#include "shapes.h"

namespace binding {

// ---- declarations ------------------------------------------------------

// An output of element type T (double, float or char) with constant fixed
// dimensions (none, or a block such as 1 x 11).
template <class T>
struct result {
  int fixed_count;
  std::size_t fixed[2];
};
template <class T = double>
constexpr result<T> values() { return {0, {1, 1}}; }
template <class T = double>
constexpr result<T> blocks(std::size_t rows, std::size_t cols) { return {2, {rows, cols}}; }

// An output of element type T with the fixed dimensions of input argument J.
template <class T, std::size_t J>
struct result_like {};
template <class T, std::size_t J>
constexpr result_like<T, J> like() { return {}; }

// New objects of class T, one per element, handed out as handles.
template <class T>
struct new_objects {};
template <class T>
constexpr new_objects<T> objects() { return {}; }

// ---- output arrays -----------------------------------------------------

// The output slots of one call. Arrays made here stand in plhs as soon as
// they exist; if the call fails they are destroyed and their slots cleared.
class output_slots {
 public:
  explicit output_slots(mxArray** plhs) : plhs_(plhs) {}
  output_slots(const output_slots&) = delete;
  output_slots& operator=(const output_slots&) = delete;
  ~output_slots() {
    if (kept_) return;
    for (int k = 0; k < made_; ++k) {
      mxDestroyArray(plhs_[k]);
      plhs_[k] = nullptr;
    }
  }
  mxArray* put(mxArray* array) {
    if (!array) throw std::bad_alloc();
    plhs_[made_++] = array;
    return array;
  }
  void keep() { kept_ = true; }

 private:
  mxArray** plhs_;
  int made_ = 0;
  bool kept_ = false;
};

// Fixed sizes followed by the vector dimension list, four entries in all.
inline mxArray* make_output(const VectorShape& shape, int fixed_count, const std::size_t* fixed,
                            bool characters, bool complex) {
  mwSize sizes[4];
  for (int k = 0; k < 4; ++k)
    sizes[k] = static_cast<mwSize>(k < fixed_count ? fixed[k] : shape.list[k - fixed_count]);
  const int count = max(fixed_count + shape.count, 2);
  const auto ndims = static_cast<mwSize>(count < 4 ? count : 4);
  if (characters) return mxCreateCharArray(ndims, sizes);
  return mxCreateNumericArray(ndims, sizes, mxDOUBLE_CLASS, complex ? mxCOMPLEX : mxREAL);
}

// Doubles are written in place; floats and characters go through scratch
// storage and are widened after the loop.
template <class T>
class value_slot {
 public:
  value_slot(output_slots& slots, const VectorShape& shape, int fixed_count, const std::size_t* fixed)
      : block_(fixed_count > 0 ? fixed[0] * (fixed_count > 1 ? fixed[1] : 1) : 1) {
    constexpr bool characters = std::is_same_v<T, char>;
    array_ = slots.put(make_output(shape, fixed_count, fixed, characters, false));
    if constexpr (std::is_same_v<T, double>) {
      data_ = mxGetPr(array_);
    } else {
      scratch_.resize(_arraylen(array_));
      data_ = scratch_.data();
    }
  }
  T* element(std::size_t i) { return data_ + i * block_; }
  void finish() {
    if constexpr (std::is_same_v<T, float>) {
      double* out = mxGetPr(array_);
      for (std::size_t i = 0; i < scratch_.size(); ++i) out[i] = scratch_[i];
    } else if constexpr (std::is_same_v<T, char>) {
      // Sign extension into the host's character unit: 0xE9 becomes 0xFFE9
      // where a unit is 16 bits wide.
      auto* out = static_cast<mxChar*>(mxGetData(array_));
      for (std::size_t i = 0; i < scratch_.size(); ++i)
        out[i] = static_cast<mxChar>(static_cast<signed char>(scratch_[i]));
    }
  }

 private:
  mxArray* array_ = nullptr;
  std::size_t block_;
  T* data_ = nullptr;
  std::vector<T> scratch_;
};

// Objects made in the element loop stay owned here until every one exists;
// then they are registered and their handles written.
template <class T>
class objects_slot {
 public:
  objects_slot(output_slots& slots, const VectorShape& shape)
      : array_(slots.put(make_output(shape, 0, nullptr, false, true))), made_(_arraylen(array_)) {}
  std::unique_ptr<T>* element(std::size_t i) { return &made_[i]; }
  void finish() {
    std::vector<void*> addresses(made_.size());
    adopt_all(made_, addresses.data());
    _put_pointer(array_, addresses.data(), class_info<T>::type_code);
  }

 private:
  mxArray* array_;
  std::vector<std::unique_ptr<T>> made_;
};

}  // namespace binding

#endif
