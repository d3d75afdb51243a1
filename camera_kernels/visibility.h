// Where a direction has an image in the camera, and where it has none. A
// rectification map is NaN for a direction without an image, never a finite
// wrong pixel. With z_s = P_z / |P| (for the mirrored orientation −P_z / |P|)
// a direction P has no image when
//   - z_s + xi <= 0: it lies behind the mirror's viewpoint (the projection's
//     divisor is not positive);
//   - xi > 1 and 1 + xi·z_s <= 0: it lies beyond the fold of the mirror,
//     whose near side is the one the lift maps onto;
//   - its undistorted radius r lies beyond the first maximum of the radial
//     map r ↦ r·(1 + k1·r² + k2·r⁴), where distorted points fold back over
//     nearer ones (the tangential terms are left out of this test);
//   - the image's size is known and the pixel lies outside the image, whose
//     pixels cover u in [−0.5, cols − 0.5] and v in [−0.5, rows − 0.5].
#ifndef CAMERA_KERNELS_VISIBILITY_H
#define CAMERA_KERNELS_VISIBILITY_H

#include <cmath>
#include <cstddef>
#include <limits>

#include "camera/unified_sphere.h"

namespace kernels {

// r² at the first maximum of r·(1 + k1·r² + k2·r⁴), infinity when the map
// keeps rising. With s = r² its derivative is 1 + 3·k1·s + 5·k2·s², which is
// 1 at s = 0: the maximum is its smallest positive root where it changes sign
// (a double root only touches zero, and the map rises on).
inline double fold_radius2(double k1, double k2) {
  const double none = std::numeric_limits<double>::infinity();
  if (k2 == 0.0) return k1 < 0.0 ? -1.0 / (3.0 * k1) : none;
  const double a = 5.0 * k2, b = 3.0 * k1;
  const double disc = b * b - 4.0 * a;
  if (!(disc > 0.0)) return none;
  // The roots q / a and 1 / q, without cancellation.
  const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
  const double s1 = q / a, s2 = 1.0 / q;
  double first = none;
  if (s1 > 0.0 && s1 < first) first = s1;
  if (s2 > 0.0 && s2 < first) first = s2;
  return first;
}

// What a map needs to know beside the model to tell where there is an image.
struct Visibility {
  double fold_r2;                 // fold_radius2 of the camera
  double u_min, u_max, v_min, v_max;  // the image's extent, or ±infinity

  // The image's extent when its size is known (rows and cols above 0).
  static Visibility of(double k1, double k2, std::size_t rows, std::size_t cols) {
    const double inf = std::numeric_limits<double>::infinity();
    Visibility s{fold_radius2(k1, k2), -inf, inf, -inf, inf};
    if (rows > 0 && cols > 0) {
      s.u_min = -0.5, s.u_max = static_cast<double>(cols) - 0.5;
      s.v_min = -0.5, s.v_max = static_cast<double>(rows) - 0.5;
    }
    return s;
  }
};

// The pixel of direction P, the camera's space2plane of P evaluated as the
// module evaluates it, or NaN in both coordinates where P has no image.
// Without branches, so that the compiler may run a loop over many directions
// several at a time.
template <unified_sphere::Orientation O, class Model>
inline unified_sphere::Pixel visible_pixel(const Model& m, const Visibility& s,
                                           const unified_sphere::SpacePoint& P) {
  using namespace unified_sphere;
  const double r = std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
  // z_s + xi > 0 and 1 + xi·z_s > 0 multiplied by |P| > 0: no division.
  const double z = oriented<O>(P.z);
  const PlanePoint p = space_to_undistorted<O>(m, P.x, P.y, P.z);
  const Pixel px = undistorted_to_pixel(m, p.x, p.y);
  // Each test is false for NaN; a pixel that overflowed fails the last two.
  const bool seen = (z + m.xi * r > 0.0) & (!(m.xi > 1.0) | (r + m.xi * z > 0.0)) &
                    (p.x * p.x + p.y * p.y <= s.fold_r2) &
                    (px.u >= s.u_min) & (px.u <= s.u_max) & (px.v >= s.v_min) &
                    (px.v <= s.v_max) & (std::fabs(px.u) < HUGE_VAL) &
                    (std::fabs(px.v) < HUGE_VAL);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {seen ? px.u : nan, seen ? px.v : nan};
}

}  // namespace kernels

#endif
