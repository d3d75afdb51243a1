// The residuals of the second camera of a rig: the board's corner placed in
// the first camera's frame by the view's pose, carried into the second
// camera's frame by the rig's pose (X2 = R·X1 + t), and projected; with the
// Jacobians with respect to the second camera's nine parameters, the rig's
// pose and the view's pose (each an angle-axis rotation and a translation).
#ifndef CAMERA_CALIBRATION_STEREO_REPROJECTION_H
#define CAMERA_CALIBRATION_STEREO_REPROJECTION_H

#include <ceres/ceres.h>

#include <vector>

#include "reprojection.h"

namespace calibration {

// Residual (projected minus observed) and Jacobian rows (u row, then v row)
// of one corner seen by the second camera; false where the projection or a
// derivative is not finite.
bool second_camera_residual(const unified_sphere::Parameters& camera, const PoseRotation& rig,
                            const PoseRotation& view, const Point3& X, double u, double v,
                            double* residual, double* d_parameters, double* d_rig,
                            double* d_view);

// Every corner of one view seen by the second camera, each corner's rows
// multiplied by its weight. Blocks: the nine parameters, the rig's pose,
// the view's pose.
class SecondCameraReprojection final : public ceres::CostFunction {
 public:
  using Corner = ViewReprojection::Corner;
  explicit SecondCameraReprojection(std::vector<Corner> corners);
  bool Evaluate(double const* const* blocks, double* residuals,
                double** jacobians) const override;

 private:
  std::vector<Corner> corners_;
};

}  // namespace calibration

#endif
