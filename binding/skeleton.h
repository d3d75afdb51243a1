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
#include <string>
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
  if (nrhs != arguments + 1 || !outputs_ok)
    fail(std::string("Wrong number of arguments to function ") + name);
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
// output: none (void), a 1 x 1 double (a number), a text (const char*), or a
// new object handed out as a 1 x 1 handle (std::unique_ptr).
template <class Op, class... Kinds>
struct single_call {
  const char* name;
  std::tuple<Kinds...> kinds;
  Op op;

  using loaders = std::tuple<std::optional<single_loader<Kinds>>...>;
  using Result = std::invoke_result_t<const Op&, decltype(std::declval<single_loader<Kinds>>().value())...>;

  void operator()(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) const {
    check_arity(name, nlhs, nrhs, sizeof...(Kinds), std::is_void_v<Result> ? 0 : 1);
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
      mxArray* handle = slots.put(mxCreateDoubleMatrix(1, 1, mxCOMPLEX));
      Result object = call();
      void* address = adopt(object);
      _put_pointer(handle, &address, class_info<T>::type_code);
    } else if constexpr (std::is_same_v<Result, const char*>) {
      const char* text = call();
      slots.put(mxCreateString(text));
    } else {
      double* out = mxGetPr(slots.put(mxCreateDoubleMatrix(1, 1, mxREAL)));
      *out = static_cast<double>(call());
    }
    slots.keep();
  }
};

template <class... Kinds, class Op>
constexpr single_call<Op, Kinds...> once(const char* name, std::tuple<Kinds...> kinds, Op op) {
  return {name, kinds, op};
}

// Destroys the object of a single handle; a null address does nothing.
template <class T>
constexpr auto destructor(const char* name) {
  return once(name, args(object_arg<T>{"THIS", true}), &destroy<T>);
}

// ---- vectorised form ---------------------------------------------------

// The slot that makes and fills an output of each kind.
template <class Out>
struct slot_for;
template <class T>
struct slot_for<result<T>> {
  using type = value_slot<T>;
};
template <class T, std::size_t J>
struct slot_for<result_like<T, J>> {
  using type = value_slot<T>;
};
template <class T>
struct slot_for<new_objects<T>> {
  using type = objects_slot<T>;
};

// The largest constant fixed dimension count among the outputs: the vector
// dimensions of the call must fit beside it in four entries. An output like
// argument J has J's fixed dimension count, broadcast or not.
template <class Out, class Kinds>
constexpr int constant_fixed(const Out&, const Kinds&) { return 0; }
template <class T, class Kinds>
constexpr int constant_fixed(const result<T>& out, const Kinds&) { return out.fixed_count; }
template <class T, std::size_t J, class Kinds>
constexpr int constant_fixed(const result_like<T, J>&, const Kinds&) {
  return fixed_dims<std::tuple_element_t<J, Kinds>>::value;
}

// A vectorised operation may come with a block form: called once with the
// object and the element count, contiguous inputs and outputs, when THIS is a
// single object, every number is a full-length double array and every output
// a plain double array. It must give the bits of the element loop.
struct no_block {};

// Ready for the block form: one object for every element, or numbers one per
// element, contiguous.
template <class Kind>
struct is_object_arg : std::false_type {};
template <class T>
struct is_object_arg<object_arg<T>> : std::true_type {};

template <class Kind>
bool block_ready(const vector_loader<Kind>& loaded) {
  if constexpr (is_object_arg<Kind>::value) return loaded.single();
  else return loaded.stride() == 1;
}

// An argument with fixed dimensions whose blocks are empty, such as a 0 x n
// matrix given as n vectors: no pass has anything to hand the operation.
template <class Kind>
bool empty_blocks(const vector_loader<Kind>& loaded) {
  if constexpr (fixed_dims<Kind>::value > 0) return loaded.fixed(0) * loaded.fixed(1) == 0;
  else return false;
}

template <class Op, class Kinds, class Outs, class Block = no_block>
struct vector_call;

template <class Op, class... Kinds, class... Outs, class Block>
struct vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>, Block> {
  const char* name;
  std::tuple<Kinds...> kinds;
  std::tuple<Outs...> outs;
  Op op;
  Block block{};

  using loaders = std::tuple<std::optional<vector_loader<Kinds>>...>;
  using slots_t = std::tuple<std::optional<typename slot_for<Outs>::type>...>;

  void operator()(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) const {
    check_arity(name, nlhs, nrhs, sizeof...(Kinds), sizeof...(Outs));
    run(plhs, prhs, std::index_sequence_for<Kinds...>{}, std::index_sequence_for<Outs...>{});
  }

 private:
  template <std::size_t... I, std::size_t... K>
  void run(mxArray* plhs[], const mxArray* prhs[], std::index_sequence<I...>,
           std::index_sequence<K...>) const {
    const int output_fixed = std::max({0, constant_fixed(std::get<K>(outs), kinds)...});
    VectorShape shape;
    loaders loaded;
    (std::get<I>(loaded).emplace(std::get<I>(kinds), prhs[I + 1], shape, output_fixed), ...);

    output_slots arrays(plhs);
    slots_t slots;
    (make_slot(std::get<K>(slots), std::get<K>(outs), arrays, shape, loaded), ...);

    // The vector shape may count passes by the billion with nothing in them
    // (v = zeros (0, 1e9) given as vectors): when the blocks are empty, no
    // pass is made.
    const bool nothing_to_do = (empty_blocks(*std::get<I>(loaded)) || ... || false);
    const std::size_t n = nothing_to_do ? 0 : shape.elements();
    if constexpr (!std::is_same_v<Block, no_block>) {
      if (n > 1 && (block_ready(*std::get<I>(loaded)) && ...)) {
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

  template <class Slot, class T>
  static void make_slot(Slot& slot, const result<T>& out, output_slots& arrays,
                        const VectorShape& shape, const loaders&) {
    slot.emplace(arrays, shape, out.fixed_count, out.fixed);
  }
  template <class Slot, class T, std::size_t J>
  static void make_slot(Slot& slot, const result_like<T, J>&, output_slots& arrays,
                        const VectorShape& shape, const loaders& loaded) {
    constexpr int f = fixed_dims<std::tuple_element_t<J, std::tuple<Kinds...>>>::value;
    const std::size_t fixed[2] = {std::get<J>(loaded)->fixed(0), std::get<J>(loaded)->fixed(1)};
    slot.emplace(arrays, shape, f, fixed);
  }
  template <class Slot, class T>
  static void make_slot(Slot& slot, const new_objects<T>&, output_slots& arrays,
                        const VectorShape& shape, const loaders&) {
    slot.emplace(arrays, shape);
  }
};

template <class... Kinds, class... Outs, class Op>
constexpr vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>> vectorised(
    const char* name, std::tuple<Kinds...> kinds, std::tuple<Outs...> outs, Op op) {
  return {name, kinds, outs, op};
}

// With a block form; THIS comes first, then double numbers without fixed
// dimensions, and the outputs are plain doubles.
template <class... Kinds, class... Outs, class Op, class Block>
constexpr vector_call<Op, std::tuple<Kinds...>, std::tuple<Outs...>, Block> vectorised(
    const char* name, std::tuple<Kinds...> kinds, std::tuple<Outs...> outs, Op op, Block block) {
  static_assert((std::is_same_v<Outs, result<double>> && ...), "block outputs are plain doubles");
  return {name, kinds, outs, op, block};
}

// A table entry: the plain function the gateway calls for a declared wrapper.
template <const auto& Declaration>
void entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  Declaration(nlhs, plhs, nrhs, prhs);
}

}  // namespace binding

#endif
