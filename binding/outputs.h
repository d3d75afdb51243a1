// Output kinds of a vectorised wrapper declaration. Each kind knows the slot
// that makes its array and fills it, and the fixed dimensions of one element:
// the array's sizes are those followed by the call's vector shape. A slot
// hands the operation the place of element i and widens scratch values into
// the array after the element loop.
#ifndef BINDING_OUTPUTS_H
#define BINDING_OUTPUTS_H

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <vector>

#include "arguments.h"
#include "handles.h"
#include "host.h"
#include "host_arrays.h"
#include "memory.h"
#include "objects.h"
#include "shapes.h"

namespace binding {

// ---- output arrays -----------------------------------------------------

// The output slots of one call. Arrays made here stand in plhs as soon as
// they exist; if the call fails they are destroyed and their slots cleared.
// The memory of the call's outputs is claimed here before they are made.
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
  void claim(std::size_t bytes) { budget_.claim(bytes); }

 private:
  mxArray** plhs_;
  int made_ = 0;
  bool kept_ = false;
  output_budget budget_;
};

enum class array_class { numbers, handles, characters };

// The sizes of an output: its fixed sizes followed by the vector dimension
// list, four entries in all, of which the first `ndims` count.
struct output_sizes {
  mwSize sizes[4];
  mwSize ndims;

  output_sizes(const VectorShape& shape, const fixed_shape& fixed) {
    for (int k = 0; k < 4; ++k)
      sizes[k] = static_cast<mwSize>(k < fixed.count ? fixed.sizes[k] : shape.list[k - fixed.count]);
    const int count = max(fixed.count + shape.count, 2);
    ndims = static_cast<mwSize>(count < 4 ? count : 4);
  }
  // The bytes of `per_element` bytes an element, or exhausted memory when
  // they cannot be counted.
  std::size_t bytes(std::size_t per_element) const {
    std::size_t n = per_element;
    for (mwSize k = 0; k < ndims; ++k) {
      const auto d = static_cast<std::size_t>(sizes[k]);
      if (d != 0 && n > std::numeric_limits<std::ptrdiff_t>::max() / d) throw std::bad_alloc();
      n *= d;
    }
    return n;
  }
};

// An array whose every element the call writes is made without a fill of
// zeros first, where the host can (mxCreateUninitNumericArray); large
// numbers are made by the host itself where it would copy them otherwise.
inline mxArray* make_output(const VectorShape& shape, const fixed_shape& fixed, array_class kind,
                            bool written) {
  const output_sizes out(shape, fixed);
  if (kind == array_class::characters) return mxCreateCharArray(out.ndims, out.sizes);
  if (kind == array_class::numbers) return numeric_array(out.ndims, out.sizes, mxDOUBLE_CLASS, written);
  if (written) return mxCreateUninitNumericArray(out.ndims, out.sizes, mxDOUBLE_CLASS, mxCOMPLEX);
  return mxCreateNumericArray(out.ndims, out.sizes, mxDOUBLE_CLASS, mxCOMPLEX);
}

// Claims the memory of the outputs of slot types Slots, each of
// Slots::bytes_per_element an element, before any is made.
template <class... Slots, class... Fixed>
void claim_outputs(output_slots& slots, const VectorShape& shape, const Fixed&... fixed) {
  (slots.claim(output_sizes(shape, fixed).bytes(Slots::bytes_per_element)), ...);
}

// Doubles are written in place, so their array is written completely when
// the element loop runs over every element (`complete`); floats and
// characters go through scratch storage and are widened after the loop into
// every element.
template <class T>
class value_slot {
 public:
  // The double of the array, and the scratch value a float or a character
  // goes through.
  static constexpr std::size_t bytes_per_element =
      std::is_same_v<T, char> ? sizeof(mxChar) + 1
                              : sizeof(double) + (std::is_same_v<T, double> ? 0 : sizeof(T));

  value_slot(output_slots& slots, const VectorShape& shape, const fixed_shape& fixed, bool complete)
      : block_(fixed.elements()) {
    constexpr auto kind = std::is_same_v<T, char> ? array_class::characters : array_class::numbers;
    array_ = slots.put(make_output(shape, fixed, kind, complete || !std::is_same_v<T, double>));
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
// then they are registered and every handle written.
template <class T>
class objects_slot {
 public:
  // The handle's two doubles, the object's owner and its word while they
  // are registered (the objects themselves are the operation's).
  static constexpr std::size_t bytes_per_element =
      2 * sizeof(double) + sizeof(std::unique_ptr<T>) + sizeof(handle_word);

  objects_slot(output_slots& slots, const VectorShape& shape, const fixed_shape& fixed, bool)
      : array_(slots.put(make_output(shape, fixed, array_class::handles, true))),
        made_(_arraylen(array_)) {}
  std::unique_ptr<T>* element(std::size_t i) { return &made_[i]; }
  void finish() {
    std::vector<handle_word> words(made_.size());
    adopt_all(made_, words.data());
    _put_pointer(array_, words.data(), class_info<T>::type_code);
  }

 private:
  mxArray* array_;
  std::vector<std::unique_ptr<T>> made_;
};

// ---- output kinds ------------------------------------------------------
//
// Each kind gives its `slot`, `fixed_count` (known before any argument is
// loaded: the vector dimensions must fit beside it in four entries) and
// `fixed` (the sizes, once the arguments are loaded).

// One element of the output per element of the call.
struct no_fixed_dimensions {
  template <class Kinds>
  constexpr int fixed_count(const Kinds&) const { return 0; }
  template <class Loaded>
  fixed_shape fixed(const Loaded&) const { return {0, {1, 1}}; }
};

// One value of type T (double, float or char) per element.
template <class T>
struct values_out : no_fixed_dimensions {
  using slot = value_slot<T>;
};
template <class T = double>
constexpr values_out<T> values() { return {}; }

// A constant rows x cols block of type T per element, such as the 1 x 11
// doubles of getV.
template <class T>
struct blocks_out {
  std::size_t rows, cols;

  using slot = value_slot<T>;
  template <class Kinds>
  constexpr int fixed_count(const Kinds&) const { return 2; }
  template <class Loaded>
  fixed_shape fixed(const Loaded&) const { return {2, {rows, cols}}; }
};
template <class T = double>
constexpr blocks_out<T> blocks(std::size_t rows, std::size_t cols) { return {rows, cols}; }

// Values of type T with the fixed dimensions of input argument J, broadcast
// or not.
template <class T, std::size_t J>
struct like_out {
  using slot = value_slot<T>;
  template <class Kinds>
  constexpr int fixed_count(const Kinds&) const {
    return fixed_dims<std::tuple_element_t<J, Kinds>>::value;
  }
  template <class Loaded>
  fixed_shape fixed(const Loaded& loaded) const { return std::get<J>(loaded)->element_shape(); }
};
template <class T, std::size_t J>
constexpr like_out<T, J> like() { return {}; }

// New objects of class T, one per element, handed out as handles.
template <class T>
struct objects_out : no_fixed_dimensions {
  using slot = objects_slot<T>;
};
template <class T>
constexpr objects_out<T> objects() { return {}; }

}  // namespace binding

#endif
