// The refined lift: the fixed-step lift of a pixel moved on the unit sphere by
// Gauss-Newton steps until it projects back to its pixel within a tolerance,
// one pixel at a time, in either orientation.
//
// One step from the last kept point b, whose pixel misses the target by r:
// with J the 2 x 3 Jacobian of the pixel at b, the correction of least length
// d = J'·(J·J')⁻¹·r (the projection depends only on the direction, so d lies
// in the tangent plane; gauss_newton_step has it without forming J), and the
// candidate c = (b + t·d) / |b + t·d|.  A
// candidate is kept only when it brings the pixel closer; otherwise t is
// halved from b.  A candidate that leaves the part of the sphere the lift maps
// onto (the lift's sheet) is halved until it is back, at most 52 times, so that
// no pixel converges to the point of the other sheet with the same pixel.
//
// The result is within the tolerance or NaN: a start that is not finite, a
// pixel that has not got there after `max_steps` candidates, a singular
// Jacobian, a step that cannot be brought back onto the sheet, a rejected
// step halved until it no longer moves the point (no later candidate could
// improve the miss), or a pixel that no longer gains on its target (see
// kProgressCandidates) give NaN point and residual.  A pixel thus takes at
// most max_steps candidates, at most about 1100 after its last kept point,
// and at most 80,400 in all, whatever the camera, the tolerance and
// max_steps.  `steps` counts the candidates taken.  A start already within
// the tolerance is returned bit for bit.  The miss is measured with the orientation's space2plane (the
// Jacobian overload for the direct orientation, the pixel-only one for the
// mirrored), so the residual is the round-trip error a caller finds with it,
// to two units in the last place (ended_length).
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
  return (zo + xi > 0.0) & (1.0 + xi * zo > 0.0);
}

// The pixel of space2plane, to the last bit: the direct orientation's is the
// one its Jacobian overload computes (through the reciprocal), the mirrored
// orientation's the pixel-only one.
template <Orientation O, class Model>
inline Pixel oriented_pixel(const Model& m, const SpacePoint& p) {
  if constexpr (O == kDirect) {
    return project_by_reciprocal(m, p.x, p.y, p.z);
  } else {
    return project<kMirrored>(m, p.x, p.y, p.z);
  }
}

// The correction of least length that moves the pixel of the unit vector p by
// (ru, rv) to first order: J⁺·r = J'·(J·J')⁻¹·r, with J the 2 x 3 Jacobian
// of the pixel.  J = G·D·M, with G = diag(gamma1, gamma2), D the distortion's
// Jacobian and M the undistorted point's, so J⁺ = M⁺·D⁻¹·G⁻¹.  M⁺ is L, the
// Jacobian of the lift's sphere point with respect to the undistorted point:
// M·L = I, and L's columns are tangent to the sphere, orthogonal to p, which
// spans M's null space.  On the unit sphere, with lambda = z + xi and
// h = lambda / (1 + xi·z),
//   L = [lambda − x²·h, −x·y·h; −x·y·h, lambda − y²·h; −x·lambda·h, −y·lambda·h].
// This costs a fraction of J and J·J'.  Not finite where D is singular or at
// the fold (1 + xi·z = 0).  The mirrored projection of p is the direct one of
// −p, so its correction is the direct one at −p, negated.
template <Orientation O, class Model>
inline SpacePoint gauss_newton_step(const Model& m, const SpacePoint& p, double ru, double rv) {
  const double x = oriented<O>(p.x), y = oriented<O>(p.y), z = oriented<O>(p.z);
  const double lambda = z + m.xi;
  // The miss on the undistorted plane: D⁻¹·G⁻¹·r.
  double wx = ru * m.plane_scale_u, wy = rv * m.plane_scale_v;
  if (!m.distortion_free) {
    const double to_plane = 1.0 / lambda;
    const DistortionJacobian d = displacement_jacobian(m, x * to_plane, y * to_plane);
    const double inverse_det = 1.0 / (d.dxdmx * d.dydmy - d.dxdmy * d.dxdmy);
    const double a = wx, b = wy;
    wx = (d.dydmy * a - d.dxdmy * b) * inverse_det;
    wy = (d.dxdmx * b - d.dxdmy * a) * inverse_det;
  }
  const double h = lambda / (1.0 + m.xi * z);
  const double xh = x * h, yh = y * h;
  return {oriented<O>((lambda - x * xh) * wx - x * yh * wy),
          oriented<O>((lambda - y * yh) * wy - y * xh * wx),
          oriented<O>(-lambda * (xh * wx + yh * wy))};
}

// The point reached from b by t times the step d, back on the sphere.
inline SpacePoint along(const SpacePoint& b, double t, const SpacePoint& d) {
  return normalised({b.x + t * d.x, b.y + t * d.y, b.z + t * d.z});
}

// Combined with &, not &&, so that a loop over points can test it without a
// branch.
inline bool is_finite(const SpacePoint& p) {
  return std::isfinite(p.x) & std::isfinite(p.y) & std::isfinite(p.z);
}

// Halvings of a step that left the lift's sheet before the pixel gives up.
constexpr int kSheetHalvings = 52;

// The length of a miss (ru, rv) is std::hypot's, which costs more than the
// rest of a step.  Its square is within a few units in the last place of
// ru² + rv² wherever the squares neither overflow nor lose digits below the
// normal range, and that sum decides most comparisons alone: hypot is called
// only where two lengths (or a length and the tolerance) are too close for it
// to tell, and once for the residual a pixel ends with.  A miss of exactly
// (0, 0), which many pixels reach, has the exact square 0 and length 0.
inline double quick_square(double ru, double rv) {
  const double e2 = ru * ru + rv * rv;
  const bool zero = (ru == 0.0) & (rv == 0.0);
  return ((e2 >= 1e-280) & (e2 <= 1e280)) | zero ? e2 : std::numeric_limits<double>::quiet_NaN();
}

// std::hypot(ru, rv), which is +0 for a miss of zeros.
inline double miss_length(double ru, double rv) {
  return ru == 0.0 && rv == 0.0 ? 0.0 : std::hypot(ru, rv);
}

// Apart by more than the quick squares' error: their order is the exact one's.
inline bool clearly_apart(double a, double b) {
  return std::fabs(a - b) > 1e-13 * (a > b ? a : b);
}

// A quick square e2 and the tolerance's square tolerance2 are in the same
// order as the lengths they square: e2 is a quick square, tolerance2 one in
// quick_square's range, and the two are clearly apart.
inline bool square_decides(double e2, double tolerance2) {
  return !std::isnan(e2) & std::isfinite(tolerance2) & (tolerance2 >= 1e-280) &
         clearly_apart(e2, tolerance2);
}

// The residual of a pixel that has ended within the tolerance: the square
// root of its quick square, which is the length correctly rounded wherever the
// squares and their sum are exact (as they are for the misses of pixels near
// their target, a few bits wide) and within two units in the last place of
// hypot's otherwise.  hypot's own where there is no quick square, or where it
// lies too close to the tolerance's square for the root to be sure to stay
// within the tolerance, as hypot does.
inline double ended_length(double ru, double rv, double tolerance2) {
  const double e2 = quick_square(ru, rv);
  return square_decides(e2, tolerance2) ? std::sqrt(e2) : miss_length(ru, rv);
}

// Every kProgressCandidates candidates, a pixel still refining must have
// brought its miss down by kProgressFactor since the last such count (the
// first block of candidates is free), or it ends: its candidates creep
// towards a target they do not reach.  The miss of a pixel still refining
// lies between the largest double (2^1024) and the tolerance (at least
// 2^-1074), so that a pixel passes at most 2098 / 32 = 66 counts: 67 blocks,
// 80,400 candidates.  A pixel that gets there takes a few, or a few hundred
// near a fold of the distortion, where its steps are halved many times
// before one is kept; a rejected step is halved at most about 1100 times
// before it no longer moves the point, fewer than a block.
constexpr std::uint64_t kProgressCandidates = 1200;
constexpr double kProgressFactor = 0x1p-32;

// The pixel ends without progress: at the count after candidate `taken`, its
// best miss `best` has not come down by kProgressFactor from `mark`, the best
// miss at the last count (+inf before the first).  Otherwise `mark` becomes
// `best` at the count.
inline bool without_progress(std::uint64_t taken, double best, double& mark) {
  if ((taken + 1) % kProgressCandidates != 0) return false;
  if (!(best <= mark * kProgressFactor)) return true;
  mark = best;
  return false;
}

// Where a refinement stands before it projects its next candidate.
struct RefineState {
  SpacePoint candidate;   // to be projected
  SpacePoint best_point;  // the last kept point
  SpacePoint step;        // the step from it
  double best;            // the length of its miss; +inf before any was kept
  Pixel best_miss;        // the miss itself; +inf, +inf before any was kept
  double t;               // the fraction of the step the candidate took
  std::uint64_t taken;    // candidates taken after the start
  bool settled;           // no shorter step gives another candidate
  double mark;            // the best miss at the last count of progress; +inf before
};

// The candidate c from b along t·d, with t halved (and c taken again) while c
// is off the lift's sheet, at most kSheetHalvings times.  False where c is
// still off the sheet or not finite: the pixel then has no refined lift.
template <Orientation O>
inline bool halve_onto_sheet(double xi, const SpacePoint& b, const SpacePoint& d, double& t,
                             SpacePoint& c) {
  for (int h = 0; h < kSheetHalvings && !on_lift_sheet<O>(xi, c.z); ++h) {
    t = t / 2.0;
    c = along(b, t, d);
  }
  return on_lift_sheet<O>(xi, c.z) && is_finite(c);
}

// t·d no longer moves b: any shorter step gives b itself, so every candidate
// from here on is the one along(b, t, d) gives now.
inline bool step_vanishes(const SpacePoint& b, double t, const SpacePoint& d) {
  return (b.x + t * d.x == b.x) & (b.y + t * d.y == b.y) & (b.z + t * d.z == b.z);
}

// The refinement from `s` on, towards the pixel (u, v).
template <Orientation O, class Model>
inline RefinedLift refine_from(const Model& m, double u, double v, RefineState s,
                               double tolerance, std::uint64_t max_steps) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const SpacePoint none{nan, nan, nan};
  for (;; ++s.taken) {
    const Pixel q = oriented_pixel<O>(m, s.candidate);
    const double ru = u - q.u;
    const double rv = v - q.v;
    const double e = std::hypot(ru, rv);
    const bool kept = e < s.best;
    if (kept) {
      s.best_point = s.candidate;
      s.best = e;
      s.best_miss = {ru, rv};
    }
    if (s.best <= tolerance)
      return {s.best_point, ended_length(s.best_miss.u, s.best_miss.v, tolerance * tolerance),
              s.taken};
    if (s.taken == max_steps || !std::isfinite(s.best)) return {none, nan, s.taken};
    // Rejected, and every later candidate would be this one, rejected in turn
    // until the last: the pixel ends here, after the steps it took (a
    // tolerance beyond reach and a huge max_steps would make the wait endless).
    if (!kept && s.settled) return {none, nan, s.taken};
    if (without_progress(s.taken, s.best, s.mark)) return {none, nan, s.taken};

    // A new step from a point just kept, a shorter one from the same point.
    if (kept) {
      s.step = gauss_newton_step<O>(m, s.best_point, ru, rv);
      s.t = 1.0;
      // A step that is not finite gives no finite candidate at any length.
      if (!is_finite(s.step)) return {none, nan, s.taken};
    } else {
      s.t = s.t / 2.0;
    }
    s.candidate = along(s.best_point, s.t, s.step);
    if (!halve_onto_sheet<O>(m.xi, s.best_point, s.step, s.t, s.candidate))
      return {none, nan, s.taken};
    s.settled = step_vanishes(s.best_point, s.t, s.step);
  }
}

// Refines `start`, a point of the unit sphere on the lift's sheet, towards the
// pixel (u, v).
template <Orientation O, class Model>
inline RefinedLift refine_on_sphere(const Model& m, double u, double v, SpacePoint start,
                                    double tolerance, std::uint64_t max_steps) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (!is_finite(start)) return {{nan, nan, nan}, nan, 0};
  constexpr double inf = std::numeric_limits<double>::infinity();
  const RefineState s{start, start, {0.0, 0.0, 0.0}, inf, {inf, inf}, 1.0, 0, false, inf};
  return refine_from<O>(m, u, v, s, tolerance, max_steps);
}

// The start of the refinement: the fixed-step lift_sphere for a sphere point;
// for a ray the fixed-step ray (its eight steps), normalised to its sphere
// point, which for the mirrored orientation is the opposite one.
template <Orientation O, class Model>
inline SpacePoint refinement_start(const Model& m, LiftForm form, double u, double v) {
  if (form == LiftForm::kSphere) return lift_sphere<O>(m, u, v);
  return oriented<O>(normalised(lift_projective(m, u, v)));
}

// The ray of a sphere point: the point over its lambda = Z + xi (mirrored:
// Z − xi), so that its X and Y are the undistorted point.  NaN stays NaN.
template <Orientation O>
inline SpacePoint ray_of_sphere_point(double xi, const SpacePoint& p) {
  const double lambda = p.z + oriented<O>(xi);
  return {p.x / lambda, p.y / lambda, p.z / lambda};
}

// The refined lift_sphere or lift_projective of the pixel (u, v).  The refined
// ray is the refined sphere point over its lambda = Z + xi (mirrored: Z − xi),
// so its X and Y are the undistorted point.
template <Orientation O, class Model>
inline RefinedLift refined_lift(const Model& m, LiftForm form, double u, double v,
                                double tolerance, std::uint64_t max_steps) {
  RefinedLift r =
      refine_on_sphere<O>(m, u, v, refinement_start<O>(m, form, u, v), tolerance, max_steps);
  if (form == LiftForm::kProjective) r.point = ray_of_sphere_point<O>(m.xi, r.point);
  return r;
}

}  // namespace unified_sphere

#endif  // CAMERA_REFINEMENT_H
