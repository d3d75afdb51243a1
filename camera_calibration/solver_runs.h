// What the single and the rig fit set up alike for each solver run: the
// options, the parameters held at their values, why a run ended, and the
// progress lines' formatting.
#ifndef CAMERA_CALIBRATION_SOLVER_RUNS_H
#define CAMERA_CALIBRATION_SOLVER_RUNS_H

#include <ceres/ceres.h>

#include <array>
#include <memory>
#include <string>

#include "calibration.h"

namespace calibration {

// One thread, dense Schur elimination in ORDERING's groups (the views'
// poses first), silent.
ceres::Solver::Options solver_options(std::shared_ptr<ceres::ParameterBlockOrdering> ordering,
                                      int max_iterations, double function_tolerance);

// Holds a camera's nine PARAMETERS of the solver's problem at their values
// where FIXED says so, or all of them where `all` is set.
void hold_fixed(ceres::Problem& problem, double* parameters,
                const std::array<bool, kParameters>& fixed, bool all = false);

Termination termination_of(const ceres::Solver::Summary& summary);

// printf's formatting into a string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace calibration

#endif
