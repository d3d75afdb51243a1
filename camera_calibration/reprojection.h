// The reprojection residual of one corner for the solver: the projected
// pixel minus the observed one, with its Jacobian with respect to the nine
// parameters (from the camera core) and to the view's pose, an angle-axis
// rotation and a translation.
#ifndef CAMERA_CALIBRATION_REPROJECTION_H
#define CAMERA_CALIBRATION_REPROJECTION_H

#include <ceres/ceres.h>

#include "calibration.h"
#include "camera/blocks.h"

namespace calibration {

constexpr int kPose = 6;  // angle-axis (3), translation (3)

// The camera of nine parameters, derived members included (for lifting).
unified_sphere::Parameters camera_of(const double* parameters);

// X_camera = R(angle-axis)·X + t.
Point3 to_camera(const double* pose, const Point3& X);

class Reprojection final : public ceres::SizedCostFunction<2, kParameters, kPose> {
 public:
  Reprojection(const Point3& board_point, double u, double v)
      : X_(board_point), u_(u), v_(v) {}
  // Rows of the Jacobians are row-major, as the solver wants them. False
  // where the projection is not finite (the step is then refused).
  bool Evaluate(double const* const* blocks, double* residuals,
                double** jacobians) const override;

 private:
  Point3 X_;
  double u_, v_;
};

}  // namespace calibration

#endif
