// Shapes that one argument of a whole-array wrapper takes from an earlier
// one: the same size (a second map beside the first), one value per row (a
// label for every point), or a fixed number of rows and a column per element
// (a record for every pixel of a map). The earlier argument is named in the
// declaration; on_arrays finds it when the wrapper is made, so that a name
// that stands for no earlier argument does not compile. The relation is a
// shape test, made before the argument's own tests.
#ifndef BINDING_RELATIONS_H
#define BINDING_RELATIONS_H

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "arguments.h"
#include "errors.h"
#include "host.h"
#include "shapes.h"

namespace binding {

enum class relation { same_size, one_per_row, column_per_element };

template <class Kind>
struct related_arg {
  Kind kind;
  relation how;
  const char* other;
  std::size_t rows;       // column_per_element: the rows of the argument
  std::size_t index = 0;  // of the earlier argument, found by on_arrays
};
template <class Kind>
constexpr related_arg<Kind> same_size_as(const char* other, Kind kind) {
  return {kind, relation::same_size, other, 0};
}
template <class Kind>
constexpr related_arg<Kind> one_per_row_of(const char* other, Kind kind) {
  return {kind, relation::one_per_row, other, 0};
}
template <class Kind>
constexpr related_arg<Kind> column_per_element_of(const char* other, std::size_t rows, Kind kind) {
  return {kind, relation::column_per_element, other, rows};
}

template <class Kind>
struct is_related : std::false_type {};
template <class Kind>
struct is_related<related_arg<Kind>> : std::true_type {};

template <class Kind>
constexpr const char* name_of(const Kind& kind) {
  if constexpr (is_related<Kind>::value) return name_of(kind.kind);
  else return kind.name;
}

constexpr bool same_name(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// Not constant: reached while a wrapper is made, it stops the compilation.
inline void no_earlier_argument(const char* name) {
  fail(std::string("no earlier argument ") + name);
}

// The position of the argument named `name` among the first `before`, or
// `before` when none is.
template <class... Kinds, std::size_t... J>
constexpr std::size_t position_of(const std::tuple<Kinds...>& kinds, const char* name,
                                  std::size_t before, std::index_sequence<J...>) {
  std::size_t found = before;
  ((J < before && found == before && same_name(name_of(std::get<J>(kinds)), name)
        ? (void)(found = J)
        : (void)0),
   ...);
  return found;
}

// The kind at position I, with the earlier argument of a relation found.
template <std::size_t I, class... Kinds>
constexpr auto resolved(const std::tuple<Kinds...>& kinds) {
  auto kind = std::get<I>(kinds);
  if constexpr (is_related<decltype(kind)>::value) {
    kind.index = position_of(kinds, kind.other, I, std::index_sequence_for<Kinds...>{});
    if (kind.index == I) no_earlier_argument(kind.other);
  }
  return kind;
}

inline bool related_shape(const mxArray* array, const mxArray* other, relation how,
                          std::size_t rows) {
  switch (how) {
    case relation::same_size: {
      const std::size_t a = mxGetNumberOfDimensions(array), b = mxGetNumberOfDimensions(other);
      for (std::size_t k = 0; k < (a > b ? a : b); ++k)
        if (size_at(array, k) != size_at(other, k)) return false;
      return true;
    }
    case relation::one_per_row:
      return _arraylen(array) == size_at(other, 0);
    case relation::column_per_element:
      return mxGetNumberOfDimensions(array) == 2 && size_at(array, 0) == rows &&
             size_at(array, 1) == _arraylen(other);
  }
  return false;
}

template <class Kind>
class single_loader<related_arg<Kind>> {
 public:
  single_loader(const related_arg<Kind>& decl, const mxArray* array, const mxArray* other)
      : loaded_(checked(decl, array, other), array) {}
  decltype(auto) value() const { return loaded_.value(); }

 private:
  static const Kind& checked(const related_arg<Kind>& decl, const mxArray* array,
                             const mxArray* other) {
    if (!related_shape(array, other, decl.how, decl.rows)) shape_error(name_of(decl.kind));
    return decl.kind;
  }
  single_loader<Kind> loaded_;
};

}  // namespace binding

#endif
