#include "refine_lift.h"

#include <memory>

#include "camera/refinement_block.h"
#include "parallel_for.h"

namespace kernels {
namespace {

namespace us = unified_sphere;

// One camera for every pixel unless a parameter comes per pixel: then each
// pixel builds its own, as the camera classes would.
bool single_camera(const RefineRequest& r) {
  for (const binding::column<double>& p : r.camera)
    if (!p.broadcast()) return false;
  return true;
}

us::Parameters camera_at(const RefineRequest& r, std::size_t i) {
  const binding::column<double>* c = r.camera;
  return {c[0][i], c[1][i], c[2][i], c[3][i], c[4][i], c[5][i], c[6][i], c[7][i], c[8][i]};
}

std::uint64_t max_steps_at(const RefineRequest& r, std::size_t i) {
  return static_cast<std::uint64_t>(r.max_steps[i]);
}

// The batched loop, compiled once more for wider vectors (see camera/blocks.h).
CAMERA_BLOCK_CLONES void refine_block(us::Orientation o, const us::Parameters& m,
                                      us::LiftForm form, std::size_t n, us::In u, us::In v,
                                      double tolerance, std::uint64_t max_steps,
                                      us::RefineOutputs out, us::RefineBatch& scratch) {
  if (o == us::kDirect) us::refine_lift_block<us::kDirect>(m, form, n, u, v, tolerance, max_steps, out, scratch);
  else us::refine_lift_block<us::kMirrored>(m, form, n, u, v, tolerance, max_steps, out, scratch);
}

// One camera and a pixel in every element of u and v.
template <us::Orientation O>
void refine_block_range(const RefineRequest& r, std::size_t begin, std::size_t end,
                        const us::RefineOutputs& out) {
  const auto scratch = std::make_unique<us::RefineBatch>();
  refine_block(O, camera_at(r, 0), r.form, end - begin, r.u.data + begin, r.v.data + begin,
               r.tolerance[0], max_steps_at(r, 0),
               {out.X + begin, out.Y + begin, out.Z + begin, out.residual + begin, out.steps + begin},
               *scratch);
}

template <us::Orientation O>
void refine_range(const RefineRequest& r, std::size_t begin, std::size_t end,
                  const us::RefineOutputs& out) {
  const bool single = single_camera(r);
  const us::Parameters shared = camera_at(r, 0);
  for (std::size_t i = begin; i < end; ++i) {
    const us::Parameters m = single ? shared : camera_at(r, i);
    const us::RefinedLift lift =
        us::refined_lift<O>(m, r.form, r.u[i], r.v[i], r.tolerance[i], max_steps_at(r, i));
    out.put(i, lift.point, lift.residual, lift.steps);
  }
}

}  // namespace

void refine_lift(const RefineRequest& r, double* X, double* Y, double* Z, double* residual,
                 double* steps) {
  // The batch takes one camera, tolerance and bound, and a pixel in every
  // element of u and v; it gives the bits of the loop pixel by pixel.
  const bool batched = single_camera(r) && r.tolerance.broadcast() && r.max_steps.broadcast() &&
                       !r.u.broadcast() && !r.v.broadcast();
  const us::RefineOutputs out{X, Y, Z, residual, steps};
  parallel_for(r.n, r.threads, [&](std::size_t begin, std::size_t end) {
    const auto range = r.orientation == us::kDirect
                           ? (batched ? refine_block_range<us::kDirect> : refine_range<us::kDirect>)
                           : (batched ? refine_block_range<us::kMirrored> : refine_range<us::kMirrored>);
    range(r, begin, end, out);
  });
}

}  // namespace kernels
