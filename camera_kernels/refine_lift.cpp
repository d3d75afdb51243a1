#include "refine_lift.h"

#include "camera_numbers.h"
#include "parallel_for.h"

namespace kernels {
namespace {

namespace us = unified_sphere;

// One camera for every pixel unless a parameter comes per pixel: then each
// pixel builds its own, as the camera classes would.
bool single_camera(const RefineRequest& r) {
  for (const Numbers& p : r.camera)
    if (p.stride != 0) return false;
  return true;
}

us::Parameters camera_at(const RefineRequest& r, std::size_t i) {
  double p[9];
  for (int k = 0; k < 9; ++k) p[k] = r.camera[k].at(i);
  return camera_from_numbers(p);
}

template <us::Orientation O>
void refine_range(const RefineRequest& r, std::size_t begin, std::size_t end, double* X,
                  double* Y, double* Z, double* residual, double* steps) {
  const bool single = single_camera(r);
  const us::Parameters shared = camera_at(r, 0);
  for (std::size_t i = begin; i < end; ++i) {
    const us::Parameters m = single ? shared : camera_at(r, i);
    const us::RefinedLift lift =
        us::refined_lift<O>(m, r.form, r.u.at(i), r.v.at(i), r.tolerance, r.max_steps);
    X[i] = lift.point.x;
    Y[i] = lift.point.y;
    Z[i] = lift.point.z;
    residual[i] = lift.residual;
    steps[i] = static_cast<double>(lift.steps);
  }
}

}  // namespace

void refine_lift(const RefineRequest& r, double* X, double* Y, double* Z, double* residual,
                 double* steps) {
  parallel_for(r.n, r.threads, [&](std::size_t begin, std::size_t end) {
    if (r.orientation == us::kDirect) refine_range<us::kDirect>(r, begin, end, X, Y, Z, residual, steps);
    else refine_range<us::kMirrored>(r, begin, end, X, Y, Z, residual, steps);
  });
}

}  // namespace kernels
