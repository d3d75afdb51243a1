// The wrapper skeleton. A wrapper is declared, not written: its operation
// name, its arguments, its outputs and the operation it calls. The skeleton
// runs the arity test, loads each argument completely in declared order
// (shape test, class test, conversion), makes the outputs only after every
// test has passed, runs the operation once or per element, and widens the
// scratch outputs.
#ifndef BINDING_SKELETON_H
#define BINDING_SKELETON_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "arguments.h"
#include "errors.h"
#include "host.h"
#include "objects.h"
#include "outputs.h"
#include "shapes.h"

namespace binding {

using Wrapper = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// nrhs counts the function ID. One output may be requested or not; several
// must all be requested.
inline void check_arity(const char* name, int nlhs, int nrhs, int arguments, int outputs) {
  const bool outputs_ok = outputs == 0 ? nlhs == 0 : outputs == 1 ? (nlhs == 0 || nlhs == 1)
                                                                 : nlhs == outputs;
  if (nrhs != arguments + 1 || !outputs_ok) arity_error(name);
}

template <class... Kinds>
constexpr std::tuple<Kinds...> args(Kinds... kinds) { return {kinds...}; }
template <class... Kinds>
constexpr std::tuple<Kinds...> results(Kinds... kinds) { return {kinds...}; }

template <class T>
struct is_unique_ptr : std::false_type {};
template <class T>
struct is_unique_ptr<std::unique_ptr<T>> : std::true_type {};

// ---- non-vectorised form -----------------------------------------------

// The operation runs once on one value per argument. Its result decides the
// output: none (void), a 1 x 1 double (a number), a text (const char*) or a
// new object handed out as a 1 x 1 handle (std::unique_ptr). Outputs whose
// sizes the operation decides are the whole-array form's (array_call.h).
template <class Op, class... Kinds>
struct single_call {
  const char* name;
  std::tuple<Kinds...> kinds;
  Op op;

  using loaders = std::tuple<std::optional<single_loader<Kinds>>...>;
  using Result = std::invoke_result_t<const Op&, decltype(std::declval<single_loader<Kinds>>().value())...>;

  void operator()(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) const {
    constexpr int outputs = std::is_void_v<Result> ? 0 : 1;
    check_arity(name, nlhs, nrhs, sizeof...(Kinds), outputs);
    run(plhs, prhs, std::index_sequence_for<Kinds...>{});
  }

 private:
  template <std::size_t... I>
  void run(mxArray* plhs[], const mxArray* prhs[], std::index_sequence<I...>) const {
    loaders loaded;
    (std::get<I>(loaded).emplace(std::get<I>(kinds), prhs[I + 1]), ...);
    auto call = [&] { return std::invoke(op, std::get<I>(loaded)->value()...); };
    output_slots slots(plhs);
    if constexpr (std::is_void_v<Result>) {
      call();
    } else if constexpr (is_unique_ptr<Result>::value) {
      using T = typename Result::element_type;
      // Both outputs are written whole once made: no fill of zeros first.
      mxArray* handle = slots.put(mxCreateUninitNumericMatrix(1, 1, mxDOUBLE_CLASS, mxCOMPLEX));
      Result object = call();
      const handle_word word = adopt(object);
      _put_pointer(handle, &word, class_info<T>::type_code);
    } else if constexpr (std::is_same_v<Result, const char*>) {
      const char* text = call();
      slots.put(mxCreateString(text));
    } else {
      double* out = mxGetPr(slots.put(mxCreateUninitNumericMatrix(1, 1, mxDOUBLE_CLASS, mxREAL)));
      *out = static_cast<double>(call());
    }
    slots.keep();
  }
};

template <class... Kinds, class Op>
constexpr single_call<Op, Kinds...> once(const char* name, std::tuple<Kinds...> kinds, Op op) {
  return {name, kinds, op};
}

// Destroys the object of a single handle; the null handle does nothing.
template <class T>
constexpr auto destructor(const char* name) {
  return once(name, args(object_arg<T>{"THIS", true}), &destroy<T>);
}

// ---- vectorised form ---------------------------------------------------

// A vectorised operation may come with a block form: called once with the
// object and the element count, contiguous inputs and outputs, when THIS is a
// single object, every number is a full-length double array and every output
// a plain double array. It must give the bits of the element loop.
struct no_block {};

// The declarations a block form fits: THIS first, then double numbers without
// fixed dimensions; one double per element out.
template <class... Kinds>
struct block_arguments : std::false_type {};
template <class T, class... Numbers>
struct block_arguments<object_arg<T>, Numbers...>
    : std::bool_constant<(std::is_same_v<Numbers, number_arg<double, 0>> && ...)> {};

// What every vectorised form does first: the arity test, then the form's
// run with the positions of its arguments and of its outputs.
template <class Form, std::size_t Arguments, std::size_t Outputs>
struct vectorised_frame {
  void operator()(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) const {
    const Form& form = static_cast<const Form&>(*this);
    check_arity(form.name, nlhs, nrhs, Arguments, Outputs);
    form.run(plhs, prhs, std::make_index_sequence<Arguments>{}, std::make_index_sequence<Outputs>{});
  }
};

template <class Op, class Kinds, class Outs, class Block = no_block>
struct vector_call;

template <class Op, class... Kinds, class... Outs, class Block>
struct vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>, Block>
    : vectorised_frame<vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>, Block>,
                       sizeof...(Kinds), sizeof...(Outs)> {
  const char* name;
  std::tuple<Kinds...> kinds;
  std::tuple<Outs...> outs;
  Op op;
  Block block{};

  using loaders = std::tuple<std::optional<vector_loader<Kinds>>...>;
  using slots_t = std::tuple<std::optional<typename Outs::slot>...>;

 private:
  friend vectorised_frame<vector_call, sizeof...(Kinds), sizeof...(Outs)>;

  template <std::size_t... I, std::size_t... K>
  void run(mxArray* plhs[], const mxArray* prhs[], std::index_sequence<I...>,
           std::index_sequence<K...>) const {
    const int output_fixed = std::max({0, std::get<K>(outs).fixed_count(kinds)...});
    VectorShape shape;
    loaders loaded;
    (std::get<I>(loaded).emplace(std::get<I>(kinds), prhs[I + 1], shape, output_fixed), ...);

    // The vector shape may count passes by the billion with nothing in them
    // (v = zeros (0, 1e9) given as vectors): when the blocks are empty, no
    // pass is made, and the outputs keep the zeros they are made with.
    // Otherwise every pass writes its element of every output.
    const bool nothing_to_do = (std::get<I>(loaded)->empty_blocks() || ... || false);
    const std::size_t n = nothing_to_do ? 0 : shape.elements();

    output_slots arrays(plhs);
    claim_outputs<typename Outs::slot...>(arrays, shape, std::get<K>(outs).fixed(loaded)...);
    slots_t slots;
    (std::get<K>(slots).emplace(arrays, shape, std::get<K>(outs).fixed(loaded), !nothing_to_do), ...);
    if constexpr (!std::is_same_v<Block, no_block>) {
      if (n > 1 && (std::get<I>(loaded)->block_ready() && ...)) {
        call_block(n, loaded, slots, std::make_index_sequence<sizeof...(Kinds) - 1>{},
                   std::index_sequence<K...>{});
        arrays.keep();
        return;
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      std::invoke(op, std::get<I>(loaded)->element(i)..., std::get<K>(slots)->element(i)...);

    (std::get<K>(slots)->finish(), ...);
    arrays.keep();
  }

  // The object, the count, then the numbers' data and the outputs' data.
  template <std::size_t... J, std::size_t... K>
  void call_block(std::size_t n, const loaders& loaded, slots_t& slots, std::index_sequence<J...>,
                  std::index_sequence<K...>) const {
    std::invoke(block, std::get<0>(loaded)->element(0), n, std::get<J + 1>(loaded)->data()...,
                std::get<K>(slots)->element(0)...);
  }
};

template <class... Kinds, class... Outs, class Op>
constexpr vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>> vectorised(
    const char* name, std::tuple<Kinds...> kinds, std::tuple<Outs...> outs, Op op) {
  return {{}, name, kinds, outs, op};
}

// With a block form.
template <class... Kinds, class... Outs, class Op, class Block>
constexpr vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>, Block> vectorised(
    const char* name, std::tuple<Kinds...> kinds, std::tuple<Outs...> outs, Op op, Block block) {
  static_assert(block_arguments<Kinds...>::value,
                "a block form takes THIS, then double numbers without fixed dimensions");
  static_assert((std::is_same_v<Outs, values_out<double>> && ...),
                "a block form gives one double per element for each output");
  return {{}, name, kinds, outs, op, block};
}

// A table entry: the plain function the gateway calls for a declared wrapper.
template <const auto& Declaration>
void entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  Declaration(nlhs, plhs, nrhs, prhs);
}

}  // namespace binding

#endif
