/*
 * Turns a board point, a pose and a camera's parameters into a pixel residual and, on request, its
 * Jacobian rows. The pose is first expanded into a rotation matrix with its derivatives;
 * corner_residual then moves the point into the camera frame, projects it and carries the pixel's
 * derivatives back to the pose by the chain rule. Both cost functions go through that one path,
 * and the whole-view one also weighs each corner's rows afterwards. A value that is not finite is
 * reported as false up to the solver.
 */
#include "reprojection.h"

#include <ceres/rotation.h>

#include <cmath>
#include <utility>

#include "camera/parameter_jacobian.h"

namespace calibration {

Point3 to_camera(const double* pose, const Point3& X) {
  Point3 Y;
  ceres::AngleAxisRotatePoint(pose, X.data(), Y.data());
  return {Y[0] + pose[3], Y[1] + pose[4], Y[2] + pose[5]};
}

// The rotation matrix by forward differentiation of the angle-axis formula
// (which switches to its series near zero angle).
PoseRotation pose_rotation(const double* pose) {
  using Jet = ceres::Jet<double, 3>;
  // Each axis component is seeded with its own unit derivative, so the three dual parts of an
  // entry of R are its partials with respect to the axis.
  const Jet axis[3] = {Jet(pose[0], 0), Jet(pose[1], 1), Jet(pose[2], 2)};
  Jet R[9];
  // Ceres writes rotation matrices column-major by default; the adapter puts entry (r, c) at 3 * r
  // + c, where the copy below reads it. Without it the transpose, which is the inverse rotation,
  // would be stored.
  ceres::AngleAxisToRotationMatrix(axis, ceres::RowMajorAdapter3x3(R));
  PoseRotation p;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      p.R[r][c] = R[3 * r + c].a;
      for (int a = 0; a < 3; ++a) p.dR[r][c][a] = R[3 * r + c].v[a];
    }
  for (int k = 0; k < 3; ++k) p.t[k] = pose[3 + k];
  return p;
}

bool projected_residual(const unified_sphere::Parameters& camera, const double P[3], double u,
                        double v, double* residual) {
  // The pixel of project_with_parameter_jacobian without its derivatives,
  // to the last bit: the solver's cost-only evaluations (every trial step).
  const auto m = unified_sphere::undistorted_by_reciprocal(camera, P[0], P[1], P[2]);
  const auto d = unified_sphere::displacement(camera, m.mx, m.my);
  // The pixel is formed in full before the observation is subtracted, in the same order as j.u - u
  // in corner_residual; regrouping the terms could change the last bits.
  residual[0] = (camera.gamma1 * (m.mx + d.x) + camera.u0) - u;
  residual[1] = (camera.gamma2 * (m.my + d.y) + camera.v0) - v;
  return std::isfinite(residual[0]) && std::isfinite(residual[1]);
}

bool parameter_rows(const unified_sphere::ParameterJacobian& j, double* d_parameters) {
  bool finite = true;
  for (int k = 0; k < kParameters; ++k) {
    d_parameters[k] = j.du_dparameter[k];
    d_parameters[kParameters + k] = j.dv_dparameter[k];
    finite = finite && std::isfinite(j.du_dparameter[k]) && std::isfinite(j.dv_dparameter[k]);
  }
  return finite;
}

bool pose_rows(const PoseRotation& pose, const double X[3], const double du_dP[3],
               const double dv_dP[3], double* d_pose) {
  double* du = d_pose;
  double* dv = d_pose + kPose;
  for (int a = 0; a < 3; ++a) {
    double dP[3];  // ∂P/∂axis[a] = ∂R/∂axis[a]·X
    for (int r = 0; r < 3; ++r)
      dP[r] = pose.dR[r][0][a] * X[0] + pose.dR[r][1][a] * X[1] + pose.dR[r][2][a] * X[2];
    du[a] = du_dP[0] * dP[0] + du_dP[1] * dP[1] + du_dP[2] * dP[2];
    dv[a] = dv_dP[0] * dP[0] + dv_dP[1] * dP[1] + dv_dP[2] * dP[2];
    // P = R·X + t moves one for one with t, so the derivatives with respect to the translation are
    // those with respect to P.
    du[3 + a] = du_dP[a];
    dv[3 + a] = dv_dP[a];
  }
  bool finite = true;
  for (int k = 0; k < 2 * kPose; ++k) finite = finite && std::isfinite(d_pose[k]);
  return finite;
}

// Scaling the residual and its rows by w multiplies the squared cost by w², so the weight passed
// in is the square root of the one meant for the squares. A pose block of width 6 has 12 numbers
// to scale, two rows of six.
void weigh_rows(double weight, double* residual, double* const* rows, const int* widths,
                int blocks) {
  if (weight == 1.0) return;
  residual[0] *= weight, residual[1] *= weight;
  for (int b = 0; b < blocks; ++b) {
    if (rows[b] == nullptr) continue;
    for (int k = 0; k < 2 * widths[b]; ++k) rows[b][k] *= weight;
  }
}

bool corner_residual(const unified_sphere::Parameters& camera, const PoseRotation& pose,
                     const Point3& X, double u, double v, double* residual,
                     double* d_parameters, double* d_pose) {
  double P[3];
  for (int r = 0; r < 3; ++r)
    P[r] = pose.R[r][0] * X[0] + pose.R[r][1] * X[1] + pose.R[r][2] * X[2] + pose.t[r];
  if (d_parameters == nullptr && d_pose == nullptr) return projected_residual(camera, P, u, v, residual);
  const auto j = unified_sphere::project_with_parameter_jacobian(camera, P[0], P[1], P[2]);
  residual[0] = j.u - u;
  residual[1] = j.v - v;
  bool finite = std::isfinite(residual[0]) && std::isfinite(residual[1]);
  // The call stands before && so that the rows are filled even when finite is already false.
  if (d_parameters != nullptr) finite = parameter_rows(j, d_parameters) && finite;
  if (d_pose != nullptr) finite = pose_rows(pose, X.data(), j.du_dpoint, j.dv_dpoint, d_pose) && finite;
  return finite;
}

bool Reprojection::Evaluate(double const* const* blocks, double* residuals,
                            double** jacobians) const {
  // Ceres passes a null jacobians array when it wants the cost alone, and a null entry for a block
  // held constant.
  return corner_residual(unified_sphere::parameters_from_numbers(blocks[0]),
                         pose_rotation(blocks[1]), X_, u_, v_, residuals,
                         jacobians ? jacobians[0] : nullptr, jacobians ? jacobians[1] : nullptr);
}

ViewReprojection::ViewReprojection(std::vector<Corner> corners) : corners_(std::move(corners)) {
  // The count comes from the member because the argument has been moved from. The block sizes
  // pushed next must keep the order in which Evaluate reads blocks: parameters, then pose.
  set_num_residuals(static_cast<int>(2 * corners_.size()));
  mutable_parameter_block_sizes()->push_back(kParameters);
  mutable_parameter_block_sizes()->push_back(kPose);
}

bool ViewReprojection::Evaluate(double const* const* blocks, double* residuals,
                                double** jacobians) const {
  const auto camera = unified_sphere::parameters_from_numbers(blocks[0]);
  const PoseRotation pose = pose_rotation(blocks[1]);
  double* d_parameters = jacobians ? jacobians[0] : nullptr;
  double* d_pose = jacobians ? jacobians[1] : nullptr;
  for (std::size_t i = 0; i < corners_.size(); ++i) {
    const Corner& c = corners_[i];
    double* r = residuals + 2 * i;
    // Corner i owns rows 2·i and 2·i + 1 of each row-major block: for i = 3, its parameter rows
    // start at 54 and its pose rows at 36.
    double* dp = d_parameters ? d_parameters + 2 * kParameters * i : nullptr;
    double* dq = d_pose ? d_pose + 2 * kPose * i : nullptr;
    if (!corner_residual(camera, pose, c.X, c.u, c.v, r, dp, dq)) return false;
    double* const rows[] = {dp, dq};
    const int widths[] = {kParameters, kPose};
    weigh_rows(c.weight, r, rows, widths, 2);
  }
  return true;
}

}  // namespace calibration
