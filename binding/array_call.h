// The form of a wrapper that works on whole arrays: every argument is loaded
// (tests and conversion, in declared order) as in the non-vectorised form,
// then the operation runs once and makes its outputs itself, through an
// array_results handed to it last, when it knows their sizes. The operation
// raises its own value tests (through `fail`) before it makes an output; the
// outputs of a call that fails later are destroyed.
#ifndef BINDING_ARRAY_CALL_H
#define BINDING_ARRAY_CALL_H

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "arguments.h"
#include "arrays.h"
#include "host.h"
#include "outputs.h"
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
    (std::get<I>(loaded).emplace(std::get<I>(kinds), prhs[I + 1]), ...);
    output_slots slots(plhs);
    array_results results(slots);
    std::invoke(op, std::get<I>(loaded)->value()..., results);
    if (results.made() != outputs) unmade_output_error(name);
    slots.keep();
  }
};

template <class... Kinds, class Op>
constexpr array_call<Op, Kinds...> on_arrays(const char* name, std::tuple<Kinds...> kinds,
                                             int outputs, Op op) {
  return {name, kinds, outputs, op};
}

}  // namespace binding

#endif
