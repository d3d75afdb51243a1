/*
 * Prepares Ceres runs and reports on them: solver options, camera parameters held constant, the
 * reason a run ended, and formatted text for messages.
 */
#include "solver_runs.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace calibration {

ceres::Solver::Options solver_options(std::shared_ptr<ceres::ParameterBlockOrdering> ordering,
                                      int max_iterations, double function_tolerance) {
  ceres::Solver::Options o;
  o.linear_solver_type = ceres::DENSE_SCHUR;
  o.linear_solver_ordering = std::move(ordering);
  o.num_threads = 1;
  o.max_num_iterations = max_iterations;
  o.function_tolerance = function_tolerance;
  o.gradient_tolerance = 1e-14;
  o.parameter_tolerance = 1e-14;
  o.logging_type = ceres::SILENT;
  o.minimizer_progress_to_stdout = false;
  return o;
}

void hold_fixed(ceres::Problem& problem, double* parameters,
                const std::array<bool, kParameters>& fixed, bool all) {
  std::vector<int> held;
  for (int k = 0; k < kParameters; ++k)
    if (fixed[k]) held.push_back(k);
  // With all nine held no direction is left to solve for, so the whole block is made constant;
  // holding two leaves seven free. The problem takes ownership of the manifold.
  if (all || held.size() == kParameters)
    problem.SetParameterBlockConstant(parameters);
  else if (!held.empty())
    problem.SetManifold(parameters, new ceres::SubsetManifold(kParameters, held));
}

Termination termination_of(const ceres::Solver::Summary& summary) {
  if (summary.termination_type != ceres::CONVERGENCE) return Termination::iteration_limit;
  const std::string& why = summary.message;
  // Ceres tells which tolerance was met only in the message text, hence the prefix tests.
  if (why.rfind("Gradient", 0) == 0) return Termination::gradient_tolerance;
  if (why.rfind("Parameter", 0) == 0) return Termination::parameter_tolerance;
  return Termination::function_tolerance;
}

std::string format(const char* pattern, ...) {
  // The first vsnprintf, which only measures, uses up its argument list, so the writing pass needs
  // a copy.
  va_list args, again;
  va_start(args, pattern);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(n > 0 ? n : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

}  // namespace calibration
