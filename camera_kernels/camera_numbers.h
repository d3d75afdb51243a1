// A camera given as its nine numbers xi, k1, k2, p1, p2, gamma1, gamma2, u0,
// v0, with the derived members as the camera classes' constructors make them.
#ifndef CAMERA_KERNELS_CAMERA_NUMBERS_H
#define CAMERA_KERNELS_CAMERA_NUMBERS_H

#include "camera/parameters.h"

namespace kernels {

inline unified_sphere::Parameters camera_from_numbers(const double (&p)[9]) {
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_CAMERA_NUMBERS_H
