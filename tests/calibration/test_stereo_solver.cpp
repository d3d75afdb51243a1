// The rig's fit: the second camera's residual Jacobians against central
// differences, the rig's covariance against the dense inverse of the whole
// normal matrix, exact data giving both cameras and the rig's pose (views
// seen by one camera included), the same bits for the same input, and the
// refusal of a rig without a common view.
#include <ceres/rotation.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "camera/unified_sphere.h"
#include "reprojection.h"
#include "stereo_calibration.h"
#include "stereo_reprojection.h"
#include "synthetic_board.h"

namespace {

using namespace calibration;
using synthetic::Pose;

// Nine numbers in the solver's order: xi, four distortion terms, two focal lengths and the
// principal point in pixels. The second camera differs in each, so results swapped between the
// cameras would show.
const Vector9 kFirst = {1.1, -0.12, 0.03, 1e-3, -5e-4, 420, 422, 512, 384};
const Vector9 kSecond = {0.8, -0.08, 0.01, -1e-3, 1e-3, 360, 362, 500, 390};
const Pose kRig = {0.05, -0.2, 0.03, -0.3, 0.02, 0.01};  // X2 = R·X1 + t

// Uncentred: corner 0 is the origin and the centroid lies at (0.12, 0.09). Poses therefore agree
// with the truth only if the solver reports them for the board as passed in.
std::vector<Point3> grid_board() { return synthetic::grid_board(false); }

// Boards 0.4 to 0.6 m in front of the rig, between the two cameras.
std::vector<Pose> rig_views(int n) {
  // The seed is fixed, so each call repeats the same sequence and rig_views(4) is the start of
  // rig_views(12). With these numbers x lies in -0.1 to 0.3, y in -0.3 to 0.1.
  return synthetic::random_poses(n, 5, {0.35, 0.2, 0.4, 0.6, 0.1, -0.1});
}

// The rig's views projected exactly; camera c leaves out the views in skip[c].
StereoProblem rig_problem(const std::vector<Pose>& poses, const std::array<std::vector<int>, 2>& skip) {
  StereoProblem p;
  p.board = grid_board();
  p.views = static_cast<int>(poses.size());
  const std::array<Vector9, 2> truth = {kFirst, kSecond};
  for (int c = 0; c < 2; ++c) {
    RigCamera& camera = p.cameras[c];
    camera.width = 1024, camera.height = 768;
    // NaN carries nothing of the true camera into the fit. A test that fixes a parameter has to
    // put a number here first.
    camera.initial.fill(std::nan(""));
    const auto m = unified_sphere::parameters_from_numbers(truth[c].data());
    for (int v = 0; v < p.views; ++v) {
      // A skipped view keeps its number and still counts in p.views; it merely has no observations
      // from this camera.
      if (std::find(skip[c].begin(), skip[c].end(), v) != skip[c].end()) continue;
      for (int k = 0; k < static_cast<int>(p.board.size()); ++k) {
        Point3 P = to_camera(poses[v].data(), p.board[k]);
        // The view's pose leads from the board to the first camera, the rig's pose from there to
        // the second. This order also holds for views only the second camera sees, so their poses
        // too refer to the first.
        if (c == 1) P = to_camera(kRig.data(), P);
        const auto px = unified_sphere::project<unified_sphere::kDirect>(m, P[0], P[1], P[2]);
        camera.observations.push_back({v, k, px.u, px.v});
      }
    }
  }
  return p;
}

// The residual of one corner as a function of the parameters, the rig's
// pose and the view's pose, stacked.
std::array<double, 2> residual_at(const std::array<double, 21>& x, const Point3& X) {
  double r[2];
  // Corner, pixel and weight must equal those of the analytic call in the test below, or the two
  // sides would differentiate different functions.
  const SecondCameraReprojection cost({{X, 600.0, 400.0, 1.0}});
  // The blocks start at 0, 9 and 15 of the 21 stacked unknowns.
  const double* blocks[3] = {x.data(), x.data() + kParameters, x.data() + kParameters + kPose};
  // Null Jacobians ask Ceres for the residual alone. EXPECT, since gtest's ASSERT macros return
  // void and cannot stand in a function that returns a value.
  EXPECT_TRUE(cost.Evaluate(blocks, r, nullptr));
  return {r[0], r[1]};
}

TEST(StereoReprojection, JacobiansMatchCentralDifferences) {
  const auto board = grid_board();
  for (const Pose& view : rig_views(4)) {
    // First, middle and last of the 63 corners. Corner 0 is the board's origin, which the view's
    // rotation does not move, so its three columns for that rotation must come out as zero.
    for (int c : {0, 31, 62}) {
      std::array<double, 21> x;
      std::copy(kSecond.begin(), kSecond.end(), x.begin());
      std::copy(kRig.begin(), kRig.end(), x.begin() + kParameters);
      std::copy(view.begin(), view.end(), x.begin() + kParameters + kPose);
      double r[2], J9[18], Jrig[12], Jview[12];
      double* jacobians[3] = {J9, Jrig, Jview};
      const double* blocks[3] = {x.data(), x.data() + kParameters, x.data() + kParameters + kPose};
      ASSERT_TRUE(SecondCameraReprojection({{board[c], 600.0, 400.0, 1.0}}).Evaluate(blocks, r, jacobians));
      synthetic::expect_central_differences(
          x, [&](const std::array<double, 21>& y) { return residual_at(y, board[c]); },
          [&](int row, int k) {
            // Finds unknown k in its row-major block: k = 10 is column 1 of Jrig, k = 16 is column
            // 1 of Jview, which in row 1 is element 6 + 1 = 7.
            return k < kParameters          ? J9[row * kParameters + k]
                   : k < kParameters + kPose ? Jrig[row * kPose + k - kParameters]
                                             : Jview[row * kPose + k - kParameters - kPose];
          },
          c);
    }
  }
}

TEST(StereoReprojection, WeightsScaleResidualAndJacobians) {
  const auto board = grid_board();
  const Pose view = rig_views(1)[0];
  const double* blocks[3] = {kSecond.data(), kRig.data(), view.data()};
  double r1[2], r2[2], J1[3][18], J2[3][18];
  double* j1[3] = {J1[0], J1[1], J1[2]};
  double* j2[3] = {J2[0], J2[1], J2[2]};
  ASSERT_TRUE(SecondCameraReprojection({{board[7], 600.0, 400.0, 1.0}}).Evaluate(blocks, r1, j1));
  ASSERT_TRUE(SecondCameraReprojection({{board[7], 600.0, 400.0, 0.5}}).Evaluate(blocks, r2, j2));
  // Exact equality is fair because halving a double only lowers its exponent; a weight such as 0.3
  // would need a tolerance.
  for (int row = 0; row < 2; ++row) EXPECT_EQ(r2[row], 0.5 * r1[row]);
  // The rig's and the view's blocks fill just 12 of their 18 places; the rest is uninitialised and
  // must not be compared.
  for (int b = 0; b < 3; ++b)
    for (int k = 0; k < (b == 0 ? 18 : 12); ++k) EXPECT_EQ(J2[b][k], 0.5 * J1[b][k]);
}

// Exact views, two of them seen by one camera only: both cameras and the
// rig's pose come back, and a second run gives the same bits.
TEST(CalibrateStereo, ExactDataGiveTheRig) {
  const auto poses = rig_views(12);
  // The first camera lacks view 3, the second views 8 and 10, which leaves nine common views to
  // tie the rig. View 3's pose can come only from the second camera through the rig's pose.
  const StereoProblem p = rig_problem(poses, {{{3}, {8, 10}}});
  const StereoResult r = calibrate_stereo(p);
  const std::array<Vector9, 2> truth = {kFirst, kSecond};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < kParameters; ++k)
      EXPECT_NEAR(r.parameters[c][k], truth[c][k], 1e-6 * std::max(1.0, std::fabs(truth[c][k])))
          << "camera " << c + 1 << " parameter " << k;
  std::array<double, 9> R;
  ceres::AngleAxisToRotationMatrix(kRig.data(), R.data());
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.rotation[k], R[k], 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.translation[k], kRig[3 + k], 1e-9);
  // ASSERT, because the loop below indexes the result by the number of true poses.
  ASSERT_EQ(r.rotations.size(), poses.size());
  for (std::size_t v = 0; v < poses.size(); ++v) {
    std::array<double, 9> Rv;
    ceres::AngleAxisToRotationMatrix(poses[v].data(), Rv.data());
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.rotations[v][k], Rv[k], 1e-9) << "view " << v;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.translations[v][k], poses[v][3 + k], 1e-9);
  }
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(r.residuals[c].size(), p.cameras[c].observations.size());
    // With exact corners there is nothing to reject, so an outlier here means a good corner was
    // thrown away.
    for (bool in : r.inliers[c]) EXPECT_TRUE(in);
  }

  // The comparisons below use plain ==, without tolerance, so even a changed order of summation
  // inside the solver could fail them.
  const StereoResult again = calibrate_stereo(p);
  EXPECT_EQ(again.parameters, r.parameters);
  EXPECT_EQ(again.covariance, r.covariance);
  EXPECT_EQ(again.pose_covariance, r.pose_covariance);
  EXPECT_EQ(again.rotation, r.rotation);
  EXPECT_EQ(again.translation, r.translation);
}

// The covariance of the cameras and the rig's pose is their block of the
// inverse of the whole normal matrix (every view's pose a column block),
// scaled by the residual variance.
TEST(CalibrateStereo, CovarianceIsTheBlockOfTheDenseInverse) {
  const auto poses = rig_views(6);
  StereoProblem p = rig_problem(poses, {{{}, {2}}});
  std::mt19937_64 rng(3);
  // Without noise the residual variance would be almost zero and the covariance mere rounding
  // error.
  std::normal_distribution<double> gauss(0.0, 0.3);
  for (auto& camera : p.cameras)
    for (auto& o : camera.observations) o.u += gauss(rng), o.v += gauss(rng);
  p.cameras[1].fixed[3] = p.cameras[1].fixed[4] = true;
  // Replaces the NaN with a value to hold. It is not the true ±1e-3, which does no harm: the test
  // compares with the dense inverse at the fit's own optimum, not with the truth.
  p.cameras[1].initial[3] = p.cameras[1].initial[4] = 0.0;
  const StereoResult r = calibrate_stereo(p);

  // The dense Jacobian at the optimum; the board is given uncentred, the
  // result's poses are for it as given.
  const int V = p.views, shared = 2 * kParameters + kRigPose, n = shared + kPose * V;
  Pose rig;
  ceres::RotationMatrixToAngleAxis(r.rotation.data(), rig.data());
  for (int k = 0; k < 3; ++k) rig[3 + k] = r.translation[k];
  std::vector<Pose> view(V);
  for (int v = 0; v < V; ++v) {
    ceres::RotationMatrixToAngleAxis(r.rotations[v].data(), view[v].data());
    for (int k = 0; k < 3; ++k) view[v][3 + k] = r.translations[v][k];
  }
  std::vector<Eigen::RowVectorXd> rows;
  double sse = 0;
  for (int c = 0; c < 2; ++c) {
    const auto& obs = p.cameras[c].observations;
    for (std::size_t i = 0; i < obs.size(); ++i) {
      const Observation& o = obs[i];
      double res[2], dp[18], dr[12], dv[12];
      const auto camera = unified_sphere::parameters_from_numbers(r.parameters[c].data());
      const PoseRotation pv = pose_rotation(view[o.view].data());
      if (c == 0)
        ASSERT_TRUE(corner_residual(camera, pv, p.board[o.corner], o.u, o.v, res, dp, dv));
      else
        ASSERT_TRUE(second_camera_residual(camera, pose_rotation(rig.data()), pv, p.board[o.corner],
                                           o.u, o.v, res, dp, dr, dv));
      for (int row = 0; row < 2; ++row) {
        // Columns 0 to 8 are the first camera, 9 to 17 the second, 18 to 23 the rig's pose, then
        // six for each view: view 2 starts at 24 + 12 = 36. What an observation does not depend on
        // stays zero, such as the rig's pose for the first camera.
        Eigen::RowVectorXd J = Eigen::RowVectorXd::Zero(n);
        for (int k = 0; k < kParameters; ++k) J(c * kParameters + k) = dp[row * kParameters + k];
        if (c == 1)
          for (int k = 0; k < kPose; ++k) J(2 * kParameters + k) = dr[row * kPose + k];
        for (int k = 0; k < kPose; ++k) J(shared + kPose * o.view + k) = dv[row * kPose + k];
        // Each observation enters with weight 1 and none is left out, so the match requires the
        // fit's covariance to rest on the same set.
        rows.push_back(J);
        sse += res[row] * res[row];
      }
    }
  }
  // Drops the two fixed parameters, columns 12 and 13. Left in, they would count as estimated and
  // alter the variances of the others.
  std::vector<int> free;
  for (int k = 0; k < n; ++k)
    if (!(k >= kParameters && k < 2 * kParameters && p.cameras[1].fixed[k - kParameters]))
      free.push_back(k);
  Eigen::MatrixXd J(rows.size(), free.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t k = 0; k < free.size(); ++k) J(i, k) = rows[i](free[k]);
  // Rows less free unknowns: (6 + 5) views of 63 corners give 1386 rows, 60 - 2 = 58 columns are
  // free, so the divisor is 1328.
  const double variance = sse / static_cast<double>(rows.size() - free.size());
  const Eigen::MatrixXd C = (J.transpose() * J).inverse() * variance;
  // Takes indices of the full layout and finds their place among the free ones: 14 becomes 12.
  // Both must be free, since a fixed index has no place in C; hence the test for fixed parameters
  // before the calls below.
  auto at = [&](int a, int b) {
    const auto ia = std::find(free.begin(), free.end(), a) - free.begin();
    const auto ib = std::find(free.begin(), free.end(), b) - free.begin();
    return C(ia, ib);
  };
  for (int c = 0; c < 2; ++c)
    for (int a = 0; a < kParameters; ++a)
      for (int b = 0; b < kParameters; ++b) {
        const double got = r.covariance[c][b * kParameters + a];
        if (c == 1 && (p.cameras[1].fixed[a] || p.cameras[1].fixed[b])) {
          EXPECT_EQ(got, 0.0);
          continue;
        }
        const double want = at(c * kParameters + a, c * kParameters + b);
        // The tolerance scales with both standard deviations, as the entries mix pixels with plain
        // numbers; on the diagonal it is one millionth of the variance.
        EXPECT_NEAR(got, want, 1e-6 * std::sqrt(at(c * kParameters + a, c * kParameters + a) *
                                                at(c * kParameters + b, c * kParameters + b)));
      }
  for (int a = 0; a < kRigPose; ++a)
    for (int b = 0; b < kRigPose; ++b) {
      const int ia = 2 * kParameters + a, ib = 2 * kParameters + b;
      // The rig's pose is ordered as in Pose, angle-axis before translation, so these entries are
      // variances of the angle-axis components and not of matrix elements.
      EXPECT_NEAR(r.pose_covariance[b * kRigPose + a], at(ia, ib),
                  1e-6 * std::sqrt(at(ia, ia) * at(ib, ib)));
    }
}

TEST(CalibrateStereo, RefusesARigWithoutACommonView) {
  const auto poses = rig_views(10);
  // Each camera has five views of its own, but whatever the rig's pose, the poses of the second
  // camera's views could make up for it, so the data cannot determine it.
  const StereoProblem p = rig_problem(poses, {{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}}});
  try {
    calibrate_stereo(p);
    // FAIL records the failure and returns without throwing, so the handler below does not see it.
    FAIL() << "no error";
  } catch (const CalibrationFailure& e) {
    // Compares the whole message, so a change of its wording must be made here too.
    EXPECT_STREQ(e.what(), "Calibration failed: no view is seen by both cameras");
  }
}

}  // namespace
