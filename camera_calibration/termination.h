// Why a solver run ended, read off the solver's summary.
#ifndef CAMERA_CALIBRATION_TERMINATION_H
#define CAMERA_CALIBRATION_TERMINATION_H

#include <ceres/ceres.h>

#include <string>

#include "calibration.h"

namespace calibration {

// Every ending other than convergence, a failed solve included, is reported as the iteration
// limit. Converged runs are told apart by how Ceres's message begins, and function tolerance takes
// whatever matches neither prefix.
inline Termination termination_of(const ceres::Solver::Summary& summary) {
  if (summary.termination_type != ceres::CONVERGENCE) return Termination::iteration_limit;
  const std::string& why = summary.message;
  if (why.rfind("Gradient", 0) == 0) return Termination::gradient_tolerance;
  if (why.rfind("Parameter", 0) == 0) return Termination::parameter_tolerance;
  return Termination::function_tolerance;
}

}  // namespace calibration

#endif
