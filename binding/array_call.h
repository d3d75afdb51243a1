// The form of a wrapper that works on whole arrays: every argument is loaded
// (tests and conversion, in declared order) as in the non-vectorised form, an
// argument whose shape follows an earlier one's (relations.h) with that test
// first; then the operation runs once and makes its outputs itself, through
// an array_results handed to it last, when it knows their sizes. The operation
// raises its own value tests (through `fail`) before it makes an output; the
// outputs of a call that fails later are destroyed.
#ifndef BINDING_ARRAY_CALL_H
#define BINDING_ARRAY_CALL_H

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <tuple>
#include <utility>

#include "arguments.h"
#include "arrays.h"
#include "host.h"
#include "outputs.h"
#include "relations.h"
#include "skeleton.h"

namespace binding {

template <class Op, class... Kinds>
struct array_call {
  const char* name;
  std::tuple<Kinds...> kinds;
  int outputs;
  Op op;

  void operator()(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) const {
    check_arity(name, nlhs, nrhs, sizeof...(Kinds), outputs);
    run(plhs, prhs, std::index_sequence_for<Kinds...>{});
  }

 private:
  template <std::size_t... I>
  void run(mxArray* plhs[], const mxArray* prhs[], std::index_sequence<I...>) const {
    std::tuple<std::optional<single_loader<Kinds>>...> loaded;
    (load<I>(loaded, prhs), ...);
    output_slots slots(plhs);
    array_results results(slots);
    std::invoke(op, std::get<I>(loaded)->value()..., results);
    if (results.made() != outputs) unmade_output_error(name);
    slots.keep();
  }

  // Argument I, tested and converted; a relation also sees its earlier
  // argument.
  template <std::size_t I, class Loaded>
  void load(Loaded& loaded, const mxArray* prhs[]) const {
    const auto& kind = std::get<I>(kinds);
    if constexpr (is_related<std::decay_t<decltype(kind)>>::value)
      std::get<I>(loaded).emplace(kind, prhs[I + 1], prhs[kind.index + 1]);
    else
      std::get<I>(loaded).emplace(kind, prhs[I + 1]);
  }
};

template <class... Kinds, std::size_t... I>
constexpr std::tuple<Kinds...> with_relations(const std::tuple<Kinds...>& kinds,
                                              std::index_sequence<I...>) {
  return {resolved<I>(kinds)...};
}

template <class... Kinds, class Op>
constexpr array_call<Op, Kinds...> on_arrays(const char* name, std::tuple<Kinds...> kinds,
                                             int outputs, Op op) {
  return {name, with_relations(kinds, std::index_sequence_for<Kinds...>{}), outputs, op};
}

}  // namespace binding

#endif
