// The refined lift of many pixels, over several threads: the loop around the
// camera core's refined_lift that the module function refine_lift runs.
#ifndef CAMERA_KERNELS_REFINE_LIFT_H
#define CAMERA_KERNELS_REFINE_LIFT_H

#include <cstddef>

#include "binding/columns.h"
#include "camera/refinement.h"

namespace kernels {

// Each input is a column of the call's n elements: a value per pixel, or one
// for all of them.
struct RefineRequest {
  binding::column<double> camera[9];  // xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0
  unified_sphere::Orientation orientation;
  unified_sphere::LiftForm form;
  std::size_t n;
  binding::column<double> u, v;
  binding::column<double> tolerance;  // > 0
  binding::column<double> max_steps;  // whole numbers >= 0
  unsigned threads;                   // 0: one per processor
};

// Writes n values into each output; the steps as doubles.
void refine_lift(const RefineRequest& request, double* X, double* Y, double* Z, double* residual,
                 double* steps);

}  // namespace kernels

#endif  // CAMERA_KERNELS_REFINE_LIFT_H
