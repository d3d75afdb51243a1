// The calibration solver's parts: the residual's Jacobians with respect to
// the parameters and the pose against central differences, the view block
// against the corner blocks, the covariance against the dense inverse of the
// whole normal matrix, the starting values against known cameras and poses,
// a whole calibration of exact data, a board far from its origin, a view's
// pose despite wrong corners, and the solver's log kept off stderr.
#include <ceres/rotation.h>
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "calibration.h"
#include "camera/unified_sphere.h"
#include "covariance.h"
#include "initial_guess.h"
#include "reprojection.h"
#include "solver_log.h"
#include "synthetic_board.h"
#include <glog/logging.h>

namespace {

using namespace calibration;
using synthetic::Pose;

// Builds synthetic calibration data from a known camera and known poses, then compares the
// solver's parts with answers worked out another way. exact_problem projects grid_board through
// the poses of some_poses into observations, which the covariance and calibration tests consume;
// the others call the residuals or the starting-value functions directly. Random generators have
// fixed seeds, so runs repeat. The nine camera numbers are xi, four distortion terms, two focal
// lengths and the image centre; a pose is an angle-axis rotation followed by a translation.
const Vector9 kCamera = {1.3, -0.1, 0.02, 1e-3, -1e-3, 520, 525, 640, 480};

std::vector<Point3> grid_board() { return synthetic::grid_board(true); }

// Poses around the camera: boards 0.3 to 0.5 m away in several directions.
std::vector<Pose> some_poses(int n) {
  return synthetic::random_poses(n, 17, {0.4, 0.25, 0.3, 0.5, 0.0, 0.0});
}

// Observations are stored view after view and corner after corner, so observation i belongs to
// view i / 63 and corner i % 63. noise is the standard deviation in pixels, drawn separately for u
// and v.
Problem exact_problem(const Vector9& camera, const std::vector<Pose>& poses, double noise,
                      unsigned seed) {
  Problem p;
  p.board = grid_board();
  p.views = static_cast<int>(poses.size());
  p.width = 1280, p.height = 960;
  // NaN marks the starting values as not given, so nothing of the true camera leaks into the
  // problem through them.
  p.initial.fill(std::nan(""));
  const auto m = unified_sphere::parameters_from_numbers(camera.data());
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> gauss(0.0, noise);
  for (int v = 0; v < p.views; ++v)
    for (int c = 0; c < static_cast<int>(p.board.size()); ++c) {
      const Point3 P = to_camera(poses[v].data(), p.board[c]);
      const auto px = unified_sphere::project<unified_sphere::kDirect>(m, P[0], P[1], P[2]);
      p.observations.push_back({v, c, px.u + gauss(rng), px.v + gauss(rng)});
    }
  return p;
}

// The residual of one corner as a function of the nine parameters and the pose.
std::array<double, 2> residual_at(const std::array<double, 15>& x, const Point3& X) {
  double r[2];
  // The observed pixel must equal the one in the Jacobian test, so that both differentiate the
  // same residual.
  const Reprojection cost(X, 700.0, 500.0);
  const double* blocks[2] = {x.data(), x.data() + kParameters};
  // Null Jacobians request the residual alone. EXPECT is needed here because a fatal ASSERT can't
  // be used in a function that returns a value.
  EXPECT_TRUE(cost.Evaluate(blocks, r, nullptr));
  return {r[0], r[1]};
}

TEST(Reprojection, JacobiansMatchCentralDifferences) {
  const auto poses = some_poses(6);
  const auto board = grid_board();
  for (const Pose& pose : poses) {
    for (int c : {0, 31, 62}) {
      std::array<double, 15> x;
      std::copy(kCamera.begin(), kCamera.end(), x.begin());
      std::copy(pose.begin(), pose.end(), x.begin() + kParameters);
      double r[2], J9[18], J6[12];
      double* jacobians[2] = {J9, J6};
      const double* blocks[2] = {x.data(), x.data() + kParameters};
      ASSERT_TRUE(Reprojection(board[c], 700.0, 500.0).Evaluate(blocks, r, jacobians));
      synthetic::expect_central_differences(
          x, [&](const std::array<double, 15>& y) { return residual_at(y, board[c]); },
          [&](int row, int k) {
            return k < kParameters ? J9[row * kParameters + k] : J6[row * kPose + (k - kParameters)];
          },
          c);
    }
  }
}

// The view block stacks the corner blocks, weighted.
TEST(Reprojection, ViewBlockIsTheCornersWeighted) {
  const auto pose = some_poses(1)[0];
  const auto board = grid_board();
  std::vector<ViewReprojection::Corner> corners;
  // Each corner gets its own weight, 0.25 to 1.25, and its own pixel, so swapped corners or a
  // weight applied to the wrong one would show.
  for (int c = 0; c < 5; ++c) corners.push_back({board[c], 600.0 + c, 450.0 - c, 0.25 * (c + 1)});
  const ViewReprojection view(corners);
  ASSERT_EQ(view.num_residuals(), 10);
  std::vector<double> r(10), J9(10 * kParameters), J6(10 * kPose);
  double* jacobians[2] = {J9.data(), J6.data()};
  const double* blocks[2] = {kCamera.data(), pose.data()};
  ASSERT_TRUE(view.Evaluate(blocks, r.data(), jacobians));
  for (int c = 0; c < 5; ++c) {
    double rc[2], J9c[18], J6c[12];
    double* jc[2] = {J9c, J6c};
    ASSERT_TRUE(Reprojection(board[c], 600.0 + c, 450.0 - c).Evaluate(blocks, rc, jc));
    const double w = 0.25 * (c + 1);
    // Corner c fills rows 2c and 2c + 1; corner 3 has rows 6 and 7. The weight multiplies residual
    // and Jacobian once, not squared.
    for (int row = 0; row < 2; ++row) {
      EXPECT_DOUBLE_EQ(r[2 * c + row], w * rc[row]);
      for (int k = 0; k < kParameters; ++k)
        EXPECT_DOUBLE_EQ(J9[(2 * c + row) * kParameters + k], w * J9c[row * kParameters + k]);
      for (int k = 0; k < kPose; ++k)
        EXPECT_DOUBLE_EQ(J6[(2 * c + row) * kPose + k], w * J6c[row * kPose + k]);
    }
  }
}

// The poses eliminated by their Schur complement give the nine parameters'
// block of the inverse of the whole normal matrix.
TEST(Covariance, IsTheParameterBlockOfTheDenseInverse) {
  const auto poses = some_poses(5);
  Problem p = exact_problem(kCamera, poses, 0.5, 3);
  p.fixed[4] = true;  // p2
  std::vector<bool> used(p.observations.size(), true);
  // Drops corner 7 of view 0 and corner 37 of view 1, leaving 313 of 315 observations, so the used
  // mask is exercised too.
  used[7] = used[100] = false;
  const auto C = parameter_covariance(p, kCamera, poses, used);

  // Parameter 4 is missing because it is fixed. The dense system thus has 8 + 6 * 5 = 38 unknowns.
  const std::vector<int> free = {0, 1, 2, 3, 5, 6, 7, 8};
  const int unknowns = static_cast<int>(free.size()) + kPose * p.views;
  Eigen::MatrixXd J = Eigen::MatrixXd::Zero(0, unknowns);
  double sse = 0;
  for (std::size_t i = 0; i < p.observations.size(); ++i) {
    if (!used[i]) continue;
    const Observation& o = p.observations[i];
    double r[2], J9[18], J6[12];
    double* jacobians[2] = {J9, J6};
    const double* blocks[2] = {kCamera.data(), poses[o.view].data()};
    ASSERT_TRUE(Reprojection(p.board[o.corner], o.u, o.v).Evaluate(blocks, r, jacobians));
    J.conservativeResize(J.rows() + 2, Eigen::NoChange);
    // conservativeResize keeps the old rows but leaves the new ones uninitialized. The zeros
    // matter, as a corner touches only the camera columns and the six columns of its own view;
    // those of view 2 start at 8 + 12 = 20.
    J.bottomRows(2).setZero();
    for (int row = 0; row < 2; ++row) {
      for (std::size_t a = 0; a < free.size(); ++a)
        J(J.rows() - 2 + row, a) = J9[row * kParameters + free[a]];
      for (int k = 0; k < kPose; ++k)
        J(J.rows() - 2 + row, free.size() + kPose * o.view + k) = J6[row * kPose + k];
    }
    sse += r[0] * r[0] + r[1] * r[1];
  }
  // Scales the inverse by the residual variance: squared error over 626 rows minus 38 unknowns,
  // 588 degrees of freedom.
  const Eigen::MatrixXd full =
      (J.transpose() * J).inverse() * (sse / static_cast<double>(J.rows() - unknowns));
  for (int a = 0; a < kParameters; ++a)
    for (int b = 0; b < kParameters; ++b) {
      const auto ia = std::find(free.begin(), free.end(), a);
      const auto ib = std::find(free.begin(), free.end(), b);
      const double got = C[b * kParameters + a];
      // A fixed parameter keeps its row and column in the 9 x 9 result, filled with exact zeros.
      if (ia == free.end() || ib == free.end()) {
        EXPECT_EQ(got, 0.0);
      } else {
        const double want = full(ia - free.begin(), ib - free.begin());
        // The tolerance is relative to the product of the two standard deviations, so focal
        // lengths in pixels and tiny distortion terms are judged on their own scales.
        EXPECT_NEAR(got, want, 1e-6 * std::sqrt(std::fabs(full(ia - free.begin(), ia - free.begin()) *
                                                          full(ib - free.begin(), ib - free.begin()))))
            << a << ", " << b;
      }
    }
}

TEST(Covariance, RefusesAViewThatDoesNotFixItsPose) {
  const auto poses = some_poses(4);
  Problem p = exact_problem(kCamera, poses, 0.5, 4);
  std::vector<bool> used(p.observations.size(), true);
  // View 2 keeps corners 0 and 1 only: four residuals can't determine six pose unknowns.
  for (std::size_t i = 0; i < used.size(); ++i)
    if (p.observations[i].view == 2 && p.observations[i].corner > 1) used[i] = false;
  EXPECT_THROW(parameter_covariance(p, kCamera, poses, used), CalibrationFailure);
}

// Directions of the board's corners under a known pose give back the pose,
// for a planar board and for a board that is not.
TEST(InitialGuess, PoseFromDirectionsRecoversThePose) {
  auto planar = grid_board();
  auto solid = planar;
  // Heights cycle through 0 to 0.04 every five corners while rows have nine, so the points don't
  // share a plane.
  for (std::size_t i = 0; i < solid.size(); ++i) solid[i][2] = 0.01 * static_cast<double>(i % 5);
  for (const auto& board : {planar, solid}) {
    const BoardGeometry g = board_geometry(board);
    // Corner 1 tells the boards apart: its height is 0 in the planar one and 0.01 in the other.
    EXPECT_EQ(g.planar, board[1][2] == 0.0);
    for (const Pose& pose : some_poses(5)) {
      std::vector<int> corners;
      std::vector<Point3> directions;
      for (int c = 0; c < static_cast<int>(board.size()); ++c) {
        const Point3 P = to_camera(pose.data(), board[c]);
        const double n = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
        corners.push_back(c);
        // Unit directions come straight from the pose without any camera model, so an error here
        // lies in the pose recovery alone.
        directions.push_back({P[0] / n, P[1] / n, P[2] / n});
      }
      Pose got;
      ASSERT_TRUE(pose_from_directions(board, g, corners, directions, got));
      // Comparing angle-axis numbers directly works because the rotations stay below 0.4 *
      // sqrt(3), about 0.69 rad, far from pi where the representation becomes ambiguous.
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], pose[k], 1e-9) << k;
    }
  }
}

TEST(InitialGuess, CollinearBoardIsRefused) {
  std::vector<Point3> line;
  for (int i = 0; i < 10; ++i) line.push_back({0.1 * i, 0.2 * i, -0.05 * i});
  EXPECT_THROW(board_geometry(line), CalibrationFailure);
  // Five copies of one point span even less than a line and must be refused as well.
  EXPECT_THROW(board_geometry(std::vector<Point3>(5, Point3{1, 2, 3})), CalibrationFailure);
}

TEST(InitialGuess, BoardLinesAreTheGridsRowsAndColumns) {
  auto board = grid_board();
  // Turned in its plane and moved: still 7 rows of 9 and 9 columns of 7.
  for (auto& X : board) {
    const double x = X[0], y = X[1];
    // 0.6 and 0.8 are the cosine and sine of one angle (0.36 + 0.64 = 1), so the spacing is
    // preserved.
    X = {0.6 * x - 0.8 * y + 1.0, 0.8 * x + 0.6 * y - 2.0, 0.5};
  }
  const auto lines = board_lines(board_geometry(board));
  int rows = 0, columns = 0;
  for (const auto& line : lines) {
    if (line.size() == 9) ++rows;
    if (line.size() == 7) ++columns;
  }
  // The total of 16 also rules out extra lines, such as diagonals.
  EXPECT_EQ(lines.size(), 16u);
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(columns, 9);
}

// For xi = 1 and no distortion the closed form is exact.
TEST(InitialGuess, LineFocalLengthIsExactForXiOne) {
  const Vector9 camera = {1.0, 0, 0, 0, 0, 300, 300, 320, 240};
  const auto m = unified_sphere::parameters_from_numbers(camera.data());
  const auto board = grid_board();
  const auto g = board_geometry(board);
  for (const Pose& pose : some_poses(4)) {
    for (const auto& line : board_lines(g)) {
      std::vector<std::array<double, 2>> pixels;
      for (int c : line) {
        const Point3 P = to_camera(pose.data(), board[c]);
        const auto px = unified_sphere::project<unified_sphere::kDirect>(m, P[0], P[1], P[2]);
        pixels.push_back({px.u, px.v});
      }
      // Every row and column must give the focal length by itself, here with the true image centre
      // supplied.
      EXPECT_NEAR(line_focal_length(pixels, 320, 240, 560), 300.0, 1e-6);
    }
  }
}

// Exact corners: the calibration finds the camera and the poses.
TEST(Calibrate, ExactDataGiveTheCamera) {
  const auto poses = some_poses(8);
  const Problem p = exact_problem(kCamera, poses, 0.0, 5);
  const Result r = calibrate(p);
  // The tolerance is absolute for small parameters and relative for large ones: 1e-6 for a
  // distortion term, 5.2e-4 for the focal length 520.
  for (int k = 0; k < kParameters; ++k)
    EXPECT_NEAR(r.parameters[k], kCamera[k], 1e-6 * std::max(1.0, std::fabs(kCamera[k]))) << k;
  for (int v = 0; v < p.views; ++v) {
    double R[9];
    // The result holds rotation matrices while the poses hold angle-axis vectors. Ceres writes R
    // column by column, so the element-wise comparison expects the result in column-major order.
    ceres::AngleAxisToRotationMatrix(poses[v].data(), R);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.rotations[v][k], R[k], 1e-8);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.translations[v][k], poses[v][3 + k], 1e-8);
  }
  for (const auto& res : r.residuals) EXPECT_LT(std::hypot(res[0], res[1]), 1e-6);
}

// A board far from its origin calibrates as the centred board: the same
// camera (to the solver's convergence, far below sigma), the translations
// moved by R·c.
TEST(Calibrate, ShiftedBoardGivesTheSameCamera) {
  const Problem p = exact_problem(kCamera, some_poses(8), 0.3, 6);
  Problem shifted = p;
  const Point3 c = {1e4, -2e4, 3e4};
  for (Point3& X : shifted.board)
    for (int k = 0; k < 3; ++k) X[k] += c[k];
  const Result a = calibrate(p), b = calibrate(shifted);
  for (int k = 0; k < kParameters; ++k)
    EXPECT_NEAR(b.parameters[k], a.parameters[k], 1e-4 * std::sqrt(a.covariance[k * kParameters + k]));
  for (int v = 0; v < p.views; ++v)
    for (int row = 0; row < 3; ++row) {
      double t = b.translations[v][row];
      for (int col = 0; col < 3; ++col) t += b.rotations[v][col * 3 + row] * c[col];
      EXPECT_NEAR(t, a.translations[v][row], 1e-6);
    }
}

// One view's pose, a fifth of its corners moved by 10 to 150 px: the pose
// of the right ones, which alone are inliers.
TEST(InitialGuess, ViewPoseIgnoresWrongCorners) {
  const auto board = grid_board();
  const auto poses = some_poses(4);
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> turn(-0.7, 0.7);
  for (const Pose& pose : poses) {
    Problem p = exact_problem(kCamera, {pose}, 0.0, 1);
    // Every fifth corner pulled far off in the image.
    for (std::size_t i = 0; i < p.observations.size(); i += 5) {
      p.observations[i].u += 80 + 100 * turn(rng);
      p.observations[i].v += 80 - 100 * turn(rng);
    }
    const Result r = calibrate([&] {
      Problem q = p;
      q.fixed.fill(true);
      std::copy(kCamera.begin(), kCamera.end(), q.initial.begin());
      return q;
    }());
    double R[9];
    ceres::AngleAxisToRotationMatrix(pose.data(), R);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.rotations[0][k], R[k], 1e-8);
    for (std::size_t i = 0; i < r.inliers.size(); ++i) EXPECT_EQ(r.inliers[i], i % 5 != 0) << i;
  }
}

// glog's lines (Ceres logs through it) reach the calibration's log while it
// runs and nothing reaches stderr, then or later.
TEST(SolverLog, GlogLinesGoToTheLogOnly) {
  std::string got;
  testing::internal::CaptureStderr();
  {
    const SolverLog log([&](const std::string& line) { got += line; });
    LOG(WARNING) << "Linear solver failure";
    LOG(ERROR) << "an error line";
  }
  LOG(WARNING) << "a line with no calibration running";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_NE(got.find("Linear solver failure"), std::string::npos) << got;
  EXPECT_NE(got.find("an error line"), std::string::npos) << got;
  EXPECT_EQ(got.find("no calibration running"), std::string::npos) << got;
}

}  // namespace
