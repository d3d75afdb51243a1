// CataCamera: the distortion displacement, projection with its Jacobian,
// undist2plane and reprojectionDist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "camera_configs.h"
#include "dioptre/CataCamera.h"
#include "model_test_support.h"

namespace {

using model_test::CameraConfig;
using model_test::same_bits;
using model_test::Vec;

// The tests scale their tolerances with this largest entry of a difference matrix. An empty matrix
// gives 0, and a NaN entry is passed over because std::max keeps v when the comparison is false.
double max_abs(const std::vector<Vec>& m) {
  double v = 0;
  for (const Vec& row : m)
    for (double e : row) v = std::max(v, std::fabs(e));
  return v;
}

// ---- distortion ------------------------------------------------------------------

struct DisplacementCase {
  // Four coefficients and a plane point, followed by the displacement expected there.
  double k1, k2, p1, p2, mx, my, dx, dy;
};

TEST(Distortion, KnownDisplacements) {
  // The first five rows have round results that can be worked by hand. In the fifth, dx =
  // 2·0.5·1·1 + 0.25·(3 + 1) = 2 and dy = 0.5·(1 + 3) + 2·0.25·1·1 = 2.5. The last row shows that
  // the centre does not move, whatever the coefficients.
  const DisplacementCase cases[] = {
      {0.1, 0, 0, 0, 0.5, 0, 0.0125, 0},     // k1·r²·mx
      {0, 0, 0.01, 0, 0.5, 0, 0, 0.0025},    // p1·r²
      {0, 0, 0, 0.01, 0.5, 0, 0.0075, 0},    // p2·3·mx²
      {0, 0.5, 0, 0, 0, -2, 0, -16},         // k2·r⁴·my
      {0, 0, 0.5, 0.25, 1, 1, 2, 2.5},       // both tangential terms
      {-0.3, 0.12, 0.002, -0.0013, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CataCamera cam(0.8, c.k1, c.k2, c.p1, c.p2, 400, 400, 320, 240);
    double dx, dy;
    cam.distortion(c.mx, c.my, &dx, &dy);
    EXPECT_NEAR(dx, c.dx, 1e-15);
    EXPECT_NEAR(dy, c.dy, 1e-15);
  }
}

// Compares the class with the formula written out separately, at random points and coefficients.
// The seed is fixed, so a failure can be repeated.
TEST(Distortion, AgreesWithAHornerEvaluation) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coef(-0.5, 0.5), pt(-1.2, 1.2);
  for (int i = 0; i < 2000; ++i) {
    const double k1 = coef(rng), k2 = coef(rng), p1 = coef(rng) / 10, p2 = coef(rng) / 10;
    const double x = pt(rng), y = pt(rng);
    CataCamera cam(0.5, k1, k2, p1, p2, 1, 1, 0, 0);
    double dx, dy;
    cam.distortion(x, y, &dx, &dy);
    const double r2 = x * x + y * y;
    const double radial = r2 * (k1 + k2 * r2);
    EXPECT_NEAR(dx, x * radial + p1 * 2 * x * y + p2 * (3 * x * x + y * y), 1e-14);
    EXPECT_NEAR(dy, y * radial + p1 * (x * x + 3 * y * y) + p2 * 2 * x * y, 1e-14);
  }
}

// The derivatives are those of the distorted point m + d(m), not of the displacement d(m) alone,
// so the differences must be taken of that sum.
TEST(Distortion, JacobianMatchesCentralDifferences) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> coef(-0.4, 0.4), pt(-1.0, 1.0);
  for (int i = 0; i < 500; ++i) {
    CataCamera cam(0.8, coef(rng), coef(rng), coef(rng) / 10, coef(rng) / 10, 1, 1, 0, 0);
    const double x = pt(rng), y = pt(rng);
    double dx, dy, dxdmx, dydmx, dxdmy, dydmy;
    cam.distortion(x, y, &dx, &dy, &dxdmx, &dydmx, &dxdmy, &dydmy);

    double dx4, dy4;  // the displacement-only overload gives the same displacement
    cam.distortion(x, y, &dx4, &dy4);
    EXPECT_TRUE(same_bits(dx, dx4) && same_bits(dy, dy4));
    // The two cross derivatives are the same expression, x·y·(2·k1 + 4·k2·r²) + 2·p1·x + 2·p2·y,
    // so they must agree to the bit.
    EXPECT_TRUE(same_bits(dydmx, dxdmy));

    const auto distorted = [&](const Vec& m) {
      double ex, ey;
      cam.distortion(m[0], m[1], &ex, &ey);
      return Vec{m[0] + ex, m[1] + ey};
    };
    // Rows of fd are outputs and columns are inputs, so dydmx is fd[1][0]. The class instead hands
    // the derivatives out column by column.
    const auto fd = model_test::central_jacobian(distorted, {x, y}, {1e-6, 1e-6});
    const double tol = 1e-8 * std::max(1.0, max_abs(fd));
    EXPECT_NEAR(dxdmx, fd[0][0], tol);
    EXPECT_NEAR(dydmx, fd[1][0], tol);
    EXPECT_NEAR(dxdmy, fd[0][1], tol);
    EXPECT_NEAR(dydmy, fd[1][1], tol);
  }
}

// The displacement and its derivatives vanish at the centre, which leaves the derivative of m
// itself: 1 on the diagonal and 0 elsewhere. The zeros and ones are exact, so no tolerance is
// needed.
TEST(Distortion, IdentityJacobianAtTheCentre) {
  CataCamera cam(0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240);
  double v[6];
  cam.distortion(0, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  const double expected[] = {0, 0, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], expected[i]) << i;
}

// ---- space2plane -----------------------------------------------------------------

class Projection : public testing::TestWithParam<CameraConfig> {};

// A random point in front of the camera at a random distance.
Vec random_point(std::mt19937_64& rng) {
  // One factor s between 0.1 and 10 scales all three coordinates, so it changes the distance but
  // not the direction. Depth stays positive, and x/z and y/z stay within ±2.5.
  std::uniform_real_distribution<double> lateral(-1, 1), depth(0.4, 2), scale(-1, 1);
  const double s = std::pow(10.0, scale(rng));
  return {s * lateral(rng), s * lateral(rng), s * depth(rng)};
}

// Checks the Jacobian overload against differences of the pixel-only overload, so the two must
// describe the same projection. The j array holds u, v and then the pairs du/dx, dv/dx, du/dy,
// dv/dy, du/dz, dv/dz, which is why column col starts at 2 + 2·col.
TEST_P(Projection, JacobianMatchesCentralDifferences) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  const auto plain = model_test::make_undistorted<CataCamera>(GetParam());
  std::mt19937_64 rng(3);
  int distorted_points = 0;
  for (int i = 0; i < 400; ++i) {
    const Vec P = random_point(rng);
    double j[8];
    cam->space2plane(P[0], P[1], P[2], &j[0], &j[1], &j[2], &j[3], &j[4], &j[5], &j[6], &j[7]);

    const auto pixel = [&](const Vec& q) {
      double u, v;
      cam->space2plane(q[0], q[1], q[2], &u, &v);
      return Vec{u, v};
    };
    // The distances differ by a factor of a hundred and more, so the step follows the point's
    // norm; a fixed step would be coarse for near points and lost in rounding for far ones.
    const double norm = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
    const double h = 1e-6 * norm;
    const auto fd = model_test::central_jacobian(pixel, P, {h, h, h});
    // The tolerance is relative to the largest entry, so an entry close to zero is not held to its
    // own tiny size.
    const double tol = 1e-7 * max_abs(fd);
    for (int col = 0; col < 3; ++col) {
      EXPECT_NEAR(j[2 + 2 * col], fd[0][col], tol) << "du/d" << "xyz"[col] << " at point " << i;
      EXPECT_NEAR(j[3 + 2 * col], fd[1][col], tol) << "dv/d" << "xyz"[col] << " at point " << i;
    }
    // The pixel of the Jacobian overload is the pixel-only one up to rounding.
    const Vec uv = pixel(P);
    EXPECT_NEAR(j[0], uv[0], 1e-9);
    EXPECT_NEAR(j[1], uv[1], 1e-9);

    double pu, pv;
    plain->space2plane(P[0], P[1], P[2], &pu, &pv);
    // Counts the points that distortion moves by more than a pixel in u, measured against the same
    // camera without its coefficients.
    if (std::fabs(pu - uv[0]) > 1.0) ++distorted_points;
  }
  // The distortion really took part where the camera has one.
  if (GetParam().distorted()) {
    // At least a quarter of the 400 points must have moved; otherwise the derivatives above would
    // hardly test the distortion terms.
    EXPECT_GT(distorted_points, 100);
  } else {
    EXPECT_EQ(distorted_points, 0);
  }
}

// With x = y = 0 the plane point is exactly (0, 0) and is not displaced, so only the principal
// point is left, at each depth and without rounding.
TEST_P(Projection, PositiveZAxisGoesToThePrincipalPoint) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  for (double z : {1e-3, 1.0, 7.5, 1e6}) {
    double u, v;
    cam->space2plane(0, 0, z, &u, &v);
    EXPECT_EQ(u, cam->u0);
    EXPECT_EQ(v, cam->v0);
  }
}

// Multiplying by 2 must leave the pixel unchanged to the last digit, while multiplying by 3 may
// round and is given 1e-9.
TEST_P(Projection, OnlyTheDirectionCounts) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100; ++i) {
    const Vec P = random_point(rng);
    double u1, v1, u2, v2, u3, v3, d;
    cam->space2plane(P[0], P[1], P[2], &u1, &v1);
    cam->space2plane(2 * P[0], 2 * P[1], 2 * P[2], &u2, &v2);  // scaling by 2 is exact
    cam->space2plane(3 * P[0], 3 * P[1], 3 * P[2], &u3, &v3);
    EXPECT_EQ(u1, u2);
    EXPECT_EQ(v1, v2);
    EXPECT_NEAR(u1, u3, 1e-9);
    EXPECT_NEAR(v1, v3, 1e-9);
    cam->reprojectionDist(P[0], P[1], P[2], 2 * P[0], 2 * P[1], 2 * P[2], &d);
    EXPECT_EQ(d, 0.0);
  }
}

// At the origin the norm and z are both 0, so the projection is 0 / 0. NaN must reach the pixel
// and all six derivatives, and no output may be left unset.
TEST_P(Projection, OriginIsNaN) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  double j[8];
  cam->space2plane(0, 0, 0, &j[0], &j[1], &j[2], &j[3], &j[4], &j[5], &j[6], &j[7]);
  for (double e : j) EXPECT_TRUE(std::isnan(e));
  double u, v;
  cam->space2plane(0, 0, 0, &u, &v);
  EXPECT_TRUE(std::isnan(u) && std::isnan(v));
}

// Swapping the points only flips the sign of the pixel differences, which squaring removes, so the
// distance is exactly symmetric. The comparison with hypot allows for rounding in proportion to
// the distance.
TEST_P(Projection, ReprojectionDistIsTheDistanceOfThePixels) {
  const auto cam = model_test::make<CataCamera>(GetParam());
  std::mt19937_64 rng(9);
  for (int i = 0; i < 100; ++i) {
    const Vec a = random_point(rng), b = random_point(rng);
    double ab, ba, aa, ua, va, ub, vb;
    cam->reprojectionDist(a[0], a[1], a[2], b[0], b[1], b[2], &ab);
    cam->reprojectionDist(b[0], b[1], b[2], a[0], a[1], a[2], &ba);
    cam->reprojectionDist(a[0], a[1], a[2], a[0], a[1], a[2], &aa);
    cam->space2plane(a[0], a[1], a[2], &ua, &va);
    cam->space2plane(b[0], b[1], b[2], &ub, &vb);
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(aa, 0.0);
    EXPECT_NEAR(ab, std::hypot(ua - ub, va - vb), 1e-12 * (1 + ab));
  }
}

INSTANTIATE_TEST_SUITE_P(Free, Projection, testing::ValuesIn(model_test::kFreeCameras),
                         [](const auto& i) { return std::string(i.param.name); });
// The second prefix keeps these tests apart from the distortion-free ones; the
// JacobianMatchesCentralDifferences test picks its final check by the camera, not by the prefix.
INSTANTIATE_TEST_SUITE_P(Distorted, Projection, testing::ValuesIn(model_test::kDistortedCameras),
                         [](const auto& i) { return std::string(i.param.name); });

// With xi = 0 the divisor z + xi·r is z itself, so the pixel is exactly x/z and y/z. The plain
// TESTs can share the name Projection because GoogleTest registers the parameterised ones as
// Free/Projection and Distorted/Projection.
TEST(Projection, XiZeroIsThePinhole) {
  // Unit focal lengths and a principal point at 0 leave the normalised point itself.
  CataCamera cam(0, 0, 0, 0, 0, 1, 1, 0, 0);
  std::mt19937_64 rng(13);
  for (int i = 0; i < 200; ++i) {
    const Vec P = random_point(rng);
    double u, v;
    cam.space2plane(P[0], P[1], P[2], &u, &v);
    EXPECT_EQ(u, P[0] / P[2]);
    EXPECT_EQ(v, P[1] / P[2]);
    cam.space2plane(-P[0], -P[1], -P[2], &u, &v);  // the pinhole cannot tell P from −P
    EXPECT_EQ(u, P[0] / P[2]);
  }
}

TEST(Projection, OppositePointsDifferWhenXiIsPositive) {
  CataCamera cam(0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240);
  double u1, v1, u2, v2;
  cam.space2plane(0.3, -0.2, 1, &u1, &v1);
  cam.space2plane(-0.3, 0.2, -1, &u2, &v2);
  EXPECT_GT(std::hypot(u1 - u2, v1 - v2), 1.0);
}

// Here r = √2, so the divisor is 1 + √2 = 2.41421 and u = 320 + 400 / 2.41421 = 485.685. The
// rounded value is for the reader; the closed form next to it is the strict check.
TEST(Projection, XiOneExample) {
  CataCamera cam(1, 0, 0, 0, 0, 400, 400, 320, 240);
  double u, v;
  cam.space2plane(1, 0, 1, &u, &v);
  EXPECT_NEAR(u, 485.685, 5e-4);
  EXPECT_NEAR(u, 320 + 400 / (1 + std::sqrt(2.0)), 1e-12);
  EXPECT_EQ(v, 240);
}

TEST(Projection, BehindTheCentreUsesTheNegativeDivisor) {
  // xi = 0.5: z + xi·r < 0 for a point straight behind, off axis.
  CataCamera cam(0.5, 0, 0, 0, 0, 1, 1, 0, 0);
  double u, v;
  cam.space2plane(0.1, 0, -1, &u, &v);
  // The divisor is −1 + 0.5·1.00499 = −0.4975, so a point with positive x lands at u = −0.201. The
  // sign of the divisor is kept: the pixel changes sides and is not rejected.
  EXPECT_NEAR(u, 0.1 / (-1 + 0.5 * std::sqrt(1.01)), 1e-15);
  EXPECT_LT(u, 0);
}

TEST(Undist2Plane, IsSpace2PlaneOfThePointOnThePlaneZ1OfAPinhole) {
  // With xi = 0 the point (mx, my, 1) projects to the undistorted point
  // (mx, my) exactly, so both operations distort the same point.
  for (const auto& config : model_test::kDistortedCameras) {
    auto p = config.p;
    // Only xi is replaced, in a copy of the parameters; the coefficients and the camera matrix
    // stay. The divisor for (mx, my, 1) is then exactly 1.
    p[0] = 0;
    CataCamera cam(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    for (double mx = -0.9; mx <= 0.9; mx += 0.15) {
      for (double my = -0.7; my <= 0.7; my += 0.2) {
        double u1, v1, u2, v2;
        cam.undist2plane(mx, my, &u1, &v1);
        cam.space2plane(mx, my, 1, &u2, &v2);
        EXPECT_TRUE(same_bits(u1, u2) && same_bits(v1, v2)) << config.name << " " << mx << " " << my;
      }
    }
  }
}

TEST(Undist2Plane, WithoutDistortionIsTheCameraMatrix) {
  // Unit gammas and a principal point at 0 return the input exactly. The −0.0 passed as k1 must
  // count as no distortion here too.
  CataCamera cam(0.8, -0.0, 0, 0, 0, 1, 1, 0, 0);
  CataCamera scaled(0.8, 0, 0, 0, 0, 400, 410, 320, 240);
  for (double mx : {-2.0, -0.5, 0.0, 0.3, 1e-9, 7.0}) {
    double u, v;
    cam.undist2plane(mx, -mx, &u, &v);
    EXPECT_EQ(u, mx);
    EXPECT_EQ(v, -mx);
    scaled.undist2plane(mx, 0.25, &u, &v);
    EXPECT_NEAR(u, 400 * mx + 320, 1e-12);
    EXPECT_NEAR(v, 410 * 0.25 + 240, 1e-12);
  }
}

// NaN is not equal to 0, so the distortion is evaluated and spreads the NaN to both coordinates.
// Were it taken for no distortion, u would be a plausible 400·0.1 + 320 = 360 and the bad
// coefficient would go unnoticed.
TEST(Undist2Plane, NaNCoefficientMeansDistortion) {
  CataCamera cam(0.8, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 400, 410, 320, 240);
  double u, v;
  cam.undist2plane(0.1, 0.1, &u, &v);
  EXPECT_TRUE(std::isnan(u) && std::isnan(v));
}

}  // namespace
