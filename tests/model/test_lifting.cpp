// CataCamera: lift_sphere and lift_projective.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera_configs.h"
#include "dioptre/CataCamera.h"
#include "model_test_support.h"

namespace {

using model_test::CameraConfig;
using model_test::same_bits;

struct P3 {
  double x, y, z;
};

P3 sphere(const CataCamera& c, double u, double v) {
  P3 p;
  c.lift_sphere(u, v, &p.x, &p.y, &p.z);
  return p;
}

P3 ray(const CataCamera& c, double u, double v) {
  P3 p;
  c.lift_projective(u, v, &p.x, &p.y, &p.z);
  return p;
}

// A grid over the 640 x 480 image, a little beyond its border.
template <class F>
void for_each_pixel(F f) {
  for (double u = -40; u <= 680; u += 23.5)
    for (double v = -30; v <= 510; v += 19.25) f(u, v);
}

class Lifting : public testing::TestWithParam<CameraConfig> {};

TEST_P(Lifting, SpherePointHasUnitLengthAndSolvesTheQuadratic) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  const double xi = cam->xi;
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(*cam, u, v);
    EXPECT_NEAR(s.x * s.x + s.y * s.y + s.z * s.z, 1.0, 1e-14) << u << " " << v;
    // λ = Z + xi scales the undistorted point to (X, Y); it is the root with
    // the plus sign of (1 + ρ²)·λ² − 2·xi·λ + xi² − 1 = 0.
    const double lambda = s.z + xi;
    const double mx = s.x / lambda, my = s.y / lambda, rho2 = mx * mx + my * my;
    EXPECT_NEAR((1 + rho2) * lambda * lambda - 2 * xi * lambda + xi * xi - 1, 0.0, 1e-13);
    EXPECT_GT(lambda, xi / (1 + rho2));  // the larger root
  });
}

TEST_P(Lifting, RayIsTheSpherePointOverItsLambda) {
  // Without distortion both operations lift the same undistorted point.
  const auto cam = model_test::make_undistorted<CataCamera>(GetParam());
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(*cam, u, v), r = ray(*cam, u, v);
    const double lambda = s.z + cam->xi;
    EXPECT_NEAR(s.x / lambda, r.x, 1e-14);
    EXPECT_NEAR(s.y / lambda, r.y, 1e-14);
    EXPECT_NEAR(s.z / lambda, r.z, 1e-14);
    EXPECT_TRUE(same_bits(r.x, cam->plane_scale_u * u + cam->plane_offset_u));
  });
}

TEST_P(Lifting, RoundTripThroughSpace2Plane) {
  const auto cam = model_test::make_undistorted<CataCamera>(GetParam());
  ASSERT_TRUE(cam->distortion_free);
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(*cam, u, v), r = ray(*cam, u, v);
    double su, sv, ru, rv;
    cam->space2plane(s.x, s.y, s.z, &su, &sv);
    cam->space2plane(r.x, r.y, r.z, &ru, &rv);
    EXPECT_NEAR(su, u, 1e-9);
    EXPECT_NEAR(sv, v, 1e-9);
    EXPECT_NEAR(ru, u, 1e-9);
    EXPECT_NEAR(rv, v, 1e-9);
  });
}

TEST_P(Lifting, PrincipalPoint) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  const P3 s = sphere(*cam, cam->u0, cam->v0), r = ray(*cam, cam->u0, cam->v0);
  EXPECT_NEAR(s.x, 0, 1e-15);
  EXPECT_NEAR(s.y, 0, 1e-15);
  EXPECT_NEAR(s.z, 1, 1e-15);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, 0, 1e-15);
  EXPECT_NEAR(r.z, 1 / (1 + cam->xi), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Free, Lifting, testing::ValuesIn(model_test::kFreeCameras),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Distorted, Lifting, testing::ValuesIn(model_test::kDistortedCameras),
                         [](const auto& i) { return std::string(i.param.name); });

// The undistorted point after exactly n steps of the fixed-point iteration,
// driven here through the class's own displacement.
std::pair<double, double> undistort(const CataCamera& cam, double u, double v, int n) {
  // A distortion-free twin lifts a pixel to its distorted point, untouched.
  const CataCamera twin(cam.xi, 0, 0, 0, 0, cam.gamma1, cam.gamma2, cam.u0, cam.v0);
  const P3 d = ray(twin, u, v);
  double mx = d.x, my = d.y;
  for (int i = 0; i < n; ++i) {
    double dx, dy;
    cam.distortion(mx, my, &dx, &dy);
    mx = d.x - dx;
    my = d.y - dy;
  }
  return {mx, my};
}

TEST(Lifting, RoundTripWithDistortionIsWithinTheResidualOfSixSteps) {
  // Mild distortion: after lifting, the pixel comes back up to the error
  // left by the six steps, that is the distorted image of the sixth iterate
  // against the distorted point it should have.
  const CataCamera cam(0.9, -0.12, 0.03, 0.0015, -0.001, 400, 410, 320, 240);
  double largest_residual = 0;
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(cam, u, v);
    double pu, pv;
    cam.space2plane(s.x, s.y, s.z, &pu, &pv);

    const auto [mx, my] = undistort(cam, u, v, 6);
    double ru, rv;  // where the sixth iterate lands
    cam.undist2plane(mx, my, &ru, &rv);
    const double residual = std::hypot(ru - u, rv - v);
    largest_residual = std::max(largest_residual, residual);
    EXPECT_LE(std::hypot(pu - u, pv - v), residual + 1e-9) << u << " " << v;
    EXPECT_NEAR(pu, ru, 1e-9);
    EXPECT_NEAR(pv, rv, 1e-9);
  });
  EXPECT_GT(largest_residual, 1e-6);  // the iteration's error is really there
  EXPECT_LT(largest_residual, 0.5);
}

TEST(Lifting, IterationCountsAreSixAndEight) {
  // Strong distortion: one step more or less changes the result visibly.
  const CataCamera cam(0.8, -0.35, 0.1, 0.01, -0.008, 400, 410, 320, 240);
  // Unit focal lengths and principal point 0 lift an undistorted point as it is.
  const CataCamera unit(cam.xi, 0, 0, 0, 0, 1, 1, 0, 0);
  int checked = 0;
  for (double u = 20; u <= 620; u += 75) {
    for (double v = 15; v <= 465; v += 75) {
      const P3 s = sphere(cam, u, v), r = ray(cam, u, v);
      P3 expect_s[3], expect_r[3];
      for (int k = 0; k < 3; ++k) {
        const auto [sx, sy] = undistort(cam, u, v, 5 + k);
        expect_s[k] = sphere(unit, sx, sy);
        const auto [rx, ry] = undistort(cam, u, v, 7 + k);
        expect_r[k] = ray(unit, rx, ry);
      }
      // Exactly six and eight steps, to the bit.
      EXPECT_TRUE(same_bits(s.x, expect_s[1].x) && same_bits(s.y, expect_s[1].y) &&
                  same_bits(s.z, expect_s[1].z))
          << u << " " << v;
      EXPECT_TRUE(same_bits(r.x, expect_r[1].x) && same_bits(r.y, expect_r[1].y) &&
                  same_bits(r.z, expect_r[1].z))
          << u << " " << v;
      // And not five or seven (seven or nine) where the steps still move the point.
      const double far = std::hypot(u - 320, v - 240);
      if (far > 200) {
        for (int k : {0, 2}) {
          EXPECT_GT(std::fabs(s.x - expect_s[k].x) + std::fabs(s.y - expect_s[k].y), 1e-9);
          EXPECT_GT(std::fabs(r.x - expect_r[k].x) + std::fabs(r.y - expect_r[k].y), 1e-9);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10);
}

TEST(Lifting, DistortionFreeSkipsTheIteration) {
  // −0.0 coefficients count as zero: the same values as with +0.0, and the
  // distorted point is used as it is.
  const CataCamera zero(0.7, 0, 0, 0, 0, 400, 410, 320, 240);
  const CataCamera negative_zero(0.7, -0.0, -0.0, -0.0, -0.0, 400, 410, 320, 240);
  const CataCamera nan(0.7, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 400, 410, 320, 240);
  for_each_pixel([&](double u, double v) {
    const P3 a = sphere(zero, u, v), b = sphere(negative_zero, u, v);
    EXPECT_TRUE(same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z));
    const P3 c = sphere(nan, u, v), d = ray(nan, u, v);
    EXPECT_TRUE(std::isnan(c.x) && std::isnan(c.y) && std::isnan(c.z));
    EXPECT_TRUE(std::isnan(d.x) && std::isnan(d.y) && std::isnan(d.z));
  });
}

TEST(Lifting, XiOneExample) {
  const CataCamera cam(1, 0, 0, 0, 0, 400, 400, 320, 240);
  const P3 s = sphere(cam, 720, 240), r = ray(cam, 720, 240);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 0);
  EXPECT_EQ(s.z, 0);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 0);
}

TEST(Lifting, XiOneBranchAgreesWithItsNeighbours) {
  const double one = 1.0, below = std::nextafter(1.0, 0.0), above = std::nextafter(1.0, 2.0);
  const CataCamera at(one, -0.1, 0.01, 0.001, 0.001, 300, 300, 320, 240);
  const CataCamera lo(below, -0.1, 0.01, 0.001, 0.001, 300, 300, 320, 240);
  const CataCamera hi(above, -0.1, 0.01, 0.001, 0.001, 300, 300, 320, 240);
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(at, u, v), r = ray(at, u, v);
    for (const CataCamera* other : {&lo, &hi}) {
      const P3 so = sphere(*other, u, v), ro = ray(*other, u, v);
      EXPECT_NEAR(s.x, so.x, 1e-14);
      EXPECT_NEAR(s.y, so.y, 1e-14);
      EXPECT_NEAR(s.z, so.z, 1e-14);
      EXPECT_NEAR(r.z, ro.z, 1e-14);
    }
  });
}

TEST(Lifting, XiOneBranchIsTakenOnExactEqualityOnly) {
  // Far from the centre (ρ² = 1e16) the general formula one ulp above 1 has
  // a negative radicand, 1 + (1 − xi²)·ρ² ≈ 1 − 4.4; the closed form at
  // exactly 1 has none.  A NaN xi takes the general formula too.
  const double u = 320 + 1e8, v = 240;  // mx = 1e8 with gamma1 = 1
  const CataCamera at(1.0, 0, 0, 0, 0, 1, 1, 320, 240);
  const CataCamera hi(std::nextafter(1.0, 2.0), 0, 0, 0, 0, 1, 1, 320, 240);
  const CataCamera lo(std::nextafter(1.0, 0.0), 0, 0, 0, 0, 1, 1, 320, 240);
  const CataCamera nan(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 1, 1, 320, 240);

  const P3 s1 = sphere(at, u, v), r1 = ray(at, u, v);
  EXPECT_NEAR(s1.x, 2e-8, 1e-22);
  EXPECT_NEAR(s1.z, -1, 1e-15);
  EXPECT_NEAR(r1.z, -5e15, 1.0);

  const P3 s2 = sphere(hi, u, v), r2 = ray(hi, u, v);
  EXPECT_TRUE(std::isnan(s2.x) && std::isnan(s2.y) && std::isnan(s2.z));
  EXPECT_EQ(r2.x, 1e8);
  EXPECT_TRUE(std::isnan(r2.z));

  const P3 s3 = sphere(lo, u, v);
  EXPECT_FALSE(std::isnan(s3.z));

  const P3 s4 = sphere(nan, 330, 240), r4 = ray(nan, 330, 240);
  EXPECT_TRUE(std::isnan(s4.x) && std::isnan(s4.z));
  EXPECT_EQ(r4.x, 10);
  EXPECT_TRUE(std::isnan(r4.z));
}

TEST(Lifting, XiZeroIsThePinhole) {
  const CataCamera cam(0, 0, 0, 0, 0, 400, 410, 320, 240);
  for_each_pixel([&](double u, double v) {
    const P3 s = sphere(cam, u, v), r = ray(cam, u, v);
    const double mx = (u - 320) / 400, my = (v - 240) / 410;
    const double n = std::sqrt(1 + mx * mx + my * my);
    EXPECT_NEAR(s.x, mx / n, 1e-15);
    EXPECT_NEAR(s.y, my / n, 1e-15);
    EXPECT_NEAR(s.z, 1 / n, 1e-15);
    EXPECT_NEAR(r.x, mx, 1e-15);
    EXPECT_NEAR(r.y, my, 1e-15);
    EXPECT_EQ(r.z, 1.0);
  });
}

TEST(Lifting, XiTwoIsNaNBeyondOneThird) {
  // 1 + (1 − 4)·ρ² < 0 for ρ² > 1/3: no sphere point.
  const CataCamera cam(2, 0, 0, 0, 0, 100, 100, 0, 0);
  int inside = 0, outside = 0;
  for (double u = -80; u <= 80; u += 1.25) {
    for (double v = -80; v <= 80; v += 3.5) {
      const double rho2 = (u / 100) * (u / 100) + (v / 100) * (v / 100);
      const P3 s = sphere(cam, u, v), r = ray(cam, u, v);
      if (rho2 < 1.0 / 3 - 1e-9) {
        ++inside;
        EXPECT_NEAR(s.x * s.x + s.y * s.y + s.z * s.z, 1.0, 1e-14);
        EXPECT_FALSE(std::isnan(r.z));
      } else if (rho2 > 1.0 / 3 + 1e-9) {
        ++outside;
        EXPECT_TRUE(std::isnan(s.x) && std::isnan(s.y) && std::isnan(s.z)) << u << " " << v;
        EXPECT_TRUE(std::isnan(r.z));
        EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.y));
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}

TEST(Lifting, ZeroFocalLengthFollowsIEEE) {
  const CataCamera cam(0.8, 0, 0, 0, 0, 0, 400, 320, 240);
  const P3 r = ray(cam, 400, 240);  // plane_scale_u = inf, plane_offset_u = -inf
  EXPECT_TRUE(std::isnan(r.x));
  const P3 c = ray(cam, 320, 240);  // inf·320 − inf
  EXPECT_TRUE(std::isnan(c.x));
  EXPECT_FALSE(std::isnan(c.y));
}

}  // namespace
