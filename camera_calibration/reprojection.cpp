#include "reprojection.h"

#include <ceres/rotation.h>

#include <cmath>

#include "camera/parameter_jacobian.h"

namespace calibration {

unified_sphere::Parameters camera_of(const double* p) {
  unified_sphere::Parameters m{};
  m.xi = p[0], m.k1 = p[1], m.k2 = p[2], m.p1 = p[3], m.p2 = p[4];
  m.gamma1 = p[5], m.gamma2 = p[6], m.u0 = p[7], m.v0 = p[8];
  m.plane_scale_u = unified_sphere::plane_scale(m.gamma1);
  m.plane_offset_u = unified_sphere::plane_offset(m.gamma1, m.u0);
  m.plane_scale_v = unified_sphere::plane_scale(m.gamma2);
  m.plane_offset_v = unified_sphere::plane_offset(m.gamma2, m.v0);
  m.distortion_free = unified_sphere::is_distortion_free(m.k1, m.k2, m.p1, m.p2);
  return m;
}

Point3 to_camera(const double* pose, const Point3& X) {
  Point3 Y;
  ceres::AngleAxisRotatePoint(pose, X.data(), Y.data());
  return {Y[0] + pose[3], Y[1] + pose[4], Y[2] + pose[5]};
}

bool Reprojection::Evaluate(double const* const* blocks, double* residuals,
                            double** jacobians) const {
  const double* parameters = blocks[0];
  const double* pose = blocks[1];

  // The rotated point and its derivatives with respect to the angle-axis
  // vector, by forward differentiation of the rotation alone.
  using Jet = ceres::Jet<double, 3>;
  const Jet axis[3] = {Jet(pose[0], 0), Jet(pose[1], 1), Jet(pose[2], 2)};
  const Jet X[3] = {Jet(X_[0]), Jet(X_[1]), Jet(X_[2])};
  Jet Y[3];
  ceres::AngleAxisRotatePoint(axis, X, Y);
  const double P[3] = {Y[0].a + pose[3], Y[1].a + pose[4], Y[2].a + pose[5]};

  const auto j = unified_sphere::project_with_parameter_jacobian(camera_of(parameters), P[0],
                                                                 P[1], P[2]);
  residuals[0] = j.u - u_;
  residuals[1] = j.v - v_;
  if (!std::isfinite(residuals[0]) || !std::isfinite(residuals[1])) return false;
  if (jacobians == nullptr) return true;

  bool finite = true;
  if (jacobians[0] != nullptr) {
    for (int k = 0; k < kParameters; ++k) {
      jacobians[0][k] = j.du_dparameter[k];
      jacobians[0][kParameters + k] = j.dv_dparameter[k];
      finite = finite && std::isfinite(j.du_dparameter[k]) && std::isfinite(j.dv_dparameter[k]);
    }
  }
  if (jacobians[1] != nullptr) {
    double* du = jacobians[1];
    double* dv = jacobians[1] + kPose;
    for (int a = 0; a < 3; ++a) {
      du[a] = dv[a] = 0.0;
      for (int c = 0; c < 3; ++c) {
        du[a] += j.du_dpoint[c] * Y[c].v[a];
        dv[a] += j.dv_dpoint[c] * Y[c].v[a];
      }
      du[3 + a] = j.du_dpoint[a];
      dv[3 + a] = j.dv_dpoint[a];
    }
    for (int k = 0; k < 2 * kPose; ++k) finite = finite && std::isfinite(jacobians[1][k]);
  }
  return finite;
}

}  // namespace calibration
