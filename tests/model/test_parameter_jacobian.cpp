// The projection's Jacobian with respect to the nine camera parameters and
// the point, against central differences of the pixel-only projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "camera/parameters.h"
#include "camera/parameter_jacobian.h"
#include "camera_configs.h"
#include "model_test_support.h"

namespace {

using model_test::CameraConfig;
using model_test::Vec;
using unified_sphere::kParameterCount;

unified_sphere::Parameters camera(const Vec& p) {
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
}

Vec pixel(const Vec& parameters, const Vec& point) {
  const auto p = unified_sphere::project<unified_sphere::kDirect>(camera(parameters), point[0],
                                                                  point[1], point[2]);
  return {p.u, p.v};
}

// Every camera of the model's tests, with and without distortion; the
// distortion-free ones check the coefficients' derivatives at zero, where a
// calibration starts.
std::vector<CameraConfig> all_cameras() {
  std::vector<CameraConfig> all(std::begin(model_test::kFreeCameras),
                                std::end(model_test::kFreeCameras));
  all.insert(all.end(), std::begin(model_test::kDistortedCameras),
             std::end(model_test::kDistortedCameras));
  all.push_back({"xi_2_4", {2.4, -0.05, 0.01, 0.001, 0.001, 900, 905, 1224, 1024}});
  return all;
}

class ParameterJacobian : public testing::TestWithParam<CameraConfig> {};

TEST_P(ParameterJacobian, MatchesCentralDifferences) {
  const Vec p(GetParam().p.begin(), GetParam().p.end());
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> lateral(-1, 1), depth(0.3, 2), scale(-1, 1);
  // Steps relative to each parameter's size; the coefficients' steps are absolute.
  const Vec h_parameter = {1e-6, 1e-6, 1e-6, 1e-7, 1e-7, 1e-4, 1e-4, 1e-4, 1e-4};
  for (int i = 0; i < 300; ++i) {
    const double s = std::pow(10.0, scale(rng));
    const Vec P = {s * lateral(rng), s * lateral(rng), s * depth(rng)};
    const auto j = unified_sphere::project_with_parameter_jacobian(camera(p), P[0], P[1], P[2]);

    const Vec uv = pixel(p, P);
    EXPECT_NEAR(j.u, uv[0], 1e-9);
    EXPECT_NEAR(j.v, uv[1], 1e-9);

    const auto by_parameter = model_test::central_jacobian(
        [&](const Vec& q) { return pixel(q, P); }, p, h_parameter);
    // Truncation error relative to the derivative, plus the rounding of
    // pixels of this size over the step.
    const double rounding = 1e-15 * std::max({1.0, std::fabs(uv[0]), std::fabs(uv[1])});
    for (int k = 0; k < kParameterCount; ++k) {
      const double tol_u = 1e-6 * std::max(1.0, std::fabs(by_parameter[0][k])) + rounding / h_parameter[k];
      const double tol_v = 1e-6 * std::max(1.0, std::fabs(by_parameter[1][k])) + rounding / h_parameter[k];
      EXPECT_NEAR(j.du_dparameter[k], by_parameter[0][k], tol_u) << "du/dp" << k << " at " << i;
      EXPECT_NEAR(j.dv_dparameter[k], by_parameter[1][k], tol_v) << "dv/dp" << k << " at " << i;
    }

    const double norm = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
    const double h = 1e-6 * norm;
    const auto by_point =
        model_test::central_jacobian([&](const Vec& q) { return pixel(p, q); }, P, {h, h, h});
    double largest = 0;
    for (const Vec& row : by_point)
      for (double e : row) largest = std::max(largest, std::fabs(e));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(j.du_dpoint[k], by_point[0][k], 1e-7 * largest) << "du/dP" << k << " at " << i;
      EXPECT_NEAR(j.dv_dpoint[k], by_point[1][k], 1e-7 * largest) << "dv/dP" << k << " at " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, ParameterJacobian, testing::ValuesIn(all_cameras()),
                         [](const auto& info) { return std::string(info.param.name); });

// The point part is the one the class's space2plane hands out, bit for bit
// when the camera has distortion (both evaluate the same expressions).
TEST(ParameterJacobian, PointPartIsTheProjectionJacobian) {
  for (const CameraConfig& c : model_test::kDistortedCameras) {
    const Vec p(c.p.begin(), c.p.end());
    const auto m = camera(p);
    const auto a = unified_sphere::project_with_parameter_jacobian(m, 0.3, -0.2, 0.9);
    const auto b = unified_sphere::project_with_jacobian(m, 0.3, -0.2, 0.9);
    const std::array<double, 8> got = {a.u, a.v, a.du_dpoint[0], a.dv_dpoint[0],
                                       a.du_dpoint[1], a.dv_dpoint[1], a.du_dpoint[2],
                                       a.dv_dpoint[2]};
    const std::array<double, 8> want = {b.u, b.v, b.dudx, b.dvdx, b.dudy, b.dvdy, b.dudz, b.dvdz};
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(model_test::same_bits(got[k], want[k])) << c.name << k;
  }
}

}  // namespace
