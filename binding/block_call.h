// The block form of a vectorised wrapper without an object: every argument
// is loaded (tests and conversion, in declared order) as in the vectorised
// form, sharing one vector shape, and the operation runs once on the whole
// call: op(n, argument..., output...) with n the element count of the vector
// shape, each number as a column (one value per element or one for all) and
// each output as its n doubles. Arguments declared `per_call` are one value
// for the whole call (a text, a count of threads), loaded as in the
// non-vectorised form. The operation raises its own value tests (through
// `fail`); the outputs of a call that fails are destroyed.
#ifndef BINDING_BLOCK_CALL_H
#define BINDING_BLOCK_CALL_H

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "arguments.h"
#include "columns.h"
#include "host.h"
#include "outputs.h"
#include "shapes.h"
#include "skeleton.h"

namespace binding {

// One value for the whole call, of a kind of the non-vectorised form.
template <class Kind>
struct per_call_arg {
  Kind kind;
};
template <class Kind>
constexpr per_call_arg<Kind> per_call(Kind kind) { return {kind}; }

// The kinds a block form takes: numbers without fixed dimensions, and
// numbers or texts per call.
template <class Kind>
struct block_kind : std::false_type {};
template <class T>
struct block_kind<number_arg<T, 0>> : std::true_type {};
template <class T>
struct block_kind<per_call_arg<number_arg<T, 0>>> : std::true_type {};
template <>
struct block_kind<per_call_arg<string_arg>> : std::true_type {};
template <>
struct block_kind<per_call_arg<whole_string_arg>> : std::true_type {};

template <class Kind>
class block_loader;

template <class T>
class block_loader<number_arg<T, 0>> {
 public:
  block_loader(const number_arg<T, 0>& decl, const mxArray* array, VectorShape& shape)
      : loaded_(decl, array, shape, 0) {}
  column<T> value() const { return {loaded_.data(), loaded_.stride()}; }

 private:
  vector_loader<number_arg<T, 0>> loaded_;
};

template <class Kind>
class block_loader<per_call_arg<Kind>> {
 public:
  block_loader(const per_call_arg<Kind>& decl, const mxArray* array, VectorShape&)
      : loaded_(decl.kind, array) {}
  decltype(auto) value() const { return loaded_.value(); }

 private:
  single_loader<Kind> loaded_;
};

template <class Op, class Kinds, class Outs>
struct block_call;

template <class Op, class... Kinds, class... Outs>
struct block_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>>
    : vectorised_frame<block_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>>, sizeof...(Kinds),
                       sizeof...(Outs)> {
  const char* name;
  std::tuple<Kinds...> kinds;
  std::tuple<Outs...> outs;
  Op op;

 private:
  friend vectorised_frame<block_call, sizeof...(Kinds), sizeof...(Outs)>;

  template <std::size_t... I, std::size_t... K>
  void run(mxArray* plhs[], const mxArray* prhs[], std::index_sequence<I...>,
           std::index_sequence<K...>) const {
    VectorShape shape;
    std::tuple<std::optional<block_loader<Kinds>>...> loaded;
    (std::get<I>(loaded).emplace(std::get<I>(kinds), prhs[I + 1], shape), ...);
    const std::size_t n = shape.elements();

    output_slots arrays(plhs);
    std::tuple<std::optional<typename Outs::slot>...> slots;
    const fixed_shape one_value{0, {1, 1}};
    claim_outputs<typename Outs::slot...>(arrays, shape, (static_cast<void>(K), one_value)...);
    (std::get<K>(slots).emplace(arrays, shape, one_value, true), ...);
    std::invoke(op, n, std::get<I>(loaded)->value()..., std::get<K>(slots)->element(0)...);
    arrays.keep();
  }
};

template <class... Kinds, class... Outs, class Op>
constexpr block_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>> vectorised_block(
    const char* name, std::tuple<Kinds...> kinds, std::tuple<Outs...> outs, Op op) {
  static_assert((block_kind<Kinds>::value && ...),
                "a block form takes numbers without fixed dimensions, and numbers or texts per call");
  static_assert((std::is_same_v<Outs, values_out<double>> && ...),
                "a block form gives one double per element for each output");
  static_assert(std::is_invocable_v<const Op&, std::size_t,
                                    decltype(std::declval<const block_loader<Kinds>&>().value())...,
                                    typename std::conditional_t<true, double*, Outs>...>,
                "a block operation takes the element count, the arguments, then an output pointer each");
  return {{}, name, kinds, outs, op};
}

}  // namespace binding

#endif
