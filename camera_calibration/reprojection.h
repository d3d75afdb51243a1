// The reprojection residuals for the solver: projected minus observed pixel,
// with the Jacobians with respect to the nine parameters (from the camera
// core) and to the view's pose, an angle-axis rotation and a translation.
// One view per residual block for the solver, so that the rotation and its
// derivatives are computed once for all of the view's corners; one corner
// for the covariance.
#ifndef CAMERA_CALIBRATION_REPROJECTION_H
#define CAMERA_CALIBRATION_REPROJECTION_H

#include <ceres/ceres.h>

#include <vector>

#include "calibration.h"
#include "camera/parameter_jacobian.h"
#include "camera/parameters.h"

namespace calibration {

constexpr int kPose = 6;  // angle-axis (3), translation (3)

// X_camera = R(angle-axis)·X + t.
Point3 to_camera(const double* pose, const Point3& X);

// The rotation of a pose and its derivatives with respect to the angle-axis
// vector: R[r][c] and dR[r][c][a] = ∂R[r][c]/∂axis[a].
struct PoseRotation {
  double R[3][3];
  double dR[3][3][3];
  double t[3];
};
PoseRotation pose_rotation(const double* pose);

// Projected minus observed pixel of the camera point P, without
// derivatives; false where it is not finite.
bool projected_residual(const unified_sphere::Parameters& camera, const double P[3], double u,
                        double v, double* residual);

// The nine parameters' Jacobian rows (u row, then v row) of a projection;
// false where one is not finite.
bool parameter_rows(const unified_sphere::ParameterJacobian& j, double* d_parameters);

// The Jacobian rows (u row, then v row) with respect to a pose, P = R·X + t,
// from the pixel's derivatives with respect to P; false where one is not
// finite.
bool pose_rows(const PoseRotation& pose, const double X[3], const double du_dP[3],
               const double dv_dP[3], double* d_pose);

// A corner's residual and its Jacobian rows (each block's `widths[b]`
// columns, null where not asked for) multiplied by its weight.
void weigh_rows(double weight, double* residual, double* const* rows, const int* widths,
                int blocks);

// Residual and Jacobian rows (u row, then v row) of one corner; false where
// the projection or a derivative is not finite.
bool corner_residual(const unified_sphere::Parameters& camera, const PoseRotation& pose,
                     const Point3& X, double u, double v, double* residual,
                     double* d_parameters, double* d_pose);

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

// Every corner of one view: 2·n residuals, each corner's two rows
// multiplied by its weight (1 for plain least squares).
class ViewReprojection final : public ceres::CostFunction {
 public:
  struct Corner {
    Point3 X;
    double u, v;
    double weight;
  };
  explicit ViewReprojection(std::vector<Corner> corners);
  bool Evaluate(double const* const* blocks, double* residuals,
                double** jacobians) const override;

 private:
  std::vector<Corner> corners_;
};

}  // namespace calibration

#endif
