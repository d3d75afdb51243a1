// The refined lift of many pixels of one camera at once, bit for bit what
// refined_lift (refinement.h) gives pixel by pixel.  The pixels go in batches
// that step in lockstep: every pass projects, judges and moves every pixel of
// the batch in loops without branches, which the compiler evaluates several
// pixels at a time; a pixel that has ended is carried along unchanged.  The
// rare pixel that the quick tests below cannot judge, or whose step leaves
// the lift's sheet, is handled on its own within the pass.  Once only a few
// pixels of a batch are still refining, they finish one at a time
// (refine_from), so that a slow pixel does not hold the whole batch.
#ifndef CAMERA_REFINEMENT_BLOCK_H
#define CAMERA_REFINEMENT_BLOCK_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "blocks.h"
#include "refinement.h"

namespace unified_sphere {

// Pixels per batch: the batch's state stays in the first-level cache.
constexpr std::size_t kRefineBatch = 64;
// Pixels still refining at or below which a batch finishes them one by one.
constexpr std::size_t kRefineTail = 6;

// The state of the pixels of one batch, one lane each.  Flags are 0 or 1 in
// 64-bit integers, as wide as the numbers, so that the loops stay vectorised.
struct RefineBatch {
  double u[kRefineBatch], v[kRefineBatch];                        // targets
  double cx[kRefineBatch], cy[kRefineBatch], cz[kRefineBatch];  // candidate
  double bx[kRefineBatch], by[kRefineBatch], bz[kRefineBatch];  // last kept point
  double dx[kRefineBatch], dy[kRefineBatch], dz[kRefineBatch];  // step from it
  double t[kRefineBatch];
  double best[kRefineBatch], bru[kRefineBatch], brv[kRefineBatch];  // quick square, miss
  std::int64_t going[kRefineBatch];   // still refining
  std::int64_t within[kRefineBatch];  // ended within the tolerance
  std::uint64_t steps[kRefineBatch];  // candidates taken when it ended
  // Of the latest candidates: the miss, its quick square, the step from them,
  // and the pass's verdict.
  double ru[kRefineBatch], rv[kRefineBatch], e[kRefineBatch];
  double nx[kRefineBatch], ny[kRefineBatch], nz[kRefineBatch], half_t[kRefineBatch];
  std::int64_t kept[kRefineBatch], done[kRefineBatch], finite[kRefineBatch], unsure[kRefineBatch];
  std::int64_t stepping[kRefineBatch];  // goes on with a new step
  std::int64_t settled[kRefineBatch];   // RefineState::settled
  double mark[kRefineBatch];            // RefineState::mark
};

struct RefineOutputs {
  double *X, *Y, *Z, *residual, *steps;
  void put(std::size_t i, const SpacePoint& p, double r, std::uint64_t s) const {
    X[i] = p.x, Y[i] = p.y, Z[i] = p.z, residual[i] = r, steps[i] = static_cast<double>(s);
  }
};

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
  if (square_decides(best2, tolerance2)) return best2 <= tolerance2;
  return std::hypot(bru, brv) <= tolerance;
}

// hypot(bru, brv) is finite.
inline bool finite_length(double best2, double bru, double brv) {
  if (!std::isnan(best2)) return std::isfinite(best2);
  return std::isfinite(std::hypot(bru, brv));
}

// The starts of n <= kRefineBatch pixels (refinement_start) in the
// candidates: the fixed-step lift_sphere, or the fixed-step ray normalised
// to its sphere point.
template <Orientation O, class Known>
inline void refinement_starts(const Known& k, LiftForm form, std::size_t n, In u, In v,
                              RefineBatch& s) {
  const double xi = k.xi;
  if (form == LiftForm::kSphere) {
    undistort_lanes<kSphereSteps>(k, n, u, v, s.bx, s.by, s.cx, s.cy);
    for (std::size_t i = 0; i < n; ++i) {
      const SpacePoint c = sphere_point<O>(xi, s.cx[i], s.cy[i]);
      s.cx[i] = c.x, s.cy[i] = c.y, s.cz[i] = c.z;
    }
  } else {
    undistort_lanes<kProjectiveSteps>(k, n, u, v, s.bx, s.by, s.cx, s.cy);
    for (std::size_t i = 0; i < n; ++i) {
      const SpacePoint c = oriented<O>(normalised(ray(xi, s.cx[i], s.cy[i])));
      s.cx[i] = c.x, s.cy[i] = c.y, s.cz[i] = c.z;
    }
  }
}

// The branch-free loops below combine their tests with & and |, which the
// compiler turns into masks, where && and || would be branches.

// `which` (0 or 1) ? a : b, bit for bit, as a blend of the two.  Written as
// `which ? a : b` into an array that holds b, the choice is taken for a store
// made only when `which` holds, which the compiler makes of masked loads and
// stores, many times slower than a blend.
inline double choose(std::int64_t which, double a, double b) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(which);
  std::uint64_t bits_a, bits_b;
  std::memcpy(&bits_a, &a, sizeof a);
  std::memcpy(&bits_b, &b, sizeof b);
  const std::uint64_t bits = (bits_a & mask) | (bits_b & ~mask);
  double chosen;
  std::memcpy(&chosen, &bits, sizeof chosen);
  return chosen;
}

// The loops go over groups of lanes, one vector wide, and skip a group none
// of whose lanes has anything to do: late in a batch most have ended.
constexpr std::size_t kGroup = 4;
static_assert(kRefineBatch % kGroup == 0, "a batch is whole groups");

// A loop over the lanes of one group stays a loop, which the compiler
// vectorises; unrolled first (as it is in the clones of camera/blocks.h), it
// would be left scalar.
#define KEEP_GROUP_LOOP _Pragma("GCC unroll 1")

inline bool any_in_group(const std::int64_t* flag, std::size_t g) {
  return (flag[g] | flag[g + 1] | flag[g + 2] | flag[g + 3]) != 0;
}

// Branch-free within a group: the pixels of the candidates still refining,
// their misses and the misses' quick squares.
template <Orientation O, class Known>
inline void project_candidates(const Known& k, std::size_t lanes, RefineBatch& s) {
  for (std::size_t g = 0; g < lanes; g += kGroup) {
    if (!any_in_group(s.going, g)) continue;
    KEEP_GROUP_LOOP
    for (std::size_t a = g; a < g + kGroup; ++a) {
      const Pixel p = oriented_pixel<O>(k, SpacePoint{s.cx[a], s.cy[a], s.cz[a]});
      s.ru[a] = s.u[a] - p.u;
      s.rv[a] = s.v[a] - p.v;
      s.e[a] = quick_square(s.ru[a], s.rv[a]);
    }
  }
}

// Branch-free: the verdict of refine_from on every lane's candidate where the
// quick squares tell it (kept, done, and a best miss of finite length), and
// the lanes where they do not (returns whether there are any).
// `quick_tolerance`: the tolerance's square can be compared with them.
inline bool judge_quickly(std::size_t lanes, double tolerance2, bool quick_tolerance,
                          RefineBatch& s) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::int64_t unsure = 0;
  for (std::size_t a = 0; a < lanes; ++a) {
    const double e2 = s.e[a], best2 = s.best[a];
    const bool first = best2 == inf;
    const bool kept = first | (e2 < best2);
    const double kept_best2 = kept ? e2 : best2;
    const bool sure = !std::isnan(e2) & !std::isnan(best2) & (first | clearly_apart(e2, best2)) &
                      quick_tolerance & clearly_apart(kept_best2, tolerance2);
    s.kept[a] = kept;
    s.done[a] = kept_best2 <= tolerance2;
    s.finite[a] = 1;  // what a candidate judged here keeps has a finite length
    s.unsure[a] = s.going[a] & !sure;
    unsure |= s.unsure[a];
    // Computed here, where nothing is selected, for a candidate not kept.
    s.half_t[a] = s.t[a] / 2.0;
  }
  return unsure != 0;
}

// The verdict of one lane that the quick squares could not tell, with hypot.
inline void judge_exactly(std::size_t a, double tolerance, double tolerance2, RefineBatch& s) {
  const bool kept = shorter(s.e[a], s.best[a], s.ru[a], s.rv[a], s.bru[a], s.brv[a]);
  const double best2 = kept ? s.e[a] : s.best[a];
  const double bru = kept ? s.ru[a] : s.bru[a], brv = kept ? s.rv[a] : s.brv[a];
  s.kept[a] = kept;
  s.done[a] = within(best2, bru, brv, tolerance, tolerance2);
  s.finite[a] = finite_length(best2, bru, brv);
}

// Branch-free within a group: the lanes that go on from a point just kept
// take a new step, from the Jacobian at that point.
template <Orientation O, class Known>
inline void new_steps(const Known& k, std::size_t lanes, bool last, RefineBatch& s) {
  for (std::size_t a = 0; a < lanes; ++a)
    s.stepping[a] = s.going[a] & s.kept[a] & (s.done[a] ^ 1) & s.finite[a] & !last;
  for (std::size_t g = 0; g < lanes; g += kGroup) {
    if (!any_in_group(s.stepping, g)) continue;
    KEEP_GROUP_LOOP
    for (std::size_t a = g; a < g + kGroup; ++a) {
      const SpacePoint d = gauss_newton_step<O>(k, {s.cx[a], s.cy[a], s.cz[a]}, s.ru[a], s.rv[a]);
      s.nx[a] = d.x, s.ny[a] = d.y, s.nz[a] = d.z;
    }
  }
}

// Branch-free: the verdicts carried out on the lanes still refining; returns
// how many go on.  A lane ends within the tolerance, or lost: at the last
// step, with a best miss of no finite length, or with a new step that is not
// finite (which gives no finite candidate at any length).
inline std::size_t apply_verdicts(std::size_t lanes, std::uint64_t taken, bool last,
                                  RefineBatch& s) {
  std::size_t going = 0;
  for (std::size_t a = 0; a < lanes; ++a) {
    const std::int64_t on = s.going[a], keep = on & s.kept[a];
    s.bx[a] = choose(keep, s.cx[a], s.bx[a]);
    s.by[a] = choose(keep, s.cy[a], s.by[a]);
    s.bz[a] = choose(keep, s.cz[a], s.bz[a]);
    s.best[a] = choose(keep, s.e[a], s.best[a]);
    s.bru[a] = choose(keep, s.ru[a], s.bru[a]);
    s.brv[a] = choose(keep, s.rv[a], s.brv[a]);
    // A new step from a point just kept, a shorter one from the same point.
    s.dx[a] = choose(keep, s.nx[a], s.dx[a]);
    s.dy[a] = choose(keep, s.ny[a], s.dy[a]);
    s.dz[a] = choose(keep, s.nz[a], s.dz[a]);
    s.t[a] = choose(keep, 1.0, choose(on, s.half_t[a], s.t[a]));
    const std::int64_t goes_on = s.stepping[a] & is_finite({s.nx[a], s.ny[a], s.nz[a]});
    const std::int64_t rejected = on & (s.kept[a] ^ 1) & (s.done[a] ^ 1) & s.finite[a] & !last;
    // A rejected candidate that no shorter step changes ends the lane as
    // refine_from ends it, after the steps taken.
    const std::int64_t settled = rejected & s.settled[a];
    const std::int64_t next = goes_on | (rejected & (settled ^ 1));
    s.within[a] |= on & s.done[a];
    s.steps[a] = on & (next ^ 1) ? taken : s.steps[a];
    s.going[a] = next;
    going += next;
  }
  return going;
}

// Branch-free within a group: the next candidates of the lanes still
// refining; returns whether one has left the lift's sheet (or is not finite).
template <Orientation O>
inline bool next_candidates(std::size_t lanes, double xi, RefineBatch& s) {
  std::int64_t off = 0;
  for (std::size_t g = 0; g < lanes; g += kGroup) {
    if (!any_in_group(s.going, g)) continue;
    KEEP_GROUP_LOOP
    for (std::size_t a = g; a < g + kGroup; ++a) {
      const SpacePoint b{s.bx[a], s.by[a], s.bz[a]}, d{s.dx[a], s.dy[a], s.dz[a]};
      const SpacePoint c = along(b, s.t[a], d);
      s.cx[a] = c.x, s.cy[a] = c.y, s.cz[a] = c.z;
      s.settled[a] = step_vanishes(b, s.t[a], d);
      off |= s.going[a] & !(on_lift_sheet<O>(xi, c.z) & is_finite(c));
    }
  }
  return off != 0;
}

// At a count of progress (kProgressCandidates), after the verdicts of
// candidate `taken`: the lanes still refining that have not gained on their
// target end as refine_from ends them; returns how many.  Once per many
// passes, so with the length of the best miss rather than its quick square.
inline std::size_t end_without_progress(std::size_t lanes, std::uint64_t taken, RefineBatch& s) {
  std::size_t ended = 0;
  for (std::size_t a = 0; a < lanes; ++a) {
    if (!s.going[a] || !without_progress(taken, miss_length(s.bru[a], s.brv[a]), s.mark[a])) continue;
    s.going[a] = 0;
    s.steps[a] = taken;
    ++ended;
  }
  return ended;
}

// The candidate of lane a shortened until it is back on the lift's sheet, at
// most kSheetHalvings times; a lane that cannot be brought back ends.
template <Orientation O>
inline void back_on_sheet(std::size_t a, double xi, std::uint64_t taken, RefineBatch& s) {
  const SpacePoint b{s.bx[a], s.by[a], s.bz[a]}, d{s.dx[a], s.dy[a], s.dz[a]};
  SpacePoint c{s.cx[a], s.cy[a], s.cz[a]};
  const bool back = halve_onto_sheet<O>(xi, b, d, s.t[a], c);
  s.cx[a] = c.x, s.cy[a] = c.y, s.cz[a] = c.z;
  s.settled[a] = step_vanishes(b, s.t[a], d);
  if (!back) {
    s.going[a] = 0;
    s.steps[a] = taken;
  }
}

// n <= kRefineBatch pixels; the outputs are indexed like u and v.
template <Orientation O, class Known>
inline void refine_batch(const Known& k, LiftForm form, std::size_t n, In u, In v,
                         double tolerance, std::uint64_t max_steps, const RefineOutputs& out,
                         RefineBatch& s) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Parameters& m = k;
  const double tolerance2 = tolerance * tolerance;
  const bool quick_tolerance = std::isfinite(tolerance2) && tolerance2 >= 1e-280;
  refinement_starts<O>(k, form, n, u, v, s);
  // The lanes past the last pixel fill the last group; they never refine.
  const std::size_t lanes = (n + kGroup - 1) / kGroup * kGroup;
  for (std::size_t a = n; a < lanes; ++a) s.cx[a] = s.cy[a] = s.cz[a] = nan;
  std::size_t going = 0;
  for (std::size_t a = 0; a < lanes; ++a) {
    s.u[a] = a < n ? u[a] : 0.0, s.v[a] = a < n ? v[a] : 0.0;
    s.bx[a] = s.cx[a], s.by[a] = s.cy[a], s.bz[a] = s.cz[a];
    s.dx[a] = s.dy[a] = s.dz[a] = 0.0;
    s.t[a] = 1.0;
    s.best[a] = s.bru[a] = s.brv[a] = inf;
    s.going[a] = is_finite({s.cx[a], s.cy[a], s.cz[a]});
    s.within[a] = 0;
    s.steps[a] = 0;
    s.settled[a] = 0;
    s.mark[a] = inf;
    going += s.going[a];
  }

  std::uint64_t taken = 0;
  for (; going > kRefineTail; ++taken) {
    project_candidates<O>(k, lanes, s);
    if (judge_quickly(lanes, tolerance2, quick_tolerance, s)) {
      for (std::size_t a = 0; a < lanes; ++a)
        if (s.unsure[a]) judge_exactly(a, tolerance, tolerance2, s);
    }
    const bool last = taken == max_steps;
    new_steps<O>(k, lanes, last, s);
    going = apply_verdicts(lanes, taken, last, s);
    if ((taken + 1) % kProgressCandidates == 0) going -= end_without_progress(lanes, taken, s);
    if (next_candidates<O>(lanes, m.xi, s)) {
      for (std::size_t a = 0; a < lanes; ++a) {
        if (s.going[a] & !(on_lift_sheet<O>(m.xi, s.cz[a]) & is_finite({s.cx[a], s.cy[a], s.cz[a]}))) {
          back_on_sheet<O>(a, m.xi, taken, s);
          going -= !s.going[a];
        }
      }
    }
  }

  // Branch-free: every pixel's outputs as it has ended, its residual the root
  // of its best quick square (ended_length); the few still refining and those
  // whose residual needs hypot are done after.
  std::int64_t slow = 0;
  for (std::size_t a = 0; a < n; ++a) {
    const std::int64_t within = s.within[a];
    const double best2 = s.best[a];
    const std::int64_t quick = within & !std::isnan(best2) & quick_tolerance &
                               clearly_apart(best2, tolerance2);
    const double root = std::sqrt(best2);
    out.X[a] = choose(within, s.bx[a], nan);
    out.Y[a] = choose(within, s.by[a], nan);
    out.Z[a] = choose(within, s.bz[a], nan);
    out.residual[a] = choose(quick, root, nan);
    out.steps[a] = static_cast<double>(s.steps[a]);
    s.unsure[a] = s.going[a] | (within & !quick);
    slow |= s.unsure[a];
  }
  for (std::size_t a = 0; slow && a < n; ++a) {
    if (s.going[a]) {
      // One of the last few: on to its end by itself.
      const RefineState state{{s.cx[a], s.cy[a], s.cz[a]}, {s.bx[a], s.by[a], s.bz[a]},
                              {s.dx[a], s.dy[a], s.dz[a]}, miss_length(s.bru[a], s.brv[a]),
                              {s.bru[a], s.brv[a]}, s.t[a], taken, s.settled[a] != 0, s.mark[a]};
      const RefinedLift r = refine_from<O>(k, s.u[a], s.v[a], state, tolerance, max_steps);
      out.put(a, r.point, r.residual, r.steps);
    } else if (s.unsure[a]) {
      out.residual[a] = miss_length(s.bru[a], s.brv[a]);
    }
  }
  // A ray is its sphere point over its lambda (NaN stays NaN).
  if (form == LiftForm::kProjective) {
    for (std::size_t a = 0; a < n; ++a) {
      const SpacePoint r = ray_of_sphere_point<O>(m.xi, {out.X[a], out.Y[a], out.Z[a]});
      out.X[a] = r.x, out.Y[a] = r.y, out.Z[a] = r.z;
    }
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
