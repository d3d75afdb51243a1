// The refined lift of many pixels, over several threads: the loop around the
// camera core's refined_lift that the module function refine_lift runs.
#ifndef CAMERA_KERNELS_REFINE_LIFT_H
#define CAMERA_KERNELS_REFINE_LIFT_H

#include <cstddef>
#include <cstdint>

#include "camera/refinement.h"

namespace kernels {

// An input of n elements: `data` holds one value per element (stride 1) or
// one value for all of them (stride 0).
struct Numbers {
  const double* data;
  std::size_t stride;
  double at(std::size_t i) const { return data[i * stride]; }
};

struct RefineRequest {
  Numbers camera[9];  // xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0
  unified_sphere::Orientation orientation;
  unified_sphere::LiftForm form;
  std::size_t n;
  Numbers u, v;
  double tolerance;
  std::uint64_t max_steps;
  unsigned threads;  // 0: one per processor
};

// Writes n values into each output; the steps as doubles.
void refine_lift(const RefineRequest& request, double* X, double* Y, double* Z, double* residual,
                 double* steps);

}  // namespace kernels

#endif  // CAMERA_KERNELS_REFINE_LIFT_H
