// The refined lift of the camera core in both orientations: its step against
// the least-norm correction of central differences of the classes'
// space2plane, round trips
// through the classes' projections, known undistorted points, NaN beyond the
// fold, and the compiled loop's independence of the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "camera/refinement.h"
#include "camera/refinement_block.h"
#include "camera_kernels/refine_lift.h"
#include "dioptre/CataCamera.h"
#include "meridian/OmniLines.h"
#include "model_test_support.h"

namespace model_test {
namespace {

namespace us = unified_sphere;

struct Camera9 {
  const char* name;
  double p[9];
};

// Mirrors on both sides of xi = 1 and at it, mild and strong distortion.
const Camera9 kSetups[] = {
    {"xi_0_5_strong", {0.5, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240}},
    {"xi_0_9_mild", {0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240}},
    {"xi_0_9_strong", {0.9, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240}},
    {"xi_1_strong", {1.0, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240}},
    {"xi_1_3_strong", {1.3, -0.3, 0.1, 1e-3, 1e-3, 300, 310, 320, 240}},
    {"xi_1_5_tangential", {1.5, 0.1, -0.01, -0.002, 0.004, 600, 590, 310, 230}},
};

std::ostream& operator<<(std::ostream& os, const Camera9& s) { return os << s.name; }

template <class Camera>
std::unique_ptr<Camera> make_camera(const Camera9& s) {
  const double* p = s.p;
  return std::make_unique<Camera>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

us::Parameters numbers(const Camera9& s) {
  const double* p = s.p;
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
}

// The pixel of the class's own space2plane.
us::Pixel class_pixel(const CataCamera& c, const us::SpacePoint& p) {
  us::Pixel q;
  double j[6];
  c.space2plane(p.x, p.y, p.z, &q.u, &q.v, &j[0], &j[1], &j[2], &j[3], &j[4], &j[5]);
  return q;
}
us::Pixel class_pixel(const OmniLines& c, const us::SpacePoint& p) {
  us::Pixel q;
  c.space2plane(p.x, p.y, p.z, &q.u, &q.v);
  return q;
}

// A grid over a 640 x 480 image with its border rows and columns.
template <class F>
void for_each_pixel(F f) {
  for (double u = 0; u <= 640; u += 16) {
    for (double v = 0; v <= 480; v += 12) f(std::fmin(u, 639), std::fmin(v, 479));
  }
}

class Refinement : public testing::TestWithParam<Camera9> {};

// The step the refinement takes, both orientations, is the correction of
// least length J'·(J·J')⁻¹·r for the Jacobian J of the classes' pixel-only
// space2plane, taken by central differences: it moves the pixel by r to first
// order and is tangent to the sphere.  The pixel the refinement measures is
// the class's, bit for bit.
TEST_P(Refinement, StepIsTheLeastNormCorrectionOfTheClassesJacobian) {
  const auto cata = make_camera<CataCamera>(GetParam());
  const auto omni = make_camera<OmniLines>(GetParam());
  const us::Parameters m = numbers(GetParam());
  const auto check = [&](auto orientation, auto project) {
    constexpr us::Orientation O = decltype(orientation)::value;
    for (double a = 0.1; a < 6.2; a += 0.7) {
      for (double b = 0.2; b < 1.4; b += 0.3) {
        // Unit directions the orientation's lift reaches.
        const us::SpacePoint p = us::oriented<O>(
            us::SpacePoint{std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)});
        const auto f = [&](const Vec& x) {
          const us::Pixel q = project(us::SpacePoint{x[0], x[1], x[2]});
          return Vec{q.u, q.v};
        };
        const auto j = central_jacobian(f, {p.x, p.y, p.z}, {1e-6, 1e-6, 1e-6});
        for (const us::Pixel r : {us::Pixel{0.7, -1.3}, us::Pixel{-2e-3, 5e-4}}) {
          // J'·w with (J·J')·w = r.
          double g[2][2];
          for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 2; ++k) g[i][k] = j[i][0] * j[k][0] + j[i][1] * j[k][1] + j[i][2] * j[k][2];
          const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
          const double w0 = (g[1][1] * r.u - g[0][1] * r.v) / det;
          const double w1 = (g[0][0] * r.v - g[1][0] * r.u) / det;
          const double want[3] = {w0 * j[0][0] + w1 * j[1][0], w0 * j[0][1] + w1 * j[1][1],
                                  w0 * j[0][2] + w1 * j[1][2]};
          const us::SpacePoint d = us::gauss_newton_step<O>(m, p, r.u, r.v);
          const double got[3] = {d.x, d.y, d.z};
          const double size = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 1e-6 * size) << "orientation " << O << " component " << c;
          EXPECT_NEAR(d.x * p.x + d.y * p.y + d.z * p.z, 0.0, 1e-14 * size);
        }
        const us::Pixel q = project(p);
        const us::Pixel got = us::oriented_pixel<O>(m, p);
        EXPECT_TRUE(same_bits(got.u, q.u) && same_bits(got.v, q.v));
      }
    }
  };
  check(std::integral_constant<us::Orientation, us::kDirect>{},
        [&](const us::SpacePoint& p) { return class_pixel(*cata, p); });
  check(std::integral_constant<us::Orientation, us::kMirrored>{},
        [&](const us::SpacePoint& p) { return class_pixel(*omni, p); });
}

// Every finite result projects back through the class's space2plane within
// the tolerance, with the residual it claims, lies on the unit sphere
// on the lift's sheet; the refined ray's X, Y go back through undist2plane.
// For xi <= 1 every pixel has a result; the mirrored results are the direct
// ones negated and the rays are the same.
TEST_P(Refinement, RoundTripsThroughTheClasses) {
  const Camera9& s = GetParam();
  const auto cata = make_camera<CataCamera>(s);
  const auto omni = make_camera<OmniLines>(s);
  const us::Parameters m = numbers(s);
  const double tol = 1e-9;
  int finite = 0, refined = 0;
  for_each_pixel([&](double u, double v) {
    const us::RefinedLift d = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, u, v, tol, 10);
    const us::RefinedLift o = us::refined_lift<us::kMirrored>(m, us::LiftForm::kSphere, u, v, tol, 10);
    ASSERT_EQ(std::isfinite(d.point.x), std::isfinite(o.point.x)) << u << " " << v;
    if (s.p[0] <= 1) {
      ASSERT_TRUE(std::isfinite(d.point.x)) << u << " " << v;
    }
    if (!std::isfinite(d.point.x)) {
      EXPECT_TRUE(std::isnan(d.point.y) && std::isnan(d.point.z) && std::isnan(d.residual));
      return;
    }
    ++finite;
    refined += d.steps > 0;
    const struct { const us::RefinedLift& r; us::Pixel q; double sheet; } cases[] = {
        {d, class_pixel(*cata, d.point), d.point.z},
        {o, class_pixel(*omni, o.point), -o.point.z},
    };
    for (const auto& c : cases) {
      const double e = std::hypot(c.q.u - u, c.q.v - v);
      EXPECT_LE(e, tol) << u << " " << v;
      // The residual is the length of that miss to two units in the last place.
      EXPECT_LE(std::fabs(c.r.residual - e), 4.5e-16 * e) << c.r.residual << " " << e;
      const us::SpacePoint& p = c.r.point;
      EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0, 1e-14);  // a start kept as it is
      EXPECT_TRUE(c.sheet + s.p[0] > 0 && 1 + s.p[0] * c.sheet > 0);
    }
    EXPECT_NEAR(o.point.x, -d.point.x, 1e-12);
    EXPECT_NEAR(o.point.y, -d.point.y, 1e-12);
    EXPECT_NEAR(o.point.z, -d.point.z, 1e-12);

    const us::RefinedLift rd = us::refined_lift<us::kDirect>(m, us::LiftForm::kProjective, u, v, tol, 10);
    const us::RefinedLift ro = us::refined_lift<us::kMirrored>(m, us::LiftForm::kProjective, u, v, tol, 10);
    ASSERT_TRUE(std::isfinite(rd.point.x) && std::isfinite(ro.point.x)) << u << " " << v;
    for (const us::RefinedLift* r : {&rd, &ro}) {
      double pu, pv;
      cata->undist2plane(r->point.x, r->point.y, &pu, &pv);
      EXPECT_LE(std::hypot(pu - u, pv - v), 2e-9);
      EXPECT_LE(r->residual, tol);
    }
    EXPECT_NEAR(ro.point.x, rd.point.x, 1e-12);
    EXPECT_NEAR(ro.point.z, rd.point.z, 1e-12);
  });
  EXPECT_GT(finite, 1000);
  EXPECT_GT(refined, 100);  // the fixed-step lift alone is not enough here
}

// Pixels made from known undistorted points by the forward map: the refined
// ray's X, Y are those points; for xi > 1, just beyond the fold (no point of
// the sphere projects there) the result is NaN.
TEST_P(Refinement, RecoversKnownUndistortedPointsAndRefusesBeyondTheFold) {
  const Camera9& s = GetParam();
  const auto cata = make_camera<CataCamera>(s);
  const us::Parameters m = numbers(s);
  const double xi = s.p[0];
  const double fold = xi > 1 ? 1 / std::sqrt(xi * xi - 1) : INFINITY;
  for (double rho : {0.05, 0.25, 0.5, 0.75, 0.9, 1.0, fold - 1e-3, fold + 1e-4}) {
    if (!std::isfinite(rho) || rho > fold + 1e-3) continue;
    for (double a = 0; a < 6.28; a += 0.35) {
      double u, v;
      cata->undist2plane(rho * std::cos(a), rho * std::sin(a), &u, &v);
      for (auto lift : {us::refined_lift<us::kDirect, us::Parameters>,
                        us::refined_lift<us::kMirrored, us::Parameters>}) {
        const us::RefinedLift r = lift(m, us::LiftForm::kProjective, u, v, 1e-9, 10);
        if (rho > fold) {
          EXPECT_TRUE(std::isnan(r.point.x) && std::isnan(r.residual)) << rho << " " << a;
        } else {
          EXPECT_NEAR(r.point.x, rho * std::cos(a), 1e-11) << rho << " " << a;
          EXPECT_NEAR(r.point.y, rho * std::sin(a), 1e-11) << rho << " " << a;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cameras, Refinement, testing::ValuesIn(kSetups),
                         [](const auto& info) { return std::string(info.param.name); });

// Tolerance and step limit: a start within the tolerance is returned bit for
// bit after no step; a pixel that cannot get there in time is NaN, with the
// steps it took; a start that is not finite is NaN after none.
TEST(RefinementLimits, ToleranceStepsAndStart) {
  const Camera9& s = kSetups[2];
  const auto cata = make_camera<CataCamera>(s);
  const us::Parameters m = numbers(s);
  us::SpacePoint raw;
  cata->lift_sphere(321, 239, &raw.x, &raw.y, &raw.z);
  const us::RefinedLift centre = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, 321, 239, 1e-9, 10);
  EXPECT_EQ(centre.steps, 0u);
  EXPECT_TRUE(same_bits(centre.point.x, raw.x) && same_bits(centre.point.y, raw.y) &&
              same_bits(centre.point.z, raw.z));

  const us::RefinedLift short_of = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, 0, 0, 1e-9, 1);
  EXPECT_TRUE(std::isnan(short_of.point.x) && std::isnan(short_of.residual));
  EXPECT_EQ(short_of.steps, 1u);
  const us::RefinedLift coarse = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, 0, 0, 1e-3, 10);
  const us::RefinedLift fine = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, 0, 0, 1e-9, 10);
  EXPECT_TRUE(coarse.residual <= 1e-3 && coarse.residual > 1e-9);
  EXPECT_TRUE(fine.residual <= 1e-9 && fine.steps > coarse.steps);

  const double nan = std::nan("");
  const us::RefinedLift lost = us::refine_on_sphere<us::kDirect>(m, 0, 0, {nan, 0, 1}, 1e-9, 10);
  EXPECT_TRUE(std::isnan(lost.point.x) && lost.steps == 0u);
}

// The batched refinement of many pixels of one camera gives, bit for bit,
// what refined_lift gives pixel by pixel: over the image and beyond it, at
// pixels that are not numbers, with tolerances that make every comparison of
// lengths close or leave the range of the quick squares, and step limits
// that stop pixels early.  Some pixels end exactly on their pixel (residual
// 0), which the batch decides without hypot.
TEST(RefinementBlock, EqualsThePixelByPixelRefinement) {
  const double nan = std::nan(""), inf = INFINITY;
  std::size_t exact = 0;
  std::vector<double> u, v;
  for (double a = -200; a < 900; a += 13.7)
    for (double b = -150; b < 700; b += 17.3) u.push_back(a), v.push_back(b);
  for (double special : {nan, inf, -inf, 1e300, -1e-310, 0.0}) {
    u.push_back(special), v.push_back(240);
    u.push_back(320), v.push_back(special);
  }
  const std::size_t n = u.size();
  for (const Camera9& c : kSetups) {
    const us::Parameters m = numbers(c);
    for (double tolerance : {1e-9, 1e-3, 1e-300, 5e-324, 1e200, inf}) {
      for (std::uint64_t max_steps : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3},
                                      std::uint64_t{10}, std::uint64_t{1} << 50}) {
        for (us::LiftForm form : {us::LiftForm::kSphere, us::LiftForm::kProjective}) {
          std::vector<double> out(5 * n);
          double* o = out.data();
          const us::RefineOutputs outputs{o, o + n, o + 2 * n, o + 3 * n, o + 4 * n};
          us::RefineBatch scratch;
          for (us::Orientation orientation : {us::kDirect, us::kMirrored}) {
            if (orientation == us::kDirect)
              us::refine_lift_block<us::kDirect>(m, form, n, u.data(), v.data(), tolerance, max_steps, outputs, scratch);
            else
              us::refine_lift_block<us::kMirrored>(m, form, n, u.data(), v.data(), tolerance, max_steps, outputs, scratch);
            for (std::size_t i = 0; i < n; ++i) {
              const us::RefinedLift r = orientation == us::kDirect
                  ? us::refined_lift<us::kDirect>(m, form, u[i], v[i], tolerance, max_steps)
                  : us::refined_lift<us::kMirrored>(m, form, u[i], v[i], tolerance, max_steps);
              const double want[5] = {r.point.x, r.point.y, r.point.z, r.residual, static_cast<double>(r.steps)};
              exact += r.residual == 0.0;
              for (int k = 0; k < 5; ++k)
                ASSERT_TRUE(same_bits(out[k * n + i], want[k]) || (std::isnan(out[k * n + i]) && std::isnan(want[k])))
                    << c.name << " tolerance " << tolerance << " steps " << max_steps << " output " << k
                    << " pixel " << u[i] << ", " << v[i] << ": " << out[k * n + i] << " vs " << want[k];
            }
          }
        }
      }
    }
  }
  EXPECT_GT(exact, 0u);
}

// A tolerance beyond reach with a step limit no run could get to: every pixel
// ends as it ends with a limit of 2000 candidates, which it takes one by one
// until halving no longer changes its candidate: on its pixel exactly after
// the same steps, or NaN after the same steps, fewer than the limit.  (Taking
// every one of 2^50 candidates would not end.)
TEST(Refinement, AToleranceBeyondReachEndsAtOnceWhenNoStepChangesTheCandidate) {
  const us::Parameters m = numbers(kSetups[2]);
  const std::uint64_t endless = std::uint64_t{1} << 50;
  int exact = 0, lost = 0;
  for_each_pixel([&](double u, double v) {
    for (double tolerance : {0.0, 1e-300}) {
      const us::RefinedLift near = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, u, v, tolerance, 2000);
      const us::RefinedLift far = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, u, v, tolerance, endless);
      if (std::isnan(near.point.x)) {
        ++lost;
        // Lost once its step no longer moves its point, after the steps it
        // took, whatever the limit beyond them.
        EXPECT_TRUE(near.steps < 2000 && far.steps == near.steps && std::isnan(far.point.x)) << u << " " << v;
      } else {
        ++exact;
        EXPECT_TRUE(near.residual == 0.0 && near.steps < 2000) << u << " " << v;
        EXPECT_TRUE(same_bits(far.point.x, near.point.x) && same_bits(far.point.y, near.point.y) &&
                    same_bits(far.point.z, near.point.z) && far.steps == near.steps);
      }
    }
  });
  EXPECT_GT(exact, 0);
  EXPECT_GT(lost, 0);
}

// A camera whose distortion folds hard (k1 = -7.6, gamma2 thirteen times
// gamma1): beside pixels that get within the tolerance, more than half of a
// patch of pixels creep towards their targets without reaching them, each
// kept candidate a little closer (a million candidates each under a limit of
// a million).  Every pixel ends within 80,400 candidates, those that get
// there as they did, and the same whatever the limit beyond; the batch gives
// the same bits as pixel by pixel.
TEST(Refinement, PixelsThatNoLongerGainOnTheirTargetsEndWithinTheBound) {
  const us::Parameters m{0.17961720442122114, -7.5525373811961147, 0.00025233520731721566,
                         -0.00094986485503479364, -0.010853546705175495, 37985.195176135428,
                         486990.23290186859, -186.7331461785094, -497.47204553095969};
  std::vector<double> u, v;
  for (double a = 6000; a <= 8500; a += 100)
    for (double b = -2000; b <= 2000; b += 200) u.push_back(a), v.push_back(b);
  const std::size_t n = u.size();
  const std::uint64_t endless = std::uint64_t{1} << 53;
  const auto alike = [](double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); };
  for (double tolerance : {1e-9, 1e-300}) {
    std::size_t crept = 0, reached = 0;
    std::vector<double> out(5 * n);
    double* o = out.data();
    us::RefineBatch scratch;
    us::refine_lift_block<us::kDirect>(m, us::LiftForm::kSphere, n, u.data(), v.data(), tolerance,
                                       endless, {o, o + n, o + 2 * n, o + 3 * n, o + 4 * n}, scratch);
    for (std::size_t i = 0; i < n; ++i) {
      const us::RefinedLift near = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, u[i], v[i], tolerance, 1000000);
      const us::RefinedLift far = us::refined_lift<us::kDirect>(m, us::LiftForm::kSphere, u[i], v[i], tolerance, endless);
      ASSERT_LE(near.steps, 80400u) << u[i] << " " << v[i];
      crept += near.steps > 1200 && std::isnan(near.residual);
      reached += near.residual <= tolerance;
      const double want[5] = {far.point.x, far.point.y, far.point.z, far.residual, static_cast<double>(far.steps)};
      EXPECT_TRUE(alike(far.point.x, near.point.x) && alike(far.residual, near.residual) &&
                  far.steps == near.steps) << u[i] << " " << v[i];
      for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(alike(out[k * n + i], want[k])) << "output " << k << " pixel " << u[i] << ", " << v[i];
    }
    EXPECT_GT(crept, n / 2);
    EXPECT_GT(reached, 0u);
  }
}

// The compiled loop over several threads gives the same bytes for every
// thread count, with one camera or a camera per pixel, and what the core
// gives pixel by pixel.
TEST(RefineLiftLoop, SameBytesForEveryThreadCountAndPerPixelCameras) {
  const std::size_t n = 5000;  // not a whole number of chunks
  std::vector<double> u(n), v(n), xi(n);
  for (std::size_t i = 0; i < n; ++i) {
    u[i] = (i * 37) % 640 + 0.25;
    v[i] = (i * 53) % 480 + 0.5;
    xi[i] = 0.5 + 0.9 * (i % 7) / 6.0;  // 0.5 to 1.4
  }
  const double* p = kSetups[2].p;
  for (bool per_pixel : {false, true}) {
    for (us::Orientation o : {us::kDirect, us::kMirrored}) {
      for (us::LiftForm form : {us::LiftForm::kSphere, us::LiftForm::kProjective}) {
        kernels::RefineRequest r;
        for (int k = 0; k < 9; ++k) r.camera[k] = {&p[k], 0};
        if (per_pixel) r.camera[0] = {xi.data(), 1};
        r.orientation = o;
        r.form = form;
        r.n = n;
        r.u = {u.data(), 1};
        r.v = {v.data(), 1};
        const double tolerance = 1e-9, max_steps = 10;
        r.tolerance = {&tolerance, 0};
        r.max_steps = {&max_steps, 0};
        std::vector<double> first;
        for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
          r.threads = threads;
          std::vector<double> out(5 * n, -1.0);
          double* o5 = out.data();
          kernels::refine_lift(r, o5, o5 + n, o5 + 2 * n, o5 + 3 * n, o5 + 4 * n);
          if (first.empty()) {
            first = out;
            for (std::size_t i = 0; i < n; i += 97) {
              const us::Parameters m(per_pixel ? xi[i] : p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                                     p[7], p[8]);
              const us::RefinedLift one = o == us::kDirect
                  ? us::refined_lift<us::kDirect>(m, form, u[i], v[i], 1e-9, 10)
                  : us::refined_lift<us::kMirrored>(m, form, u[i], v[i], 1e-9, 10);
              EXPECT_TRUE(same_bits(out[i], one.point.x) || (std::isnan(out[i]) && std::isnan(one.point.x)));
              EXPECT_EQ(out[4 * n + i], static_cast<double>(one.steps));
            }
          } else {
            EXPECT_EQ(std::memcmp(out.data(), first.data(), out.size() * sizeof(double)), 0)
                << threads << " threads";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace model_test
