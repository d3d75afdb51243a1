// Ownership of the modules' objects: a constructor wrapper hands a new object
// to the caller by registering it as live, which gives its handle word; a
// destructor wrapper forgets and destroys it.
#ifndef BINDING_OBJECTS_H
#define BINDING_OBJECTS_H

#include <cstddef>
#include <memory>
#include <vector>

#include "handles.h"

namespace binding {

// Registers the object and returns its word; the caller now owns it.
template <class T>
handle_word adopt(std::unique_ptr<T>& object) {
  const handle_word word = live_objects<T>().insert(object.get());  // may throw: still ours
  object.release();
  return word;
}

// All or nothing: either every object is registered, or none is and all are
// destroyed with `made`.
template <class T>
void adopt_all(std::vector<std::unique_ptr<T>>& made, handle_word* words) {
  std::size_t i = 0;
  try {
    for (; i < made.size(); ++i) words[i] = live_objects<T>().insert(made[i].get());
  } catch (...) {
    for (std::size_t k = 0; k < i; ++k) live_objects<T>().erase(made[k].get());
    throw;
  }
  for (auto& object : made) object.release();
}

// A null object destroys nothing.
template <class T>
void destroy(T* object) {
  if (!object) return;
  live_objects<T>().erase(object);
  delete object;
}

}  // namespace binding

#endif
