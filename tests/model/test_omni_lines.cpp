// OmniLines: its own lines and stepNormalisedPlane, and its exact relations
// with CataCamera: the mirrored sphere and the shared plane operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "camera_configs.h"
#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"
#include "model_test_support.h"

namespace {

using model_test::CameraConfig;
using model_test::same_bits;
using Lines = std::vector<std::string>;

// NaN compares unequal to every value, itself included, so a result that should be NaN is tested
// with std::isnan and not with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The captured lines accumulate over the whole test: flushed() holds two after the first camera,
// three after the second and four after the destructor, so back() is the newest one.
TEST(OmniLines, PrintsTheLineNoDistortionAndItsDestructorMessage) {
  model_test::StdoutCapture out;
  // The arguments exercise the number format: six significant digits, exponents for 1e-5 and 1e6,
  // a kept minus sign on zero, and inf and nan. The −0.0 passed as k1 still counts as no
  // distortion, hence the second line.
  auto cam = std::make_unique<OmniLines>(1e-5, -0.0, 0, 0, 0, 1e6, 2.0 / 3, -kInf, kNaN);
  EXPECT_EQ(out.flushed(),
            (Lines{"xi = 1e-05, k1 = -0, k2 = 0, p1 = 0, p2 = 0, gamma1 = 1e+06, "
                   "gamma2 = 0.666667, u0 = -inf, v0 = nan\n",
                   "No distortion!!!\n"}));
  auto distorted = std::make_unique<OmniLines>(0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240);
  EXPECT_EQ(out.flushed().back(),
            "xi = 0.8, k1 = -0.3, k2 = 0.12, p1 = 0.002, p2 = -0.0013, gamma1 = 400, "
            "gamma2 = 410, u0 = 320, v0 = 240\n");
  EXPECT_FALSE(distorted->distortion_free);
  // Only the first camera is destroyed here. The second is still alive, so the newest line must
  // come from this reset.
  cam.reset();
  EXPECT_EQ(out.flushed().back(), "Destroying class OmniLines!\n");
  // 2 + 1 + 1 lines: the camera with distortion printed its parameters but no "No distortion!!!"
  // line.
  EXPECT_EQ(out.flushed().size(), 4u);
  EXPECT_EQ(out.pending(), "");
}

// Puts each value into each of the four coefficients in turn, leaving the others 0, so a test that
// overlooked one coefficient would fail at that index.
TEST(OmniLines, DistortionTestAsInCataCamera) {
  const double coefficient[] = {0.0, -0.0, kNaN, 1e-300, -kInf};
  for (double k : coefficient) {
    for (int which = 0; which < 4; ++which) {
      double c[4] = {0, 0, 0, 0};
      c[which] = k;
      const OmniLines omni(0.5, c[0], c[1], c[2], c[3], 1, 1, 0, 0);
      // k == 0.0 holds for 0.0 and −0.0 and fails for NaN, so a NaN coefficient counts as
      // distortion. There is no tolerance either: 1e-300 is already distortion.
      EXPECT_EQ(omni.distortion_free, k == 0.0) << k << " at " << which;
    }
  }
}

struct StepCase {
  double gamma1, gamma2, step_pix, step;
};

TEST(OmniLines, StepNormalisedPlane) {
  const StepCase cases[] = {
      {500, 500, 1, 0.002},  {500, 500, -1, 0.002}, {400, 600, 3, 0.006},
      {-400, -600, 3, 0.006}, {500, 500, 0, 0},     {300, -300, 1, kInf},
  };
  for (const auto& c : cases) {
    const OmniLines omni(0.8, -0.3, 0.1, 0.01, 0.02, c.gamma1, c.gamma2, 1, 2);
    double step;
    omni.stepNormalisedPlane(c.step_pix, &step);
    EXPECT_DOUBLE_EQ(step, c.step) << c.gamma1 << " " << c.gamma2 << " " << c.step_pix;
    // EXPECT_DOUBLE_EQ accepts −0 for 0, so the sign is checked separately; it matters for the
    // case with step_pix 0.
    EXPECT_FALSE(std::signbit(step));
  }
  // The gammas cancel here too, but with a pixel step of 0 the quotient is 0 / 0, which is NaN and
  // not infinity.
  const OmniLines flat(0.8, 0, 0, 0, 0, 300, -300, 0, 0);
  double step;
  flat.stepNormalisedPlane(0, &step);
  EXPECT_TRUE(std::isnan(step));
}

// ---- exact relations with CataCamera -----------------------------------------------

class MirrorRelation : public testing::TestWithParam<CameraConfig> {
 protected:
  // GoogleTest builds a new fixture for each test, so each one gets a fresh pair of cameras made
  // from the same nine values.
  void SetUp() override {
    cata_ = model_test::make<CataCamera>(GetParam());
    omni_ = model_test::make<OmniLines>(GetParam());
  }
  std::unique_ptr<CataCamera> cata_;
  std::unique_ptr<OmniLines> omni_;
};

// Calls f on 48 × 30 = 1440 pixels, reaching 420 to the sides of (320, 240) and 320 above and
// below it. Both steps are exact in binary, so the loop variables gather no rounding error. The
// far pixels matter for xi > 1, where some of them have no point on the sphere.
template <class F>
void for_each_pixel(F f) {
  for (double u = -100; u <= 740; u += 17.75)
    for (double v = -80; v <= 560; v += 21.5) f(u, v);
}

// The two classes take their members from one type, which nothing can change
// once it is built; SameMembers checks that both hand it the nine values in
// the same order.
static_assert(std::is_base_of_v<unified_sphere::Parameters, CataCamera> &&
                  std::is_base_of_v<unified_sphere::Parameters, OmniLines>,
              "both classes hold the model's members in unified_sphere::Parameters");
static_assert(!std::is_copy_assignable_v<unified_sphere::Parameters> &&
                  !std::is_default_constructible_v<unified_sphere::Parameters>,
              "parameters are built once from the nine values and never changed");

// The bits are compared because == would let a −0.0 in one class pass for a 0.0 in the other; the
// "negative_zero" camera has such coefficients. The index in the message follows the order of the
// arrays, which must list the members alike.
TEST_P(MirrorRelation, SameMembers) {
  const double c[] = {cata_->xi, cata_->k1, cata_->k2, cata_->p1, cata_->p2, cata_->gamma1,
                      cata_->gamma2, cata_->u0, cata_->v0, cata_->plane_scale_u,
                      cata_->plane_offset_u, cata_->plane_scale_v, cata_->plane_offset_v};
  const double o[] = {omni_->xi, omni_->k1, omni_->k2, omni_->p1, omni_->p2, omni_->gamma1,
                      omni_->gamma2, omni_->u0, omni_->v0, omni_->plane_scale_u,
                      omni_->plane_offset_u, omni_->plane_scale_v, omni_->plane_offset_v};
  for (std::size_t i = 0; i < std::size(c); ++i) EXPECT_TRUE(same_bits(c[i], o[i])) << i;
  EXPECT_EQ(cata_->distortion_free, omni_->distortion_free);
}

// Lifts each pixel with both classes and compares the sphere points. A pixel without a point must
// give NaN in both; the rest must be opposite.
TEST_P(MirrorRelation, LiftSphereIsTheNegation) {
  int nan_points = 0;
  for_each_pixel([&](double u, double v) {
    double cx, cy, cz, ox, oy, oz;
    cata_->lift_sphere(u, v, &cx, &cy, &cz);
    omni_->lift_sphere(u, v, &ox, &oy, &oz);
    // NaN would fail the EXPECT_EQ on Z below, so these pixels are checked and counted here and
    // then left. One NaN coordinate from CataCamera demands three from OmniLines.
    if (std::isnan(cz)) {
      ++nan_points;
      EXPECT_TRUE(std::isnan(ox) && std::isnan(oy) && std::isnan(oz));
      return;
    }
    // X and Y are negated to the bit, signed zeros included; Z compares equal
    // (a zero Z is +0 in both classes).
    EXPECT_TRUE(same_bits(ox, -cx)) << u << " " << v;
    EXPECT_TRUE(same_bits(oy, -cy)) << u << " " << v;
    EXPECT_EQ(oz, -cz) << u << " " << v;
  });
  // p[0] is xi. The root sqrt(1 + (1 − xi²)·r²) has no real value once r² > 1 / (xi² − 1): for xi
  // = 2 that is r > 0.577, about 231 pixels from the centre at gamma 400, well inside the grid.
  // The count proves that the NaN branch was really reached.
  if (GetParam().p[0] > 1) {
    EXPECT_GT(nan_points, 0);
  }
}

// lift_projective, distortion and undist2plane are not mirrored, so the results are compared
// without a change of sign. No pixel is skipped, so those beyond the sphere's reach are compared
// as well.
TEST_P(MirrorRelation, SharedOperationsAreIdentical) {
  for_each_pixel([&](double u, double v) {
    double c[3], o[3];
    cata_->lift_projective(u, v, &c[0], &c[1], &c[2]);
    omni_->lift_projective(u, v, &o[0], &o[1], &o[2]);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_bits(c[i], o[i])) << u << " " << v;

    // Fixed numbers, not the camera's own, turn the pixel into a plane point, so each camera sees
    // the same points, with coordinates up to about 1 in size.
    const double mx = (u - 320) / 400, my = (v - 240) / 400;
    cata_->distortion(mx, my, &c[0], &c[1]);
    omni_->distortion(mx, my, &o[0], &o[1]);
    EXPECT_TRUE(same_bits(c[0], o[0]) && same_bits(c[1], o[1]));
    cata_->undist2plane(mx, my, &c[0], &c[1]);
    omni_->undist2plane(mx, my, &o[0], &o[1]);
    EXPECT_TRUE(same_bits(c[0], o[0]) && same_bits(c[1], o[1]));
  });
}

// OmniLines divides by z − xi·|P| and CataCamera by z + xi·|P|. Negating the point flips numerator
// and divisor together, so the quotient keeps its bits. No coordinate of this grid is zero;
// ZeroDivisorGivesInfinitiesOfOppositeSigns covers the case where the relation breaks.
TEST_P(MirrorRelation, Space2PlaneIsCataCameraOfTheOppositePoint) {
  int points = 0;
  for (double x = -2; x <= 2; x += 0.375) {
    for (double y = -1.5; y <= 1.5; y += 0.4375) {
      for (double z : {-3.0, -1.0, -0.25, 0.5, 2.0}) {
        double ou, ov, cu, cv;
        omni_->space2plane(x, y, z, &ou, &ov);
        cata_->space2plane(-x, -y, -z, &cu, &cv);
        EXPECT_TRUE(same_bits(ou, cu) && same_bits(ov, cv)) << x << " " << y << " " << z;
        double od, cd;
        // The second point reuses the coordinates in the order y, z, x, which gives a different
        // point without another loop.
        omni_->reprojectionDist(x, y, z, y, z, x, &od);
        cata_->reprojectionDist(-x, -y, -z, -y, -z, -x, &cd);
        EXPECT_TRUE(same_bits(od, cd));
        ++points;
      }
    }
  }
  // The loops give 11 · 7 · 5 = 385 points; the bound catches a grid that has shrunk or become
  // empty.
  EXPECT_GT(points, 300);
}

// For a lifted point |P| = 1, X = −λ·mx and Z = −λ + xi, so X / (Z − xi) = −λ·mx / −λ = mx and the
// pixel comes back. The camera is built without distortion, so this says nothing about how closely
// distortion is undone.
TEST_P(MirrorRelation, Space2PlaneTakesLiftSphereBack) {
  const auto omni = model_test::make_undistorted<OmniLines>(GetParam());
  for_each_pixel([&](double u, double v) {
    double X, Y, Z, pu, pv;
    omni->lift_sphere(u, v, &X, &Y, &Z);
    if (std::isnan(Z)) return;
    omni->space2plane(X, Y, Z, &pu, &pv);
    EXPECT_NEAR(pu, u, 1e-9);
    EXPECT_NEAR(pv, v, 1e-9);
  });
}

// At the centre r = 0 and λ = 1 + xi, so Z = −(1 + xi) + xi = −1. The displacement is zero there,
// so this holds for the distorted cameras too. lift_projective keeps its positive z: (λ − xi) / λ
// = 1 / (1 + xi), or 0.5556 for xi = 0.8.
TEST_P(MirrorRelation, PrincipalPointLiftsToMinusZ) {
  double X, Y, Z;
  omni_->lift_sphere(omni_->u0, omni_->v0, &X, &Y, &Z);
  EXPECT_NEAR(X, 0, 1e-15);
  EXPECT_NEAR(Y, 0, 1e-15);
  EXPECT_NEAR(Z, -1, 1e-15);
  omni_->lift_projective(omni_->u0, omni_->v0, &X, &Y, &Z);
  EXPECT_NEAR(Z, 1 / (1 + omni_->xi), 1e-15);
}

// The nine values are xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0. The set covers xi at 0, between
// 0 and 1, at 1 and above 1; a camera with xi > 1 must have pixels in the grid that cannot be
// lifted.
const CameraConfig kMirrorCameras[] = {
    {"pinhole", {0.0, 0, 0, 0, 0, 400, 410, 320, 240}},
    {"xi_0_8", {0.8, 0, 0, 0, 0, 400, 410, 320, 240}},
    {"xi_1", {1.0, 0, 0, 0, 0, 400, 400, 320, 240}},
    {"example", {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240}},
    {"xi_1_distorted", {1.0, -0.15, 0.02, 0.003, 0.002, 300, 310, 330, 250}},
    {"xi_2", {2.0, 0, 0, 0, 0, 400, 400, 320, 240}},
    {"xi_2_distorted", {2.0, -0.1, 0.01, 0.001, -0.001, 400, 400, 320, 240}},
    {"negative_zero", {0.5, -0.0, 0, -0.0, 0, 350, 360, 300, 200}},
};

// The camera's name becomes part of the test name, so it must be unique and use only letters,
// digits and underscores, hence xi_0_8.
INSTANTIATE_TEST_SUITE_P(Grid, MirrorRelation, testing::ValuesIn(kMirrorCameras),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- where the mirror meets signed zeros --------------------------------------------

struct EquatorCase {
  double xi, u;  // gamma 1, principal point 0: the pixel is the undistorted point (u, 0)
  double X;      // CataCamera's X; its Y and Z are +0
};

TEST(MirrorRelation, ZeroZOnTheEquatorIsPositiveInBothClasses) {
  // Where the sphere point lies on the equator, λ equals xi exactly:
  // CataCamera gives Z = λ − xi = +0 and OmniLines Z = −λ + xi = +0, not −0.
  // X and Y are negated to the bit (Y = −λ·0 = −0).
  const EquatorCase cases[] = {
      {1.0, 1.0, 1.0},  // closed form: λ = 2 / (1 + 1) = 1
      {0.5, 2.0, 1.0},  // general: λ = (0.5 + sqrt(1 + 0.75·4)) / 5 = 0.5
  };
  for (const auto& c : cases) {
    const CataCamera cata(c.xi, 0, 0, 0, 0, 1, 1, 0, 0);
    const OmniLines omni(c.xi, 0, 0, 0, 0, 1, 1, 0, 0);
    double k[3], o[3];
    cata.lift_sphere(c.u, 0, &k[0], &k[1], &k[2]);
    omni.lift_sphere(c.u, 0, &o[0], &o[1], &o[2]);
    // X is λ·u, which is 1·1 in the first case and 0.5·2 in the second, exactly 1 in both. An
    // ordinary comparison could not tell +0 from −0.
    EXPECT_TRUE(same_bits(k[0], c.X) && same_bits(k[1], 0.0) && same_bits(k[2], 0.0)) << c.xi;
    EXPECT_TRUE(same_bits(o[0], -c.X) && same_bits(o[1], -0.0) && same_bits(o[2], 0.0)) << c.xi;
  }
}

TEST(MirrorRelation, ZeroDivisorGivesInfinitiesOfOppositeSigns) {
  // On the cone z = xi·|P| the divisor z − xi·|P| is +0, and so is the
  // divisor −z + xi·|P| of CataCamera at −P: the mirrored projection is
  // x / +0, CataCamera's −x / +0.
  const CataCamera cata(0, 0, 0, 0, 0, 1, 1, 0, 0);
  const OmniLines omni(0, 0, 0, 0, 0, 1, 1, 0, 0);
  double ou, ov, cu, cv;
  omni.space2plane(1, 0, 0, &ou, &ov);
  // The minus signs on the zeros make this exactly −P. Since −0 + 0·1 is +0, the divisor keeps its
  // sign while the numerator changes, so the two classes disagree here, unlike on the grid above.
  cata.space2plane(-1, -0.0, -0.0, &cu, &cv);
  EXPECT_EQ(ou, kInf);
  EXPECT_EQ(cu, -kInf);
  EXPECT_TRUE(std::isnan(ov) && std::isnan(cv));  // 0 / 0

  // With xi = 1 the divisor at (0, 0, 2) is 2 − 1·2 = 0 and the numerators are 0 as well, so both
  // coordinates are 0 / 0. The origin ends the same way with |P| = 0.
  const OmniLines unit(1, 0, 0, 0, 0, 400, 400, 320, 240);  // the positive z axis
  unit.space2plane(0, 0, 2, &ou, &ov);
  EXPECT_TRUE(std::isnan(ou) && std::isnan(ov));
  unit.space2plane(0, 0, 0, &ou, &ov);
  EXPECT_TRUE(std::isnan(ou) && std::isnan(ov));
}

TEST(OmniLines, OnlyTheDirectionCounts) {
  const OmniLines omni(0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240);
  double d, u1, v1, u2, v2;
  // Doubling a point changes only the exponents, so the pixels are identical and the distance is
  // exactly 0. Tripling rounds, so the next check needs a tolerance.
  omni.reprojectionDist(0.3, -0.2, -1, 0.6, -0.4, -2, &d);
  EXPECT_EQ(d, 0.0);
  omni.reprojectionDist(0.3, -0.2, -1, 0.9, -0.6, -3, &d);
  EXPECT_NEAR(d, 0.0, 1e-9);
  omni.space2plane(0.3, -0.2, -1, &u1, &v1);
  // The opposite point is another direction when xi is not 0. With |P| = 1.063 the divisors are −1
  // − 0.850 = −1.850 and 1 − 0.850 = 0.150, which puts x at −0.16 and −2.0 before distortion.
  omni.space2plane(-0.3, 0.2, 1, &u2, &v2);
  EXPECT_GT(std::hypot(u1 - u2, v1 - v2), 1.0);
}

}  // namespace
