// The camera's parameters: the nine values of the unified sphere model and
// the values derived from them, computed once when they are built and never
// changed afterwards.  Both camera classes derive from this type, so the
// model's members are listed here alone, and the kernels and block forms take
// a camera as it is.
#ifndef CAMERA_PARAMETERS_H
#define CAMERA_PARAMETERS_H

#include "unified_sphere.h"

namespace unified_sphere {

struct Parameters {
  // The nine values in the model's order.  Derives the plane map (one
  // division each) and runs the distortion test; prints nothing.
  Parameters(double xi_, double k1_, double k2_, double p1_, double p2_, double gamma1_,
             double gamma2_, double u0_, double v0_)
      : xi(xi_), k1(k1_), k2(k2_), p1(p1_), p2(p2_), gamma1(gamma1_), gamma2(gamma2_),
        u0(u0_), v0(v0_), plane_scale_u(plane_scale(gamma1_)),
        plane_offset_u(plane_offset(gamma1_, u0_)), plane_scale_v(plane_scale(gamma2_)),
        plane_offset_v(plane_offset(gamma2_, v0_)),
        distortion_free(is_distortion_free(k1_, k2_, p1_, p2_)) {}

  const double xi;              // mirror parameter
  const double k1, k2;          // radial distortion of r² and r⁴
  const double p1, p2;          // tangential distortion
  const double gamma1, gamma2;  // generalised focal lengths, pixels
  const double u0, v0;          // principal point, pixels
  const double plane_scale_u;   // 1 / gamma1
  const double plane_offset_u;  // −u0 / gamma1
  const double plane_scale_v;   // 1 / gamma2
  const double plane_offset_v;  // −v0 / gamma2
  const bool distortion_free;   // k1, k2, p1 and p2 all compare equal to 0
};

// The camera of nine numbers in the model's order (xi, k1, k2, p1, p2,
// gamma1, gamma2, u0, v0), as the camera classes' constructors make it.
inline Parameters parameters_from_numbers(const double* p) {
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
}

}  // namespace unified_sphere

#endif  // CAMERA_PARAMETERS_H
