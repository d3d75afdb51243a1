// The stages of a rig's calibration:
//   1. (stereo_start.h) each camera calibrated alone over the views it sees; the
//      rig's pose from the views both see: the view whose relative rotation
//      lies nearest the others' (the least sum of angles to them) and the
//      median of the relative translations, each component alone; a view
//      seen by the second camera only placed through that pose;
//   2. the joint fit, plain least squares over the corners each camera's own
//      fit kept (over every corner without the robust stage);
//   3. robust (optional, and only when corners lie beyond either camera's
//      gate): Cauchy weights from each camera's own robust deviation, by
//      reweighting; then plain least squares over the inliers while the
//      corners within the gates change;
//   4. the covariance of both cameras and the rig's pose at that optimum,
//      with every view's pose eliminated.
// The board is centred first. One thread and fixed orderings: the same
// input gives the same bits.
#include "stereo_calibration.h"

#include <ceres/ceres.h>
#include <ceres/rotation.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "camera/unified_sphere.h"
#include "covariance.h"
#include "reprojection.h"
#include "robust_statistics.h"
#include "solver_runs.h"
#include "solver_log.h"
#include "stereo_reprojection.h"
#include "stereo_start.h"

namespace calibration {

namespace {

using Pair = std::array<std::vector<bool>, 2>;

struct RigEstimate {
  std::array<Vector9, 2> parameters;
  Pose rig;                 // camera 2's pose in camera 1's frame
  std::vector<Pose> poses;  // the board's in camera 1's frame
  Termination termination = Termination::iteration_limit;
};

constexpr int kRobustRounds = 4;       // reweightings of the robust fit
constexpr int kRobustIterations = 20;  // solver iterations per reweighting
constexpr int kGateRounds = 3;         // plain fits while the corners within the gates change
constexpr int kShared = 2 * kParameters + kRigPose;

const char* const kSharedNames[kShared] = {
    "xi of camera 1", "k1 of camera 1", "k2 of camera 1", "p1 of camera 1",
    "p2 of camera 1", "gamma1 of camera 1", "gamma2 of camera 1", "u0 of camera 1",
    "v0 of camera 1", "xi of camera 2", "k1 of camera 2", "k2 of camera 2",
    "p1 of camera 2", "p2 of camera 2", "gamma1 of camera 2", "gamma2 of camera 2",
    "u0 of camera 2", "v0 of camera 2", "the rig's rotation (x)", "the rig's rotation (y)",
    "the rig's rotation (z)", "the rig's translation (x)", "the rig's translation (y)",
    "the rig's translation (z)"};

void say(const StereoProblem& problem, const std::string& line) {
  if (problem.log) problem.log(line + "\n");
}

// Pixel residuals (observed minus projected) of both cameras; NaN where the
// projection is not finite.
std::array<Residuals, 2> residuals_of(const StereoProblem& problem, const RigEstimate& e) {
  std::array<Residuals, 2> r;
  for (int c = 0; c < 2; ++c) {
    const auto camera = unified_sphere::parameters_from_numbers(e.parameters[c].data());
    const auto& observations = problem.cameras[c].observations;
    r[c].resize(observations.size());
    for (std::size_t i = 0; i < observations.size(); ++i) {
      const Observation& o = observations[i];
      Point3 P = to_camera(e.poses[o.view].data(), problem.board[o.corner]);
      if (c == 1) P = to_camera(e.rig.data(), P);
      const auto pixel = unified_sphere::project<unified_sphere::kDirect>(camera, P[0], P[1], P[2]);
      r[c][i] = {o.u - pixel.u, o.v - pixel.v};
    }
  }
  return r;
}

// Runs the solver on the used corners of both cameras, each corner weighted
// when WEIGHTS are given; returns its iteration count.
int solve(const StereoProblem& problem, RigEstimate& e, const Pair& used,
          const std::array<std::vector<double>, 2>* weights, int max_iterations) {
  ceres::Problem solver_problem;
  for (int c = 0; c < 2; ++c) {
    std::vector<std::vector<ViewReprojection::Corner>> by_view(problem.views);
    const auto& observations = problem.cameras[c].observations;
    for (std::size_t i = 0; i < observations.size(); ++i) {
      if (!used[c][i]) continue;
      const Observation& o = observations[i];
      by_view[o.view].push_back(
          {problem.board[o.corner], o.u, o.v, weights ? (*weights)[c][i] : 1.0});
    }
    for (int v = 0; v < problem.views; ++v) {
      if (by_view[v].empty()) continue;
      if (c == 0)
        solver_problem.AddResidualBlock(new ViewReprojection(std::move(by_view[v])), nullptr,
                                        e.parameters[0].data(), e.poses[v].data());
      else
        solver_problem.AddResidualBlock(new SecondCameraReprojection(std::move(by_view[v])),
                                        nullptr, e.parameters[1].data(), e.rig.data(),
                                        e.poses[v].data());
    }
    if (!solver_problem.HasParameterBlock(e.parameters[c].data()))
      throw CalibrationFailure("Calibration failed: no corner of " + camera_name(c) +
                               " is left to fit");
    hold_fixed(solver_problem, e.parameters[c].data(), problem.cameras[c].fixed);
  }

  // The views' poses are eliminated first: the reduced system is that of
  // the two cameras and the rig's pose.
  auto ordering = std::make_shared<ceres::ParameterBlockOrdering>();
  for (int v = 0; v < problem.views; ++v)
    if (solver_problem.HasParameterBlock(e.poses[v].data()))
      ordering->AddElementToGroup(e.poses[v].data(), 0);
  ordering->AddElementToGroup(e.parameters[0].data(), 1);
  ordering->AddElementToGroup(e.parameters[1].data(), 1);
  ordering->AddElementToGroup(e.rig.data(), 1);

  const ceres::Solver::Options o = solver_options(ordering, max_iterations, 1e-15);
  ceres::Solver::Summary summary;
  ceres::Solve(o, &solver_problem, &summary);
  if (summary.termination_type == ceres::FAILURE ||
      summary.termination_type == ceres::USER_FAILURE)
    throw CalibrationFailure("Calibration failed: " + summary.message);
  e.termination = termination_of(summary);
  return static_cast<int>(summary.num_successful_steps + summary.num_unsuccessful_steps);
}

// A fit is refused when it is not a pair of cameras or when a camera's
// corners do not follow the model (a robust deviation above 1 % of its
// image's diagonal), as a single camera's is.
void check_fit(const StereoProblem& problem, const RigEstimate& e,
               const std::array<Residuals, 2>& r, const Pair& used) {
  for (int c = 0; c < 2; ++c) {
    for (double p : e.parameters[c])
      if (!std::isfinite(p))
        throw CalibrationFailure("Calibration failed: the estimate of " + camera_name(c) +
                                 " is not finite");
    if (!(e.parameters[c][5] > 0 && e.parameters[c][6] > 0))
      throw CalibrationFailure("Calibration failed: the fit ended at a focal length of " +
                               camera_name(c) + " that is not positive");
    const double sigma = robust_sigma(r[c], used[c]);
    const double diagonal = std::hypot(problem.cameras[c].width, problem.cameras[c].height);
    if (!(sigma <= 0.01 * diagonal))
      throw CalibrationFailure(
          "Calibration failed: the corners of " + camera_name(c) +
          " do not fit the rig (their robust standard deviation is " +
          format("%.3g px, %.2g %% of the image diagonal", sigma, 100 * sigma / diagonal) +
          "); check that view k of both cameras is the same pose of the board");
  }
  for (double p : e.rig)
    if (!std::isfinite(p)) throw CalibrationFailure("Calibration failed: the rig's pose is not finite");
}

// The covariance of both cameras and the rig's pose over the used corners.
std::array<double, kShared * kShared> rig_covariance(const StereoProblem& problem,
                                                    const RigEstimate& e, const Pair& used) {
  using Normal = NormalEquations<kShared>;
  Normal normal(problem.views);
  const PoseRotation rig = pose_rotation(e.rig.data());
  for (int c = 0; c < 2; ++c) {
    const auto camera = unified_sphere::parameters_from_numbers(e.parameters[c].data());
    const auto& observations = problem.cameras[c].observations;
    for (std::size_t i = 0; i < observations.size(); ++i) {
      if (!used[c][i]) continue;
      const Observation& o = observations[i];
      const PoseRotation view = pose_rotation(e.poses[o.view].data());
      double r[2], d_parameters[2 * kParameters], d_rig[2 * kPose];
      Normal::RowsShared A = Normal::RowsShared::Zero();
      Normal::RowsPose B;
      const bool finite =
          c == 0 ? corner_residual(camera, view, problem.board[o.corner], o.u, o.v, r,
                                   d_parameters, B.data())
                 : second_camera_residual(camera, rig, view, problem.board[o.corner], o.u, o.v,
                                          r, d_parameters, d_rig, B.data());
      if (!finite)
        throw CalibrationFailure("Calibration failed: the projection is not finite at the estimate");
      for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < kParameters; ++k)
          A(row, c * kParameters + k) = d_parameters[row * kParameters + k];
        if (c == 1)
          for (int k = 0; k < kPose; ++k) A(row, 2 * kParameters + k) = d_rig[row * kPose + k];
      }
      normal.add(o.view, A, B, r);
    }
  }
  std::array<bool, kShared> fixed{};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < kParameters; ++k) fixed[c * kParameters + k] = problem.cameras[c].fixed[k];
  return shared_covariance<kShared>(normal, fixed, kSharedNames);
}

}  // namespace

StereoResult calibrate_stereo(const StereoProblem& given) {
  const SolverLog solver_log(given.log);
  StereoProblem problem = given;
  if (problem.board.empty() || problem.views < 1)
    throw CalibrationFailure("Calibration failed: no view to fit");
  const Point3 centre = centre_board(problem.board);

  // Stage 1: each camera alone, then the rig's pose.
  const std::array<CameraStart, 2> alone = {calibrate_alone(problem, 0), calibrate_alone(problem, 1)};
  RigEstimate e;
  e.rig = rig_start(alone, problem.views);
  e.parameters = {alone[0].result.parameters, alone[1].result.parameters};
  e.poses.resize(problem.views);
  const Pose back = inverse(e.rig);
  for (int v = 0; v < problem.views; ++v)
    e.poses[v] = alone[0].seen[v] ? alone[0].poses[v] : compose(back, alone[1].poses[v]);

  // Stage 2: the joint fit over the corners each camera's fit kept.
  Pair all, used;
  for (int c = 0; c < 2; ++c) {
    all[c].assign(problem.cameras[c].observations.size(), true);
    used[c] = problem.robust ? alone[c].result.inliers : all[c];
  }
  int iterations = solve(problem, e, used, nullptr, 500);
  auto r = residuals_of(problem, e);
  say(problem, format("joint fit from the cameras' own: xi %.4f and %.4f", e.parameters[0][0],
                      e.parameters[1][0]));

  // Stage 3: robust, when corners lie beyond a gate; else the plain fit
  // over every corner.
  if (problem.robust) {
    const Pair gate = {within_gate(r[0]), within_gate(r[1])};
    if (every(gate[0]) && every(gate[1])) {
      if (used != all) {
        used = all;
        iterations += solve(problem, e, used, nullptr, 500);
        r = residuals_of(problem, e);
      }
    } else {
      used = all;
      std::array<std::vector<double>, 2> weights;
      for (int round = 0; round < kRobustRounds; ++round) {
        std::array<double, 2> sigma;
        for (int c = 0; c < 2; ++c) sigma[c] = cauchy_weights(r[c], used[c], weights[c]);
        iterations += solve(problem, e, used, &weights, kRobustIterations);
        r = residuals_of(problem, e);
        say(problem, format("joint robust round %d: robust sigma %.4f and %.4f px", round + 1,
                            sigma[0], sigma[1]));
      }
      for (int c = 0; c < 2; ++c) used[c] = inliers_of(r[c], robust_sigma(r[c], used[c]));
      for (int round = 0; round < kGateRounds; ++round) {
        iterations += solve(problem, e, used, nullptr, 500);
        r = residuals_of(problem, e);
        const Pair next = {within_gate(r[0]), within_gate(r[1])};
        if (next == used) break;
        used = next;
      }
    }
  }

  // Stage 4: the covariance at the optimum.
  check_fit(problem, e, r, used);
  const auto covariance = rig_covariance(problem, e, used);
  StereoResult result;
  result.parameters = e.parameters;
  for (int c = 0; c < 2; ++c)
    for (int a = 0; a < kParameters; ++a)
      for (int b = 0; b < kParameters; ++b)
        result.covariance[c][b * kParameters + a] =
            covariance[(c * kParameters + b) * kShared + c * kParameters + a];
  for (int a = 0; a < kRigPose; ++a)
    for (int b = 0; b < kRigPose; ++b)
      result.pose_covariance[b * kRigPose + a] =
          covariance[(2 * kParameters + b) * kShared + 2 * kParameters + a];
  result.rotation = rotation_of(e.rig);
  result.translation = {e.rig[3], e.rig[4], e.rig[5]};
  board_poses(e.poses, centre, result.rotations, result.translations);
  result.residuals = std::move(r);
  result.inliers = used;
  result.iterations = iterations;
  result.termination = e.termination;
  return result;
}

}  // namespace calibration
