// Rectification maps: each mode against its directions evaluated another way
// (the camera matrix solved by back-substitution, R⁻¹ as R', the pixel from
// the camera classes' space2plane), the NaN rules against a scan of the
// radial map and the mirror's geometry, and the same bits for every thread
// count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"
#include "camera/parameters.h"
#include "rectify_map.h"

namespace {

using kernels::Mode;

// p[0] is xi and p[1], p[2] are the radial coefficients k1, k2; all nine go in this order to both
// camera classes and to parameters_from_numbers.
struct Camera {
  const char* name;
  double p[9];
};

// Only the last camera has a finite fold: 1 + 3·0.05·x − 5·0.02·x² is zero at x = r² = 4. For the
// others the radial slope stays positive, so the viewpoint, mirror and image rules alone decide.
const Camera kCameras[] = {
    {"xi_0_8_distorted", {0.8, -0.3, 0.12, 0.002, -0.0013, 300, 310, 320, 240}},
    {"xi_1_free", {1.0, 0, 0, 0, 0, 250, 250, 320, 240}},
    {"xi_1_3_strong", {1.3, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240}},
    {"pinhole_k2_negative", {0.0, 0.05, -0.02, 0, 0, 400, 400, 320, 240}},
};

// Knew = [fx s cx; 0 fy cy; 0 0 1] and q = Knew⁻¹·[j; i; 1] by back-substitution.
struct K {
  double fx, s, cx, fy, cy;
  // The row i gives the second coordinate and the column j the first, both counted from zero.
  // out[1] must come before out[0], because the skew term uses it.
  void q(double i, double j, double out[3]) const {
    out[2] = 1.0;
    out[1] = (i - cy) / fy;
    out[0] = (j - cx - s * out[1]) / fx;
  }
  void column_major(double a[9]) const {
    const double m[9] = {fx, 0, 0, s, fy, 0, cx, cy, 1};
    std::memcpy(a, m, sizeof m);
  }
};

// The direction of a mode at (a, b), as the view's definition states it.
void direction(Mode mode, const double q[3], double t[3]) {
  // The result need not have unit length (the cylinder's is sqrt(1 + b²)); the visibility rules
  // below divide the length out.
  const double a = q[0], b = q[1];
  switch (mode) {
    case Mode::perspective: t[0] = q[0], t[1] = q[1], t[2] = q[2]; break;
    case Mode::cylindrical: t[0] = std::cos(a), t[1] = std::sin(a), t[2] = b; break;
    case Mode::longlat:
      t[0] = -std::cos(a), t[1] = -std::sin(a) * std::cos(b), t[2] = std::sin(a) * std::sin(b);
      break;
    case Mode::stereographic: {
      // The smaller root of the quadratic is (ρ² − 4) / (ρ² + 4).
      const double rho2 = a * a + b * b, y = (rho2 - 4) / (rho2 + 4);
      // This is the point of the unit sphere on the line from (0, 1, 0) to (a, -1, b). For a = 2,
      // b = 0: rho2 = 4, y = 0 and t = (1, 0, 0); a = b = 0 gives (0, -1, 0).
      t[0] = a * (1 - y) / 2, t[1] = y, t[2] = b * (1 - y) / 2;
      break;
    }
  }
}

// A rotation about the axis (1, 2, 2)/3 by 0.4 rad, by Rodrigues' formula.
void rotation(double R[3][3]) {
  // No component of the axis is zero, so R differs from its transpose in every off-diagonal pair
  // and a swapped index shows up in the results.
  const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, c = std::cos(0.4), s = std::sin(0.4);
  // The symmetric part comes first; the three lines after it add the antisymmetric part, sin(0.4)
  // times the cross-product matrix of n.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = (i == j ? c : 0) + (1 - c) * n[i] * n[j];
  R[0][1] -= s * n[2], R[1][0] += s * n[2];
  R[0][2] += s * n[1], R[2][0] -= s * n[1];
  R[1][2] -= s * n[0], R[2][1] += s * n[0];
}

// r² at the first maximum of r·(1 + k1·r² + k2·r⁴), found by walking r up.
double scanned_fold_r2(double k1, double k2) {
  double previous = 0;
  for (double r = 1e-5; r < 20; r += 1e-5) {
    const double f = r * (1 + k1 * r * r + k2 * r * r * r * r);
    // The first fall means the maximum was passed, so the radius one step back is returned,
    // squared. A maximum beyond r = 20 would come back as infinity.
    if (f < previous) return (r - 1e-5) * (r - 1e-5);
    previous = f;
  }
  return std::numeric_limits<double>::infinity();
}

struct Case {
  Mode mode;
  K k;
  bool rotated;
  bool mirrored;
  std::size_t image_rows, image_cols;  // 0: the image's size is not known
};

class RectifyMap : public ::testing::TestWithParam<Camera> {};

TEST_P(RectifyMap, AgreesWithTheDefinitionsAndTheClassesProjection) {
  const Camera& c = GetParam();
  const double* p = c.p;
  CataCamera cata(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  OmniLines omni(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  const double fold = scanned_fold_r2(p[1], p[2]);

  // The focal lengths make the angular views cover whole ranges: the cylinder's 80 columns span a
  // full turn (20 columns are π/2), while longlat spans π over its columns and 2π over its 60
  // rows. Directions behind the camera therefore occur, which the NaN count below depends on.
  const Case cases[] = {
      {Mode::perspective, {200, 0, 40, 200, 30, }, false, false, 0, 0},
      {Mode::perspective, {150, 5, 40, 160, 30}, true, true, 480, 640},
      {Mode::cylindrical, {80 / (2 * M_PI), 0, 40, -20, 20}, false, false, 480, 640},
      {Mode::cylindrical, {80 / (2 * M_PI), 0.3, 40, 20, 30}, true, true, 0, 0},
      {Mode::longlat, {80 / M_PI, 0, 0, 60 / (2 * M_PI), 0}, false, false, 0, 0},
      {Mode::longlat, {80 / M_PI, 0, 0, 60 / (2 * M_PI), 0}, true, true, 480, 640},
      {Mode::stereographic, {20, 0, 40, 20, 30}, false, true, 0, 0},
      {Mode::stereographic, {12, 1, 40, 12, 30}, true, false, 480, 640},
  };
  int finite_total = 0, nan_total = 0;
  for (const Case& cs : cases) {
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (cs.rotated) rotation(R);
    double Rc[9], Kc[9];
    // Both matrices are handed over column by column, so R[i][j] lands at i + 3·j; a row-major
    // copy would turn the rotation into its inverse.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Rc[i + 3 * j] = R[i][j];
    cs.k.column_major(Kc);

    kernels::View view;
    view.mode = cs.mode;
    ASSERT_TRUE(kernels::invert(kernels::from_column_major(Kc), view.k_inv));
    ASSERT_TRUE(kernels::invert(kernels::from_column_major(Rc), view.r_inv));
    view.rows = 60, view.cols = 80;
    const auto vis = kernels::Visibility::of(p[1], p[2], cs.image_rows, cs.image_cols);
    std::vector<double> u(view.rows * view.cols), v(u.size());
    kernels::rectify_map(unified_sphere::parameters_from_numbers(c.p),
                         cs.mirrored ? unified_sphere::kMirrored : unified_sphere::kDirect, view,
                         vis, 3, u.data(), v.data());

    for (std::size_t j = 0; j < view.cols; ++j)
      for (std::size_t i = 0; i < view.rows; ++i) {
        double q[3], t[3] = {0, 0, 0}, P[3];
        cs.k.q(double(i), double(j), q);
        direction(cs.mode, q, t);
        // R[k][r] runs down column r, so this is R'·t, which equals R⁻¹·t for a rotation and does
        // not use the inverse held in the view.
        for (int r = 0; r < 3; ++r) P[r] = R[0][r] * t[0] + R[1][r] * t[1] + R[2][r] * t[2];
        double eu, ev;
        if (cs.mirrored) omni.space2plane(P[0], P[1], P[2], &eu, &ev);
        else cata.space2plane(P[0], P[1], P[2], &eu, &ev);

        // The rules, from the geometry: the viewpoint, the fold, the radial map's maximum
        // (radius from the undistorted point), the image.
        const double norm = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
        // zs is the cosine of the angle to the optical axis; the mirrored orientation looks along
        // -z, hence the sign change here and in d.
        const double zs = (cs.mirrored ? -P[2] : P[2]) / norm, xi = p[0];
        const double d = (cs.mirrored ? -P[2] : P[2]) + xi * norm;
        // This is the squared radius on the undistorted plane, before k1 and k2 act, which is the
        // quantity the fold limits.
        const double r2 = (P[0] * P[0] + P[1] * P[1]) / (d * d);
        const bool inside = cs.image_rows == 0 ||
                            (eu >= -0.5 && eu <= cs.image_cols - 0.5 && ev >= -0.5 &&
                             ev <= cs.image_rows - 0.5);
        // Pixels this close to a limit may fall on either side through rounding or the scan's
        // step, so they are left out of both counts. With an infinite fold the third test compares
        // infinity with infinity, is false, and skips nothing.
        const bool near_edge = std::fabs(zs + xi) < 1e-9 || std::fabs(1 + xi * zs) < 1e-9 ||
                               std::fabs(r2 - fold) < 1e-3 * (1 + fold) ||
                               (cs.image_rows != 0 &&
                                (std::fabs(eu + 0.5) < 1e-6 || std::fabs(ev + 0.5) < 1e-6 ||
                                 std::fabs(eu - cs.image_cols + 0.5) < 1e-6 ||
                                 std::fabs(ev - cs.image_rows + 0.5) < 1e-6));
        if (near_edge) continue;
        // For xi <= 1 the first condition is the binding one: xi = 0.8 needs zs > -0.8. For xi > 1
        // it always holds and the mirror's own outline limits the view: xi = 1.3 needs zs >
        // -1/1.3, about -0.77.
        const bool visible = zs + xi > 0 && (xi <= 1 || 1 + xi * zs > 0) && r2 < fold && inside;
        // The maps are stored column by column: with 60 rows, pixel (2, 1) is element 62.
        const std::size_t n = i + j * view.rows;
        if (visible) {
          // Far beyond any image (an unknown size lets them through) a pixel
          // is ill-conditioned: there it only has to be finite.
          ASSERT_TRUE(std::isfinite(u[n]) && std::isfinite(v[n]));
          if (std::fabs(eu) > 1e4 || std::fabs(ev) > 1e4) continue;
          ASSERT_NEAR(u[n], eu, 1e-9) << c.name << " " << i << "," << j;
          ASSERT_NEAR(v[n], ev, 1e-9) << c.name << " " << i << "," << j;
          ++finite_total;
        } else {
          ASSERT_TRUE(std::isnan(u[n]) && std::isnan(v[n])) << c.name << " " << i << "," << j;
          ++nan_total;
        }
      }
  }
  // Both kinds of pixels were really seen.
  EXPECT_GT(finite_total, 5000) << c.name;
  // Without these two floors the test could pass with nearly all pixels skipped or all on one side
  // of the rules.
  EXPECT_GT(nan_total, 500) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cameras, RectifyMap, ::testing::ValuesIn(kCameras),
                         [](const auto& info) { return std::string(info.param.name); });

// The maximum of the radial map, against a walk along it.
TEST(FoldRadius, AgreesWithAScanOfTheRadialMap) {
  // The fold is the smaller positive root of 1 + 3·k1·x + 5·k2·x². For (-0.5, 0.1) the roots are 1
  // and 2: the map peaks at r² = 1 and rises again after 2, so 1 is expected.
  const double cases[][2] = {{-0.3, 0.0}, {0.1, -0.01}, {0.05, -0.02}, {0.0, -0.01},
                             {-0.5, 0.1}, {-1.0, 0.3}};
  for (const auto& k : cases) {
    const double expected = scanned_fold_r2(k[0], k[1]);
    ASSERT_TRUE(std::isfinite(expected));
    EXPECT_NEAR(kernels::fold_radius2(k[0], k[1]), expected, 1e-3 * expected) << k[0] << " " << k[1];
  }
  // No maximum: rising everywhere, or touching zero slope only (9·k1² = 20·k2).
  const double rising[][2] = {{0, 0},         {0.1, 0},       {0.1, 0.2},     {-0.1, 0.2},
                              {-0.3, 0.1},    {-0.08, 0.015}, {-0.3, 0.0405}};
  for (const auto& k : rising)
    EXPECT_EQ(kernels::fold_radius2(k[0], k[1]), std::numeric_limits<double>::infinity())
        << k[0] << " " << k[1];
}

TEST(ViewMatrices, InverseAndRotationTests) {
  double R[3][3];
  rotation(R);
  kernels::Matrix3 r, bad;
  std::memcpy(r.m, R, sizeof R);
  EXPECT_TRUE(kernels::is_rotation(r));
  bad = r;
  // The rows stay orthonormal and only the determinant changes to -1, so a check of R·R' alone
  // would accept this matrix.
  for (double& x : bad.m[0]) x = -x;  // a reflection
  EXPECT_FALSE(kernels::is_rotation(bad));
  bad = r;
  // This change and the smaller one below bracket the tolerance: an error of 2e-6 in one entry is
  // refused, 2e-7 is accepted.
  bad.m[1][1] += 2e-6;
  EXPECT_FALSE(kernels::is_rotation(bad));
  bad = r;
  bad.m[1][1] += 2e-7;
  EXPECT_TRUE(kernels::is_rotation(bad));

  const K k{300, 2, 320, 310, 240};
  double Kc[9];
  k.column_major(Kc);
  kernels::Matrix3 inv;
  ASSERT_TRUE(kernels::invert(kernels::from_column_major(Kc), inv));
  double q[3];
  // Row 17, column 401 gives q[1] = (17 - 240) / 310 = -0.7194 and q[0] = (401 - 320 + 2·0.7194) /
  // 300 = 0.2748, so the skew takes part.
  k.q(17, 401, q);
  for (int row = 0; row < 3; ++row)
    EXPECT_NEAR(kernels::q_entry(inv, row, 17, 401), q[row], 1e-14);
  // The second row is twice the first, so the determinant is zero.
  const kernels::Matrix3 singular{{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}};
  const kernels::Matrix3 infinite{{{INFINITY, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_FALSE(kernels::invert(singular, inv));
  EXPECT_FALSE(kernels::invert(infinite, inv));
}

TEST(RectifyMapThreads, EveryThreadCountGivesTheSameBits) {
  const double p[9] = {0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240};
  // The negative fy makes the second coordinate fall as the row grows, from 1.5 at row 0.
  const K k{1280 / (2 * M_PI), 0, 640, -100, 150};
  double Kc[9], Rc[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  k.column_major(Kc);
  for (Mode mode : {Mode::cylindrical, Mode::longlat, Mode::perspective, Mode::stereographic}) {
    kernels::View view{mode, {}, {}, 257, 301};
    ASSERT_TRUE(kernels::invert(kernels::from_column_major(Kc), view.k_inv));
    ASSERT_TRUE(kernels::invert(kernels::from_column_major(Rc), view.r_inv));
    const auto vis = kernels::Visibility::of(p[1], p[2], 480, 640);
    std::vector<double> u1(257 * 301), v1(u1.size()), un(u1.size()), vn(u1.size());
    kernels::rectify_map(unified_sphere::parameters_from_numbers(p), unified_sphere::kDirect, view, vis, 1,
                         u1.data(), v1.data());
    // The 301 columns do not divide evenly among 2 or 64 threads, so uneven shares are covered as
    // well.
    for (unsigned threads : {2u, 7u, 64u}) {
      kernels::rectify_map(unified_sphere::parameters_from_numbers(p), unified_sphere::kDirect, view, vis,
                           threads, un.data(), vn.data());
      // Comparing bytes lets NaN pixels match each other, which == would not, and also tells 0
      // from -0.
      EXPECT_EQ(0, std::memcmp(u1.data(), un.data(), u1.size() * sizeof(double)));
      EXPECT_EQ(0, std::memcmp(v1.data(), vn.data(), v1.size() * sizeof(double)));
    }
  }
}

}  // namespace
