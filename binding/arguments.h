// Argument kinds of a wrapper declaration, and the loaders that test and
// convert one argument each. A loader raises the argument's fixed message on
// failure; once loaded, it hands the operation one value (non-vectorised form)
// or the element at position i x stride (vectorised form).
#ifndef BINDING_ARGUMENTS_H
#define BINDING_ARGUMENTS_H

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "errors.h"
#include "handles.h"
#include "host.h"
#include "numeric.h"
#include "shapes.h"

namespace binding {

// ---- declarations ------------------------------------------------------

// An object of class T; `nullable` lets the null handle (a real part of
// +0.0) through (destructors).
template <class T>
struct object_arg {
  const char* name;
  bool nullable;
};
template <class T>
constexpr object_arg<T> self() { return {"THIS", false}; }

// A number converted to T (double, float or unsigned); F fixed dimensions
// make one element a vector (1) or a matrix (2).
template <class T, int F>
struct number_arg {
  const char* name;
};
template <class T = double, int F = 0>
constexpr number_arg<T, F> number(const char* name) { return {name}; }

// Single characters, every element of a character array.
template <int F>
struct char_arg {
  const char* name;
};
template <int F = 0>
constexpr char_arg<F> characters(const char* name) { return {name}; }

// A text, non-vectorised: up to its first NUL, or whole (NULs included,
// for an operation that must tell "a" from "a" NUL "b").
struct string_arg {
  const char* name;
};
constexpr string_arg text(const char* name) { return {name}; }
struct whole_string_arg {
  const char* name;
};
constexpr whole_string_arg whole_text(const char* name) { return {name}; }

// One element of an argument with fixed dimensions: a column-major block.
template <class T>
struct block {
  const T* data;
  std::size_t rows;
  std::size_t cols;
};

template <class Kind>
struct fixed_dims : std::integral_constant<int, 0> {};
template <class T, int F>
struct fixed_dims<number_arg<T, F>> : std::integral_constant<int, F> {};
template <int F>
struct fixed_dims<char_arg<F>> : std::integral_constant<int, F> {};

// ---- loading ------------------------------------------------------------

// The live object of class T that a word names, or null for the null word
// where that is allowed.
template <class T>
T* live_object(handle_word word, const object_arg<T>& decl) {
  if (word == 0 && decl.nullable) return nullptr;
  T* object = live_objects<T>().find(word);
  if (!object) stale_error(class_info<T>::name, decl.name);
  return object;
}

// ---- non-vectorised form -----------------------------------------------

inline void require_single(const mxArray* array, const char* name) {
  if (_n_dims(array) != 0) shape_error(name);
}

template <class Kind>
class single_loader;

template <class T>
class single_loader<object_arg<T>> {
 public:
  single_loader(const object_arg<T>& decl, const mxArray* array) {
    require_single(array, decl.name);
    handle_word word = 0;
    if (!_get_pointer(&word, array, class_info<T>::type_code))
      pointer_error(class_info<T>::name, decl.name);
    object_ = live_object(word, decl);
  }
  T* value() const { return object_; }

 private:
  T* object_ = nullptr;
};

template <class T>
class single_loader<number_arg<T, 0>> {
 public:
  single_loader(const number_arg<T, 0>& decl, const mxArray* array) {
    require_single(array, decl.name);
    if (!_get_numeric<T>(array, &value_)) scalar_error(decl.name);
  }
  T value() const { return value_; }

 private:
  T value_{};
};

// The first `length` characters of a character array, column-major, or all
// of them when it has fewer (an empty 0 x n array has none, however large n).
// The whole array is copied first: Octave's mxGetString copies nothing at
// all into a buffer that cannot hold every element.
inline std::string copy_text(const mxArray* array, std::size_t length) {
  const std::size_t count = _arraylen(array);
  std::string buffer(count + 1, '\0');
  mxGetString(array, buffer.data(), static_cast<mwSize>(buffer.size()));
  buffer.resize(length < count ? length : count);
  return buffer;
}

// The characters of a text argument, NULs included; `text` hands them on up
// to the first NUL, `whole_text` whole.
class text_loader {
 protected:
  text_loader(const char* name, const mxArray* array) {
    if (!mxIsChar(array)) string_error(name);
    text_ = copy_text(array, mxGetN(array));
  }
  std::string text_;
};

template <>
class single_loader<string_arg> : text_loader {
 public:
  single_loader(const string_arg& decl, const mxArray* array) : text_loader(decl.name, array) {}
  const char* value() const { return text_.c_str(); }
};

template <>
class single_loader<whole_string_arg> : text_loader {
 public:
  single_loader(const whole_string_arg& decl, const mxArray* array)
      : text_loader(decl.name, array) {}
  const std::string& value() const { return text_; }
};

// ---- vectorised form ---------------------------------------------------

// Shape test of a vectorised argument. Besides the recorded vector shape, the
// argument's dimensions must fit the four-entry size lists, and so must the
// call's vector dimensions beside its own f fixed ones and beside the
// `output_fixed` fixed dimensions of any output: only the first
// 4 - max(f, output_fixed) entries of the vector dimension list may differ
// from 1.
inline void check_vector_shape(const mxArray* array, VectorShape& shape, int f, int output_fixed,
                               std::size_t& stride, const char* name) {
  if (mxGetNumberOfDimensions(array) > 4) shape_error(name);
  if (!_check_input_vectorize(array, shape.count, shape.list, f, stride)) shape_error(name);
  if (_n_dims(array) > f)
    for (int k = 4 - max(f, output_fixed); k <= 3; ++k)
      if (shape.list[k] != 1) shape_error(name);
}

// The fixed sizes of an argument with f fixed dimensions, read from the
// array itself.
inline fixed_shape fixed_of(const mxArray* array, int f) {
  return {f, {f > 0 ? size_at(array, 0) : 1, f > 1 ? size_at(array, 1) : 1}};
}

template <class Kind>
class vector_loader;

template <class T>
class vector_loader<object_arg<T>> {
 public:
  vector_loader(const object_arg<T>& decl, const mxArray* array, VectorShape& shape, int output_fixed)
      : stride_(1) {
    check_vector_shape(array, shape, 0, output_fixed, stride_, decl.name);
    if (!handle_class(array)) pointer_error(class_info<T>::name, decl.name);
    std::vector<handle_word> words(_arraylen(array));
    if (!_get_pointer(words.data(), array, class_info<T>::type_code))
      pointer_error(class_info<T>::name, decl.name);
    objects_.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) objects_[i] = live_object(words[i], decl);
  }
  T* element(std::size_t i) const { return objects_[i * stride_]; }
  // The block form takes one object for every element.
  bool block_ready() const { return stride_ == 0; }
  bool empty_blocks() const { return false; }

 private:
  std::vector<T*> objects_;
  std::size_t stride_;
};

template <class T, int F>
class vector_loader<number_arg<T, F>> {
 public:
  vector_loader(const number_arg<T, F>& decl, const mxArray* array, VectorShape& shape, int output_fixed)
      : fixed_(fixed_of(array, F)), stride_(fixed_.elements()) {
    check_vector_shape(array, shape, F, output_fixed, stride_, decl.name);
    if (!numeric_class(array)) matrix_error(decl.name);
    if constexpr (std::is_same_v<T, double>) {
      // Doubles are read where the host keeps them.
      if (mxIsDouble(array) && !mxIsSparse(array)) {
        data_ = mxGetPr(array);
        return;
      }
    }
    scratch_.resize(_arraylen(array));
    _get_numeric<T>(array, scratch_.data());
    data_ = scratch_.data();
  }
  auto element(std::size_t i) const {
    if constexpr (F == 0) return data_[i * stride_];
    else return block<T>{data_ + i * stride_, fixed_.sizes[0], fixed_.sizes[1]};
  }
  // The fixed dimensions of one element, and the size of each.
  const fixed_shape& element_shape() const { return fixed_; }
  std::size_t fixed(int k) const { return fixed_.sizes[k]; }
  std::size_t stride() const { return stride_; }
  // A 0 x n matrix given as n vectors: no pass has anything to hand over.
  bool empty_blocks() const { return fixed_.elements() == 0; }
  // The block form takes one number per element, contiguous.
  bool block_ready() const { return stride_ == 1; }
  const T* data() const { return data_; }

 private:
  const T* data_ = nullptr;
  std::vector<T> scratch_;
  fixed_shape fixed_;
  std::size_t stride_;
};

template <int F>
class vector_loader<char_arg<F>> {
 public:
  vector_loader(const char_arg<F>& decl, const mxArray* array, VectorShape& shape, int output_fixed)
      : fixed_(fixed_of(array, F)), stride_(fixed_.elements()) {
    check_vector_shape(array, shape, F, output_fixed, stride_, decl.name);
    if (!mxIsChar(array)) string_error(decl.name);
    text_ = copy_text(array, _arraylen(array));
  }
  auto element(std::size_t i) const {
    if constexpr (F == 0) return text_[i * stride_];
    else return block<char>{text_.data() + i * stride_, fixed_.sizes[0], fixed_.sizes[1]};
  }
  const fixed_shape& element_shape() const { return fixed_; }
  bool empty_blocks() const { return fixed_.elements() == 0; }

 private:
  std::string text_;
  fixed_shape fixed_;
  std::size_t stride_;
};

}  // namespace binding

#endif
