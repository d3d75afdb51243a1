// The refined lift: the fixed-step lift of a pixel moved on the unit sphere by
// Gauss-Newton steps until it projects back to its pixel within a tolerance,
// one pixel at a time, in either orientation.
//
// One step from the last kept point b, whose pixel misses the target by r:
// with J the 2 x 3 Jacobian of the pixel at b, the correction of least length
// d = J'·(J·J')⁻¹·r (the projection depends only on the direction, so d lies
// in the tangent plane), and the candidate c = (b + t·d) / |b + t·d|.  A
// candidate is kept only when it brings the pixel closer; otherwise t is
// halved from b.  A candidate that leaves the part of the sphere the lift maps
// onto (the lift's sheet) is halved until it is back, at most 52 times, so that
// no pixel converges to the point of the other sheet with the same pixel.
//
// The result is within the tolerance or NaN: a start that is not finite, a
// pixel that has not got there after `max_steps` candidates, a singular
// Jacobian, or a step that cannot be brought back onto the sheet give NaN
// point and residual.  A start already within the tolerance is returned bit
// for bit.  The residual is measured with the orientation's space2plane (the
// Jacobian overload for the direct orientation, the pixel-only one for the
// mirrored), so it is exactly the round-trip error a caller finds with it.
#ifndef CAMERA_REFINEMENT_H
#define CAMERA_REFINEMENT_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "unified_sphere.h"

namespace unified_sphere {

// Sphere point or projective ray.
enum class LiftForm { kSphere, kProjective };

struct RefinedLift {
  SpacePoint point;     // NaN where the pixel has no refined lift
  double residual;      // round-trip error in pixels, NaN with the point
  std::uint64_t steps;  // candidates taken after the start
};

// The point scaled to unit length.
inline SpacePoint normalised(SpacePoint p) {
  const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return {p.x / n, p.y / n, p.z / n};
}

template <Orientation O>
inline SpacePoint oriented(SpacePoint p) {
  return {oriented<O>(p.x), oriented<O>(p.y), oriented<O>(p.z)};
}

// The part of the unit sphere the lift maps onto: lambda = z + xi > 0 and,
// for xi > 1, the near side of the fold, 1 + xi·z > 0 (mirrored: xi − z > 0
// and 1 − xi·z > 0).
template <Orientation O>
inline bool on_lift_sheet(double xi, double z) {
  const double zo = oriented<O>(z);
  return zo + xi > 0.0 && 1.0 + xi * zo > 0.0;
}

// The pixel of space2plane and its Jacobian.  The mirrored projection of P is
// the direct one of −P, so its Jacobian is the direct one at −P, negated; its
// pixel is the mirrored pixel-only space2plane's.
template <Orientation O, class Model>
inline ProjectionJacobian oriented_projection(const Model& m, const SpacePoint& p) {
  if constexpr (O == kDirect) {
    return project_with_jacobian(m, p.x, p.y, p.z);
  } else {
    const ProjectionJacobian d = project_with_jacobian(m, -p.x, -p.y, -p.z);
    const Pixel q = project<kMirrored>(m, p.x, p.y, p.z);
    return {q.u, q.v, -d.dudx, -d.dvdx, -d.dudy, -d.dvdy, -d.dudz, -d.dvdz};
  }
}

// The correction of least length that moves the pixel by (ru, rv) to first
// order: J'·w with (J·J')·w = r.  Not finite where J·J' is singular.
inline SpacePoint least_norm_step(const ProjectionJacobian& j, double ru, double rv) {
  const double a = j.dudx * j.dudx + j.dudy * j.dudy + j.dudz * j.dudz;
  const double b = j.dudx * j.dvdx + j.dudy * j.dvdy + j.dudz * j.dvdz;
  const double c = j.dvdx * j.dvdx + j.dvdy * j.dvdy + j.dvdz * j.dvdz;
  const double det = a * c - b * b;
  const double wu = (c * ru - b * rv) / det;
  const double wv = (a * rv - b * ru) / det;
  return {wu * j.dudx + wv * j.dvdx, wu * j.dudy + wv * j.dvdy, wu * j.dudz + wv * j.dvdz};
}

// The point reached from b by t times the step d, back on the sphere.
inline SpacePoint along(const SpacePoint& b, double t, const SpacePoint& d) {
  return normalised({b.x + t * d.x, b.y + t * d.y, b.z + t * d.z});
}

inline bool is_finite(const SpacePoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Halvings of a step that left the lift's sheet before the pixel gives up.
constexpr int kSheetHalvings = 52;

// Refines `start`, a point of the unit sphere on the lift's sheet, towards the
// pixel (u, v).
template <Orientation O, class Model>
inline RefinedLift refine_on_sphere(const Model& m, double u, double v, SpacePoint start,
                                    double tolerance, std::uint64_t max_steps) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const RefinedLift none{{nan, nan, nan}, nan, 0};
  if (!is_finite(start)) return none;

  SpacePoint candidate = start, best_point = start, step{0.0, 0.0, 0.0};
  double best = std::numeric_limits<double>::infinity();
  double t = 1.0;
  for (std::uint64_t taken = 0;; ++taken) {
    const ProjectionJacobian j = oriented_projection<O>(m, candidate);
    const double ru = u - j.u;
    const double rv = v - j.v;
    const double e = std::hypot(ru, rv);
    const bool kept = e < best;
    if (kept) {
      best_point = candidate;
      best = e;
    }
    if (best <= tolerance) return {best_point, best, taken};
    if (taken == max_steps || !std::isfinite(best)) return {none.point, nan, taken};

    // A new step from a point just kept, a shorter one from the same point.
    if (kept) {
      step = least_norm_step(j, ru, rv);
      t = 1.0;
      // A step that is not finite gives no finite candidate at any length.
      if (!is_finite(step)) return {none.point, nan, taken};
    } else {
      t = t / 2.0;
    }
    candidate = along(best_point, t, step);
    for (int h = 0; h < kSheetHalvings && !on_lift_sheet<O>(m.xi, candidate.z); ++h) {
      t = t / 2.0;
      candidate = along(best_point, t, step);
    }
    if (!on_lift_sheet<O>(m.xi, candidate.z) || !is_finite(candidate))
      return {none.point, nan, taken};
  }
}

// The start of the refinement: the fixed-step lift_sphere for a sphere point;
// for a ray the fixed-step ray (its eight steps), normalised to its sphere
// point, which for the mirrored orientation is the opposite one.
template <Orientation O, class Model>
inline SpacePoint refinement_start(const Model& m, LiftForm form, double u, double v) {
  if (form == LiftForm::kSphere) return lift_sphere<O>(m, u, v);
  return oriented<O>(normalised(lift_projective(m, u, v)));
}

// The refined lift_sphere or lift_projective of the pixel (u, v).  The refined
// ray is the refined sphere point over its lambda = Z + xi (mirrored: Z − xi),
// so its X and Y are the undistorted point.
template <Orientation O, class Model>
inline RefinedLift refined_lift(const Model& m, LiftForm form, double u, double v,
                                double tolerance, std::uint64_t max_steps) {
  RefinedLift r =
      refine_on_sphere<O>(m, u, v, refinement_start<O>(m, form, u, v), tolerance, max_steps);
  if (form == LiftForm::kProjective) {
    const double lambda = r.point.z + oriented<O>(m.xi);
    r.point = {r.point.x / lambda, r.point.y / lambda, r.point.z / lambda};
  }
  return r;
}

}  // namespace unified_sphere

#endif  // CAMERA_REFINEMENT_H
