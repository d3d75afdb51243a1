// Rectified views: the direction that each pixel of a perspective, cylindrical,
// longitude-latitude or stereographic image looks along.
//
// A view has a mode, a camera matrix Knew (3 x 3, usually [fx s cx; 0 fy cy;
// 0 0 1]), an output size and a rotation R. For the output pixel in column j
// and row i (0-based), q = Knew⁻¹·[j; i; 1] and (a, b) = (q1, q2); the
// direction t in the view's frame is
//   perspective    t = q
//   cylindrical    t = (cos a, sin a, b)         a panorama around the z axis,
//                                                the mirror's axis: a is the
//                                                azimuth, b the height over
//                                                the unit circle
//   longlat        t = (−cos a, −sin a·cos b, sin a·sin b)
//   stereographic  t = (a·(1 − y)/2, y, b·(1 − y)/2), where y is the smaller
//                  root (−B − √(B² − 4AC)) / (2A) of A·y² + B·y + C with
//                  A = a² + b² + 4, B = −2·(a² + b²), C = a² + b² − 4
// and the direction in the camera's frame is P = R⁻¹·t.
#ifndef CAMERA_KERNELS_VIEWS_H
#define CAMERA_KERNELS_VIEWS_H

#include <cmath>
#include <cstddef>
#include <cstring>

#include "camera/unified_sphere.h"

namespace kernels {

using unified_sphere::SpacePoint;

enum class Mode { perspective, cylindrical, longlat, stereographic };

// The mode of its name ("perspective", "cylindrical", "longlat",
// "stereographic"); false for any other text.
inline bool mode_named(const char* name, Mode& mode) {
  static const struct {
    const char* name;
    Mode mode;
  } modes[] = {{"perspective", Mode::perspective},
               {"cylindrical", Mode::cylindrical},
               {"longlat", Mode::longlat},
               {"stereographic", Mode::stereographic}};
  for (const auto& m : modes)
    if (std::strcmp(name, m.name) == 0) {
      mode = m.mode;
      return true;
    }
  return false;
}

// A 3 x 3 matrix, row-major.
struct Matrix3 {
  double m[3][3];
};

// A matrix handed over column-major, as the host keeps it.
inline Matrix3 from_column_major(const double* a) {
  Matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a[i + 3 * j];
  return r;
}

inline double determinant(const Matrix3& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// How far below the largest possible |det| (the product of the rows' norms)
// the determinant of an invertible matrix may be: below it the inverse would
// be noise.
constexpr double kSingularity = 1e-12;

// The inverse by cofactors; false when a is not finite or is singular
// relative to its own size.
inline bool invert(const Matrix3& a, Matrix3& inverse) {
  const auto& m = a.m;
  double bound = 1.0;
  for (const auto& row : m) {
    for (double x : row)
      if (!std::isfinite(x)) return false;
    bound *= std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
  }
  const double det = determinant(a);
  if (!(std::fabs(det) > kSingularity * bound) || !std::isfinite(det)) return false;
  auto& r = inverse.m;
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  for (const auto& row : r)
    for (double x : row)
      if (!std::isfinite(x)) return false;
  return true;
}

// How far R'·R may be from the identity, entry by entry, for R to count as a
// rotation; its determinant must be positive as well.
constexpr double kRotationTolerance = 1e-6;

inline bool is_rotation(const Matrix3& r) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot = r.m[0][i] * r.m[0][j] + r.m[1][i] * r.m[1][j] + r.m[2][i] * r.m[2][j];
      if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= kRotationTolerance)) return false;
    }
  return determinant(r) > 0.0;
}

inline SpacePoint times(const Matrix3& a, double x, double y, double z) {
  const auto& m = a.m;
  return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
          m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

// Row k of q = Knew⁻¹·[j; i; 1]. Where the entry for i is zero (a through
// Knew without skew) the value does not depend on i: 0·i is +0 for every row,
// so a table over the columns holds exactly the per-pixel value.
inline double q_entry(const Matrix3& k_inv, int k, double i, double j) {
  return k_inv.m[k][0] * j + k_inv.m[k][1] * i + k_inv.m[k][2];
}

inline SpacePoint cylindrical(double cos_a, double sin_a, double b) { return {cos_a, sin_a, b}; }

inline SpacePoint longlat(double cos_a, double sin_a, double cos_b, double sin_b) {
  return {-cos_a, -sin_a * cos_b, sin_a * sin_b};
}

inline SpacePoint stereographic(double a, double b) {
  const double rho2 = a * a + b * b;
  const double A = rho2 + 4.0;
  const double B = -2.0 * rho2;
  const double C = rho2 - 4.0;
  const double y = (-B - std::sqrt(B * B - 4.0 * A * C)) / (2.0 * A);
  return {a * (1.0 - y) / 2.0, y, b * (1.0 - y) / 2.0};
}

}  // namespace kernels

#endif
