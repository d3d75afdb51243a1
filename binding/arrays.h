// Whole arrays as arguments and results, for operations that work on an
// array at once rather than element by element: an image of any of several
// classes, a double matrix of any or of a fixed size, and results whose sizes
// the operation decides from its arguments (every corner of every view in,
// one pose per view out).
#ifndef BINDING_ARRAYS_H
#define BINDING_ARRAYS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <tuple>

#include "arguments.h"
#include "errors.h"
#include "host.h"
#include "host_arrays.h"
#include "memory.h"
#include "outputs.h"
#include "shapes.h"

namespace binding {

// ---- element types and the host's classes ------------------------------

template <class T>
struct class_of;
#define BINDING_CLASS_OF(T, ID, NAME)                \
  template <>                                        \
  struct class_of<T> {                               \
    static constexpr mxClassID id = ID;              \
    static constexpr const char* name = NAME;        \
  };
BINDING_CLASS_OF(double, mxDOUBLE_CLASS, "double")
BINDING_CLASS_OF(float, mxSINGLE_CLASS, "single")
BINDING_CLASS_OF(std::int8_t, mxINT8_CLASS, "int8")
BINDING_CLASS_OF(std::uint8_t, mxUINT8_CLASS, "uint8")
BINDING_CLASS_OF(std::int16_t, mxINT16_CLASS, "int16")
BINDING_CLASS_OF(std::uint16_t, mxUINT16_CLASS, "uint16")
BINDING_CLASS_OF(std::int32_t, mxINT32_CLASS, "int32")
BINDING_CLASS_OF(std::uint32_t, mxUINT32_CLASS, "uint32")
#undef BINDING_CLASS_OF

// "uint8, uint16, single or double"
template <class... Ts>
std::string class_list() {
  const char* names[] = {class_of<Ts>::name...};
  std::string list;
  for (std::size_t k = 0; k < sizeof...(Ts); ++k) {
    if (k > 0) list += k + 1 < sizeof...(Ts) ? ", " : " or ";
    list += names[k];
  }
  return list;
}

// ---- declarations ------------------------------------------------------

// A real, full numeric array of one of the element types Ts, with at most
// `max_dims` dimensions.
template <class... Ts>
struct array_arg {
  const char* name;
  std::size_t max_dims;
};
template <class... Ts>
constexpr array_arg<Ts...> array(const char* name, std::size_t max_dims) { return {name, max_dims}; }

// A real, full double matrix, handed over column-major: of any size, or of
// exactly rows x cols.
struct matrix_arg {
  const char* name;
  bool any_size;
  std::size_t rows, cols;
};
constexpr matrix_arg matrix(const char* name) { return {name, true, 0, 0}; }
constexpr matrix_arg matrix(const char* name, std::size_t rows, std::size_t cols) {
  return {name, false, rows, cols};
}

// A real, full double matrix of `cols` columns and any number of rows, at
// least `least_rows` (one point a row).
struct rows_matrix_arg {
  const char* name;
  std::size_t cols;
  std::size_t least_rows;
};
constexpr rows_matrix_arg matrix_rows(const char* name, std::size_t cols,
                                      std::size_t least_rows = 0) {
  return {name, cols, least_rows};
}

// A real, full double vector or matrix of exactly `count` elements, in any
// orientation, handed over as it is; or, where none may be given, empty.
struct values_arg {
  const char* name;
  std::size_t count;
  bool or_none;
};
constexpr values_arg values(const char* name, std::size_t count) { return {name, count, false}; }
constexpr values_arg values_or_none(const char* name, std::size_t count) {
  return {name, count, true};
}

// ---- loaded arrays -------------------------------------------------------

// An argument array as the operation sees it: its sizes, and its elements
// handed to a visitor with their own type.
template <class... Ts>
class array_view {
 public:
  array_view(const mxArray* array, mxClassID id) : array_(array), id_(id) {}
  std::size_t dims() const { return static_cast<std::size_t>(mxGetNumberOfDimensions(array_)); }
  std::size_t size(std::size_t k) const { return size_at(array_, k); }
  std::size_t count() const { return _arraylen(array_); }
  // f(const T* elements) for the element type T of the array.
  template <class F>
  void visit(F&& f) const {
    const bool matched = (visit_as<Ts>(f) || ...);
    (void)matched;  // the loader accepted only these classes
  }
  // The elements, when the array is of the only type.
  template <class T = std::tuple_element_t<0, std::tuple<Ts...>>>
  const T* data() const {
    static_assert(sizeof...(Ts) == 1, "an array of several classes is visited");
    return static_cast<const T*>(mxGetData(array_));
  }

 private:
  template <class T, class F>
  bool visit_as(F& f) const {
    if (id_ != class_of<T>::id) return false;
    f(static_cast<const T*>(mxGetData(array_)));
    return true;
  }
  const mxArray* array_;
  mxClassID id_;
};

inline bool real_and_full(const mxArray* array) {
  return !mxIsComplex(array) && !mxIsSparse(array);
}

template <class... Ts>
class single_loader<array_arg<Ts...>> {
 public:
  single_loader(const array_arg<Ts...>& decl, const mxArray* array)
      : view_(array, mxGetClassID(array)) {
    if (static_cast<std::size_t>(mxGetNumberOfDimensions(array)) > decl.max_dims)
      array_dims_error(decl.max_dims, decl.name);
    const bool listed = ((mxGetClassID(array) == class_of<Ts>::id) || ...);
    if (!listed || !real_and_full(array)) array_class_error(class_list<Ts...>(), decl.name);
  }
  const array_view<Ts...>& value() const { return view_; }

 private:
  array_view<Ts...> view_;
};

template <>
class single_loader<matrix_arg> {
 public:
  single_loader(const matrix_arg& decl, const mxArray* array) {
    const bool more_dims = mxGetNumberOfDimensions(array) > 2;
    if (decl.any_size && more_dims) shape_error(decl.name);
    if (!decl.any_size && (more_dims || mxGetM(array) != decl.rows || mxGetN(array) != decl.cols))
      matrix_size_error(decl.rows, decl.cols, decl.name);
    if (!mxIsDouble(array) || !real_and_full(array)) matrix_class_error(decl.name);
    value_ = {mxGetPr(array), static_cast<std::size_t>(mxGetM(array)),
              static_cast<std::size_t>(mxGetN(array))};
  }
  block<double> value() const { return value_; }

 private:
  block<double> value_{nullptr, 0, 0};
};

// The shape tests of the two kinds above, then the class test.
inline block<double> double_matrix(const mxArray* array, bool shaped, const char* name) {
  if (!shaped) shape_error(name);
  if (!mxIsDouble(array) || !real_and_full(array)) matrix_class_error(name);
  return {mxGetPr(array), static_cast<std::size_t>(mxGetM(array)),
          static_cast<std::size_t>(mxGetN(array))};
}

template <>
class single_loader<rows_matrix_arg> {
 public:
  single_loader(const rows_matrix_arg& decl, const mxArray* array)
      : value_(double_matrix(array,
                             mxGetNumberOfDimensions(array) == 2 && mxGetN(array) == decl.cols &&
                                 mxGetM(array) >= decl.least_rows,
                             decl.name)) {}
  block<double> value() const { return value_; }

 private:
  block<double> value_;
};

template <>
class single_loader<values_arg> {
 public:
  single_loader(const values_arg& decl, const mxArray* array)
      : value_(double_matrix(
            array,
            mxGetNumberOfDimensions(array) == 2 &&
                (_arraylen(array) == decl.count || (decl.or_none && _arraylen(array) == 0)),
            decl.name)) {}
  block<double> value() const { return value_; }

 private:
  block<double> value_;
};

// ---- results -------------------------------------------------------------

// The outputs of an operation on whole arrays, made by the operation in
// order once it knows their sizes. A size beyond what can be addressed is
// exhausted memory, as are outputs that together cannot be had (memory.h:
// refused before the host is asked for them) and an array the host cannot
// make.
class array_results {
 public:
  explicit array_results(output_slots& slots) : slots_(slots) {}
  int made() const { return made_; }

  // Announces `arrays` outputs of these sizes, so that outputs that cannot
  // all be had are refused before the first is made.
  template <class T>
  void will_make(std::size_t arrays, std::initializer_list<std::size_t> sizes) {
    const std::size_t each = bytes<T>(sizes);
    if (arrays != 0 && each > physical_memory() / arrays) throw std::bad_alloc();
    slots_.claim(arrays * each);
    pending_ += arrays * each;
  }

  template <class T>
  T* make(std::initializer_list<std::size_t> sizes) {
    mwSize dims[8];
    std::size_t n = 0;
    for (std::size_t d : sizes) {
      if (n == 8 || d > std::numeric_limits<mwSize>::max()) throw std::bad_alloc();
      dims[n++] = static_cast<mwSize>(d);
    }
    const std::size_t need = bytes<T>(sizes);
    if (pending_ >= need) pending_ -= need;  // claimed when it was announced
    else slots_.claim(need);
    // Every output is written whole by its operation: no fill of zeros first.
    mxArray* array =
        slots_.put(numeric_array(static_cast<mwSize>(n), dims, class_of<T>::id, true));
    ++made_;
    return static_cast<T*>(mxGetData(array));
  }

 private:
  // Bytes of an array of these sizes, or exhausted memory when they cannot
  // be counted.
  template <class T>
  static std::size_t bytes(std::initializer_list<std::size_t> sizes) {
    std::size_t count = 1;
    for (std::size_t d : sizes) {
      if (d != 0 && count > std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T) / d)
        throw std::bad_alloc();
      count *= d;
    }
    return count * sizeof(T);
  }
  output_slots& slots_;
  int made_ = 0;
  std::size_t pending_ = 0;  // bytes of the outputs announced and not yet made
};

}  // namespace binding

#endif
