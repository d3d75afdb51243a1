/*
 * Carries one board corner through the view's pose, then the rig's pose, then the projection, and
 * gives Ceres the residuals and Jacobians of a whole view. Evaluate unpacks the three parameter
 * blocks once and has second_camera_residual write each corner straight into that corner's rows of
 * Ceres's arrays, where the weight is then applied in place. A null Jacobian pointer means the
 * block is not wanted, and it is passed down as null.
 */
#include "stereo_reprojection.h"

#include <cmath>
#include <utility>

#include "camera/parameter_jacobian.h"

namespace calibration {

bool second_camera_residual(const unified_sphere::Parameters& camera, const PoseRotation& rig,
                            const PoseRotation& view, const Point3& X, double u, double v,
                            double* residual, double* d_parameters, double* d_rig,
                            double* d_view) {
  double P1[3], P2[3];
  for (int r = 0; r < 3; ++r)
    P1[r] = view.R[r][0] * X[0] + view.R[r][1] * X[1] + view.R[r][2] * X[2] + view.t[r];
  for (int r = 0; r < 3; ++r)
    P2[r] = rig.R[r][0] * P1[0] + rig.R[r][1] * P1[1] + rig.R[r][2] * P1[2] + rig.t[r];
  if (d_parameters == nullptr && d_rig == nullptr && d_view == nullptr)
    return projected_residual(camera, P2, u, v, residual);
  const auto j = unified_sphere::project_with_parameter_jacobian(camera, P2[0], P2[1], P2[2]);
  residual[0] = j.u - u;
  residual[1] = j.v - v;
  bool finite = std::isfinite(residual[0]) && std::isfinite(residual[1]);
  // The row writer stands left of && so that it runs, and fills its rows, even when finite is
  // already false.
  if (d_parameters != nullptr) finite = parameter_rows(j, d_parameters) && finite;
  // The rig's pose acts on P1, so P1 is the point given here, with the derivatives taken at its
  // output P2.
  if (d_rig != nullptr) finite = pose_rows(rig, P1, j.du_dpoint, j.dv_dpoint, d_rig) && finite;
  if (d_view != nullptr) {
    // The pixel's derivatives with respect to P1: those with respect to P2
    // carried back through the rig's rotation.
    double du_dP1[3], dv_dP1[3];
    // Each entry is the P2 gradient dotted with column c of R: for a quarter turn about z, (a, b,
    // c) becomes (b, -a, c).
    for (int c = 0; c < 3; ++c) {
      du_dP1[c] = j.du_dpoint[0] * rig.R[0][c] + j.du_dpoint[1] * rig.R[1][c] + j.du_dpoint[2] * rig.R[2][c];
      dv_dP1[c] = j.dv_dpoint[0] * rig.R[0][c] + j.dv_dpoint[1] * rig.R[1][c] + j.dv_dpoint[2] * rig.R[2][c];
    }
    finite = pose_rows(view, X.data(), du_dP1, dv_dP1, d_view) && finite;
  }
  return finite;
}

SecondCameraReprojection::SecondCameraReprojection(std::vector<Corner> corners)
    : corners_(std::move(corners)) {
  set_num_residuals(static_cast<int>(2 * corners_.size()));
  // The order of the sizes fixes the order of blocks and jacobians in Evaluate.
  mutable_parameter_block_sizes()->push_back(kParameters);
  mutable_parameter_block_sizes()->push_back(kPose);
  mutable_parameter_block_sizes()->push_back(kPose);
}

bool SecondCameraReprojection::Evaluate(double const* const* blocks, double* residuals,
                                        double** jacobians) const {
  const auto camera = unified_sphere::parameters_from_numbers(blocks[0]);
  const PoseRotation rig = pose_rotation(blocks[1]);
  const PoseRotation view = pose_rotation(blocks[2]);
  for (std::size_t i = 0; i < corners_.size(); ++i) {
    const Corner& c = corners_[i];
    double* r = residuals + 2 * i;
    // Ceres's Jacobians are row-major with two rows per corner: with nine parameters, corner 3
    // starts at entry 54 and its v row at 63.
    double* dp = jacobians && jacobians[0] ? jacobians[0] + 2 * kParameters * i : nullptr;
    double* dr = jacobians && jacobians[1] ? jacobians[1] + 2 * kPose * i : nullptr;
    double* dv = jacobians && jacobians[2] ? jacobians[2] + 2 * kPose * i : nullptr;
    // One corner without finite values fails the whole view, which tells Ceres that the evaluation
    // failed at these parameters.
    if (!second_camera_residual(camera, rig, view, c.X, c.u, c.v, r, dp, dr, dv)) return false;
    double* const rows[] = {dp, dr, dv};
    const int widths[] = {kParameters, kPose, kPose};
    weigh_rows(c.weight, r, rows, widths, 3);
  }
  return true;
}

}  // namespace calibration
