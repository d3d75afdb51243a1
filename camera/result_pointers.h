// The camera classes hand each result out through a pointer to one double;
// these write a kernel's result that way.
#ifndef CAMERA_RESULT_POINTERS_H
#define CAMERA_RESULT_POINTERS_H

#include "unified_sphere.h"

namespace unified_sphere {

inline void store(PlanePoint p, double* x, double* y) {
  *x = p.x;
  *y = p.y;
}

inline void store(Pixel p, double* u, double* v) {
  *u = p.u;
  *v = p.v;
}

inline void store(SpacePoint p, double* x, double* y, double* z) {
  *x = p.x;
  *y = p.y;
  *z = p.z;
}

}  // namespace unified_sphere

#endif  // CAMERA_RESULT_POINTERS_H
