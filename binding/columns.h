// A vectorised argument as a block operation sees it: one value for each
// element of the call, or one value for all of them (broadcast). Free of the
// host, so that the loops a block operation hands it to can take it as it is.
#ifndef BINDING_COLUMNS_H
#define BINDING_COLUMNS_H

#include <cstddef>

namespace binding {

template <class T>
struct column {
  const T* data;
  std::size_t stride;  // 1: a value per element; 0: one for all

  T operator[](std::size_t i) const { return data[i * stride]; }
  bool broadcast() const { return stride == 0; }
  // Whether ok holds for the value of every one of n elements (for the one
  // value of a broadcast column, even when n is 0).
  template <class Test>
  bool all(std::size_t n, Test ok) const {
    const std::size_t distinct = broadcast() ? 1 : n;
    for (std::size_t i = 0; i < distinct; ++i)
      if (!ok(data[i])) return false;
    return true;
  }
};

}  // namespace binding

#endif
