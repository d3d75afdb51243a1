// The refined lift of many pixels of one camera at once, bit for bit what
// refined_lift (refinement.h) gives pixel by pixel.  The pixels go in batches;
// each pass projects every pixel still refining in one loop without branches
// (which the compiler evaluates several points at a time), then takes the
// per-pixel decisions, and keeps only the pixels that go on.  A pixel's steps
// thus depend on each other, but pixels of a pass do not, so the processor is
// never left waiting on one pixel's chain of divisions and roots.
#ifndef CAMERA_REFINEMENT_BLOCK_H
#define CAMERA_REFINEMENT_BLOCK_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "blocks.h"
#include "refinement.h"

namespace unified_sphere {

// Pixels per batch: the batch's state stays in the first-level cache.
constexpr std::size_t kRefineBatch = 128;

// The state of the pixels of one batch still refining, one slot each, kept
// contiguous: slot j holds pixel id[j].
struct RefineBatch {
  std::size_t id[kRefineBatch];
  double u[kRefineBatch], v[kRefineBatch];              // targets
  double cx[kRefineBatch], cy[kRefineBatch], cz[kRefineBatch];  // candidate
  double bx[kRefineBatch], by[kRefineBatch], bz[kRefineBatch];  // last kept point
  double dx[kRefineBatch], dy[kRefineBatch], dz[kRefineBatch];  // step from it
  double t[kRefineBatch];
  double best[kRefineBatch], bru[kRefineBatch], brv[kRefineBatch];  // quick square, miss
  // Of the latest candidates: the miss, its quick square, and the step from them.
  double ru[kRefineBatch], rv[kRefineBatch], e[kRefineBatch];
  double nx[kRefineBatch], ny[kRefineBatch], nz[kRefineBatch];

  void move(std::size_t from, std::size_t to) {
    id[to] = id[from];
    u[to] = u[from], v[to] = v[from];
    cx[to] = cx[from], cy[to] = cy[from], cz[to] = cz[from];
    bx[to] = bx[from], by[to] = by[from], bz[to] = bz[from];
    dx[to] = dx[from], dy[to] = dy[from], dz[to] = dz[from];
    t[to] = t[from];
    best[to] = best[from], bru[to] = bru[from], brv[to] = brv[from];
  }
};

struct RefineOutputs {
  double *X, *Y, *Z, *residual, *steps;
  void put(std::size_t i, const SpacePoint& p, double r, std::uint64_t s) const {
    X[i] = p.x, Y[i] = p.y, Z[i] = p.z, residual[i] = r, steps[i] = static_cast<double>(s);
  }
};

// The length of a miss (ru, rv) is std::hypot's, which costs more than the
// rest of a step.  Its square is within a few units in the last place of
// ru² + rv² wherever the squares neither overflow nor lose digits below the
// normal range, and that sum decides most comparisons alone: hypot is called
// only where two lengths (or a length and the tolerance) are too close for it
// to tell, and once for the residual a pixel ends with.  A miss of exactly
// (0, 0), which many pixels reach, has the exact square 0 and length 0.
inline double quick_square(double ru, double rv) {
  const double e2 = ru * ru + rv * rv;
  const bool zero = ru == 0.0 && rv == 0.0;
  return (e2 >= 1e-280 && e2 <= 1e280) || zero ? e2 : std::numeric_limits<double>::quiet_NaN();
}

// std::hypot(ru, rv), which is +0 for a miss of zeros.
inline double miss_length(double ru, double rv) {
  return ru == 0.0 && rv == 0.0 ? 0.0 : std::hypot(ru, rv);
}

// Apart by more than the quick squares' error: their order is the exact one's.
inline bool clearly_apart(double a, double b) {
  return std::fabs(a - b) > 1e-13 * (a > b ? a : b);
}

// hypot(ru, rv) < hypot(bru, brv), given their quick squares e2 and best2
// (best2 is +inf, exactly, before any candidate was kept; NaN: no quick square).
inline bool shorter(double e2, double best2, double ru, double rv, double bru, double brv) {
  if (!std::isnan(e2) && !std::isnan(best2)) {
    if (best2 == std::numeric_limits<double>::infinity()) return true;
    if (clearly_apart(e2, best2)) return e2 < best2;
  }
  return std::hypot(ru, rv) < std::hypot(bru, brv);
}

// hypot(bru, brv) <= tolerance, with tolerance2 its square.
inline bool within(double best2, double bru, double brv, double tolerance, double tolerance2) {
  if (!std::isnan(best2) && std::isfinite(tolerance2) && tolerance2 >= 1e-280 &&
      clearly_apart(best2, tolerance2))
    return best2 <= tolerance2;
  return std::hypot(bru, brv) <= tolerance;
}

// hypot(bru, brv) is finite.
inline bool finite_length(double best2, double bru, double brv) {
  if (!std::isnan(best2)) return std::isfinite(best2);
  return std::isfinite(std::hypot(bru, brv));
}

// The starts of n <= kRefineBatch pixels (refinement_start), through the
// block lifts.
template <Orientation O>
inline void refinement_starts(const Parameters& m, LiftForm form, std::size_t n, In u, In v,
                              Out x, Out y, Out z) {
  if (form == LiftForm::kSphere) {
    lift_sphere_block<O>(m, n, u, v, x, y, z);
    return;
  }
  lift_projective_block(m, n, u, v, x, y, z);
  for (std::size_t i = 0; i < n; ++i) {
    const SpacePoint s = oriented<O>(normalised({x[i], y[i], z[i]}));
    x[i] = s.x, y[i] = s.y, z[i] = s.z;
  }
}

// The sphere point of pixel i of the batch ends as `p`: as it is, or over its
// lambda for a ray.
template <Orientation O>
inline void finish(const Parameters& m, LiftForm form, const RefineOutputs& out, std::size_t i,
                   SpacePoint p, double residual, std::uint64_t steps) {
  if (form == LiftForm::kProjective) {
    const double lambda = p.z + oriented<O>(m.xi);
    p = {p.x / lambda, p.y / lambda, p.z / lambda};
  }
  out.put(i, p, residual, steps);
}

// n <= kRefineBatch pixels; the outputs are indexed like u and v.
template <Orientation O, class Known>
inline void refine_batch(const Known& k, LiftForm form, std::size_t n, In u, In v,
                         double tolerance, std::uint64_t max_steps, const RefineOutputs& out,
                         RefineBatch& s) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const SpacePoint none{nan, nan, nan};
  const Parameters& m = k;
  const double tolerance2 = tolerance * tolerance;
  refinement_starts<O>(m, form, n, u, v, s.cx, s.cy, s.cz);
  // The pixels with a finite start take the first slots.
  std::size_t active = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const SpacePoint c{s.cx[i], s.cy[i], s.cz[i]};
    s.id[active] = i;
    s.u[active] = u[i], s.v[active] = v[i];
    s.cx[active] = c.x, s.cy[active] = c.y, s.cz[active] = c.z;
    s.bx[active] = c.x, s.by[active] = c.y, s.bz[active] = c.z;
    s.dx[active] = s.dy[active] = s.dz[active] = 0.0;
    s.t[active] = 1.0;
    s.best[active] = s.bru[active] = s.brv[active] = std::numeric_limits<double>::infinity();
    const bool finite = is_finite(c);
    if (!finite) out.put(i, none, nan, 0);
    active += finite;
  }

  for (std::uint64_t taken = 0; active > 0; ++taken) {
    // Branch-free passes over every pixel still refining: its candidate's
    // pixel and Jacobian, the miss, and the step a kept candidate would take.
    for (std::size_t a = 0; a < active; ++a) {
      const ProjectionJacobian j = oriented_projection<O>(k, SpacePoint{s.cx[a], s.cy[a], s.cz[a]});
      s.ru[a] = s.u[a] - j.u;
      s.rv[a] = s.v[a] - j.v;
      s.e[a] = quick_square(s.ru[a], s.rv[a]);
      const SpacePoint d = least_norm_step(j, s.ru[a], s.rv[a]);
      s.nx[a] = d.x, s.ny[a] = d.y, s.nz[a] = d.z;
    }

    // The decisions of refine_on_sphere, pixel by pixel.
    std::size_t going = 0;
    for (std::size_t a = 0; a < active; ++a) {
      const std::size_t i = s.id[a];
      const bool kept = shorter(s.e[a], s.best[a], s.ru[a], s.rv[a], s.bru[a], s.brv[a]);
      if (kept) {
        s.bx[a] = s.cx[a], s.by[a] = s.cy[a], s.bz[a] = s.cz[a];
        s.best[a] = s.e[a], s.bru[a] = s.ru[a], s.brv[a] = s.rv[a];
      }
      if (within(s.best[a], s.bru[a], s.brv[a], tolerance, tolerance2)) {
        finish<O>(m, form, out, i, {s.bx[a], s.by[a], s.bz[a]}, miss_length(s.bru[a], s.brv[a]),
                  taken);
        continue;
      }
      if (taken == max_steps || !finite_length(s.best[a], s.bru[a], s.brv[a])) {
        out.put(i, none, nan, taken);
        continue;
      }
      if (kept) {
        if (!is_finite({s.nx[a], s.ny[a], s.nz[a]})) {
          out.put(i, none, nan, taken);
          continue;
        }
        s.dx[a] = s.nx[a], s.dy[a] = s.ny[a], s.dz[a] = s.nz[a];
        s.t[a] = 1.0;
      } else {
        s.t[a] = s.t[a] / 2.0;
      }
      if (going != a) s.move(a, going);
      ++going;
    }
    active = going;

    // The candidates, then the few that left the lift's sheet shortened.
    for (std::size_t a = 0; a < active; ++a) {
      const SpacePoint c = along({s.bx[a], s.by[a], s.bz[a]}, s.t[a], {s.dx[a], s.dy[a], s.dz[a]});
      s.cx[a] = c.x, s.cy[a] = c.y, s.cz[a] = c.z;
    }
    going = 0;
    for (std::size_t a = 0; a < active; ++a) {
      if (!on_lift_sheet<O>(m.xi, s.cz[a]) || !is_finite({s.cx[a], s.cy[a], s.cz[a]})) {
        const SpacePoint b{s.bx[a], s.by[a], s.bz[a]}, d{s.dx[a], s.dy[a], s.dz[a]};
        SpacePoint c{s.cx[a], s.cy[a], s.cz[a]};
        for (int h = 0; h < kSheetHalvings && !on_lift_sheet<O>(m.xi, c.z); ++h) {
          s.t[a] = s.t[a] / 2.0;
          c = along(b, s.t[a], d);
        }
        if (!on_lift_sheet<O>(m.xi, c.z) || !is_finite(c)) {
          out.put(s.id[a], none, nan, taken);
          continue;
        }
        s.cx[a] = c.x, s.cy[a] = c.y, s.cz[a] = c.z;
      }
      if (going != a) s.move(a, going);
      ++going;
    }
    active = going;
  }
}

// The refined lift of n pixels of one camera; `scratch` is the batch state,
// reused from batch to batch.
template <Orientation O>
inline void refine_lift_block(const Parameters& m, LiftForm form, std::size_t n, In u, In v,
                              double tolerance, std::uint64_t max_steps, RefineOutputs out,
                              RefineBatch& scratch) {
  with_known_distortion(m, [&](const auto& k) {
    for (std::size_t begin = 0; begin < n; begin += kRefineBatch) {
      const std::size_t count = n - begin < kRefineBatch ? n - begin : kRefineBatch;
      const RefineOutputs part{out.X + begin, out.Y + begin, out.Z + begin,
                               out.residual + begin, out.steps + begin};
      refine_batch<O>(k, form, count, u + begin, v + begin, tolerance, max_steps, part, scratch);
    }
  });
}

}  // namespace unified_sphere

#endif  // CAMERA_REFINEMENT_BLOCK_H
