// The covariance of the nine parameters at a least-squares optimum:
// (JᵀJ)⁻¹ over the corners used, scaled by SSE / (n − p), with the poses
// eliminated (the Schur complement of the poses' blocks), so that it is the
// nine parameters' block of the full inverse.
#ifndef CAMERA_CALIBRATION_COVARIANCE_H
#define CAMERA_CALIBRATION_COVARIANCE_H

#include <array>
#include <vector>

#include "calibration.h"

namespace calibration {

// Refuses (CalibrationFailure, "Degenerate calibration: ...") a problem
// whose normal matrix is singular: a pose or a combination of parameters
// that the corners do not determine, or fewer residuals than unknowns.
std::array<double, kParameters * kParameters> parameter_covariance(
    const Problem& problem, const Vector9& parameters,
    const std::vector<std::array<double, 6>>& poses, const std::vector<bool>& used);

}  // namespace calibration

#endif
