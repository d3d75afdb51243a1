// The stages of a calibration:
//   1. starts: for each of several values of xi across the model's range, a
//      closed-form focal length, every view's pose from its corners'
//      directions (corners far off the others' pose left out), the poses
//      alone and then everything refined part of the way over a sample of
//      the corners (every corner of small problems), with a Cauchy weight
//      on every corner when some lie beyond the gate (5 robust standard
//      deviations); the two that fit best (three when the best has corners
//      beyond the gate; each squared distance capped at the gate, so that
//      wrong corners do not decide) are refined to convergence over the
//      sample's corners within the gate, and those that end in different
//      minima there over every corner within the gate, views the gate
//      leaves mostly out placed again; the best is kept: the starts end in
//      different minima of a valley along xi, the focal lengths and k1.
//      Corners that no start brings near the model are refused here,
//      before the long refinements;
//   2. robust (optional, and only when corners lie beyond the gate): a
//      Cauchy loss whose scale comes from the median absolute residual, by
//      reweighting; corners beyond the gate are outliers;
//   3. plain least squares over the inliers, repeated while the outliers
//      found at its optimum change (clean data: the plain optimum over all);
//   4. the covariance at that optimum, and the other finalist's minimum
//      over the same corners when it ended elsewhere.
// A fit that ends near singular (or singular) is made again with the
// starts refined over every corner and every finalist to convergence: in a
// valley that the views leave undetermined, where the solver stops depends
// on the way it came.
// The board is centred first, so that its coordinates' offset costs no
// precision. One thread and fixed orderings: the same input gives the same
// bits. The solver's log goes to the progress lines only.
#include "calibration.h"

#include <ceres/ceres.h>
#include <ceres/rotation.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>

#include "camera/unified_sphere.h"
#include "covariance.h"
#include "initial_guess.h"
#include "poses.h"
#include "reprojection.h"
#include "robust_statistics.h"
#include "solver_runs.h"
#include "solver_log.h"

namespace calibration {

namespace {

struct Estimate {
  Vector9 parameters;
  std::vector<Pose> poses;
  Termination termination = Termination::iteration_limit;  // of its last solver run
  bool from_initial = false;  // of the start from every given value
  // The corners over which it is the plain optimum, when it is one (the
  // gate rounds of a finalist ended with the gate unchanged); else empty.
  std::vector<bool> optimum_over;
};

constexpr double kStartXi[] = {0.3, 0.7, 1.0, 1.4, 2.0, 2.8};
constexpr int kPlacingIterations = 10;  // the poses alone, at a start
constexpr int kQuickStartIterations = 12;     // everything, at a quick start
constexpr int kThoroughStartIterations = 25;  // and at a thorough one
// A quick start ends once it is in its valley: when an iteration lowers its
// cost by less than this share.
constexpr double kQuickStartTolerance = 1e-4;
constexpr std::size_t kFinalists = 2;   // starts refined to convergence (unless twins)
constexpr int kRobustRounds = 4;        // reweightings of the robust fit
constexpr int kRobustIterations = 5;    // solver iterations per reweighting
constexpr std::size_t kStartCorners = 400;   // corners the starts are refined on, about
constexpr std::size_t kStartViewCorners = 12;  // and at least per view
// Fits whose scaled normal matrix has its smallest eigenvalue below this,
// two decades above the bound at which the covariance is refused as
// singular, are decided by the thorough starts.
constexpr double kNearlySingular = 1e-10;
constexpr int kGateRounds = 4;          // plain fits while the corners within the gate change
constexpr int kPoseSubsets = 16;        // small subsets of a view's corners tried for its pose
// Starts whose corners lie farther from the model than this share of the
// image diagonal (a robust standard deviation) are random data, not a
// camera: five times the final fit's bound, for a start is refined only
// part of the way.
constexpr double kStartFitBound = 0.05;

void say(const Problem& problem, const std::string& line) {
  if (problem.log) problem.log(line + "\n");
}

// Pixel residual (observed minus projected) of every observation; NaN where
// the projection is not finite.
std::vector<std::array<double, 2>> residuals_of(const Problem& problem, const Estimate& e) {
  const auto camera = unified_sphere::parameters_from_numbers(e.parameters.data());
  std::vector<std::array<double, 2>> r(problem.observations.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    const Observation& o = problem.observations[i];
    const Point3 P = to_camera(e.poses[o.view].data(), problem.board[o.corner]);
    const auto pixel = unified_sphere::project<unified_sphere::kDirect>(camera, P[0], P[1], P[2]);
    r[i] = {o.u - pixel.u, o.v - pixel.v};
  }
  return r;
}

// The start value of parameter k: the given one, for a fixed parameter or
// for the start from every given value (`all_given`), else `otherwise`.
double start_value(const Problem& problem, int k, double otherwise, bool all_given) {
  const double g = problem.initial[k];
  return !std::isnan(g) && (all_given || problem.fixed[k]) ? g : otherwise;
}

// The principal point of a start, by default the centre of the image.
std::array<double, 2> start_principal_point(const Problem& problem, bool all_given) {
  return {start_value(problem, 7, (problem.width - 1) / 2, all_given),
          start_value(problem, 8, (problem.height - 1) / 2, all_given)};
}

struct Solve {
  bool poses_only = false;
  int max_iterations = 500;
  const std::vector<double>* weights = nullptr;  // per observation, on residual and Jacobian
  // The relative change of the cost that ends it: about the rounding of a
  // cost summed over the corners, so that a converged fit stops at once
  // rather than shrinking its trust region through steps that only that
  // rounding decides (where every parameter lies within 1e-5 of its
  // standard deviation from the minimum).
  double function_tolerance = 1e-13;
  // Ends it, setting `arrived`, once the parameters come near these: the
  // minimum of an earlier finalist, which a finalist that comes this near
  // is bound for.
  const Vector9* toward = nullptr;
  bool* arrived = nullptr;
};

// Within 1e-4 of each other (relative, or absolute below 1): far closer
// than different minima of the valley, far wider than the solver's
// convergence.
bool near_minimum(const Vector9& a, const Vector9& b) {
  for (int k = 0; k < kParameters; ++k)
    if (std::fabs(a[k] - b[k]) > 1e-4 * std::max(1.0, std::fabs(b[k]))) return false;
  return true;
}

class StopNear final : public ceres::IterationCallback {
 public:
  StopNear(const Vector9& at, const Vector9& target, bool& arrived)
      : at_(at), target_(target), arrived_(arrived) {}
  ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override {
    if (!near_minimum(at_, target_)) return ceres::SOLVER_CONTINUE;
    arrived_ = true;
    return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
  }

 private:
  const Vector9& at_;
  const Vector9& target_;
  bool& arrived_;
};

// Runs the solver on the used observations; returns its iteration count.
int solve(const Problem& problem, Estimate& e, const std::vector<bool>& used, const Solve& how,
          bool must_converge) {
  ceres::Problem solver_problem;

  std::vector<std::vector<ViewReprojection::Corner>> by_view(problem.views);
  for (std::size_t i = 0; i < problem.observations.size(); ++i) {
    if (!used[i]) continue;
    const Observation& o = problem.observations[i];
    by_view[o.view].push_back(
        {problem.board[o.corner], o.u, o.v, how.weights ? (*how.weights)[i] : 1.0});
  }
  for (int v = 0; v < problem.views; ++v)
    if (!by_view[v].empty())
      solver_problem.AddResidualBlock(new ViewReprojection(std::move(by_view[v])), nullptr,
                                      e.parameters.data(), e.poses[v].data());
  if (solver_problem.NumResidualBlocks() == 0)
    throw CalibrationFailure("Calibration failed: no corner is left to fit");
  hold_fixed(solver_problem, e.parameters.data(), problem.fixed, how.poses_only);

  // The poses are eliminated first: each corner touches one pose, so the
  // reduced system is that of the nine parameters.
  auto ordering = std::make_shared<ceres::ParameterBlockOrdering>();
  for (int v = 0; v < problem.views; ++v)
    if (solver_problem.HasParameterBlock(e.poses[v].data()))
      ordering->AddElementToGroup(e.poses[v].data(), 0);
  ordering->AddElementToGroup(e.parameters.data(), 1);

  ceres::Solver::Options o = solver_options(ordering, how.max_iterations, how.function_tolerance);
  std::unique_ptr<StopNear> stop;
  if (how.toward) {
    *how.arrived = false;
    stop = std::make_unique<StopNear>(e.parameters, *how.toward, *how.arrived);
    o.callbacks.push_back(stop.get());
    o.update_state_every_iteration = true;
  }
  ceres::Solver::Summary summary;
  ceres::Solve(o, &solver_problem, &summary);
  if (must_converge && (summary.termination_type == ceres::FAILURE ||
                        summary.termination_type == ceres::USER_FAILURE))
    throw CalibrationFailure("Calibration failed: " + summary.message);
  e.termination = termination_of(summary);
  return static_cast<int>(summary.num_successful_steps + summary.num_unsuccessful_steps);
}

// The camera of one start: the fixed values (or every given value), else
// the start's xi and focal length and no distortion.
Vector9 start_parameters(const Problem& problem, double xi, double gamma, bool all_given) {
  auto given = [&](int k, double otherwise) { return start_value(problem, k, otherwise, all_given); };
  const auto centre = start_principal_point(problem, all_given);
  return {given(0, xi),    given(1, 0.0),   given(2, 0.0),
          given(3, 0.0),   given(4, 0.0),   given(5, gamma),
          given(6, gamma), centre[0],       centre[1]};
}

// The angle between each direction and its corner's direction at the pose.
double pose_angle(const Point3& X, const Point3& d, const Pose& pose) {
  const Point3 P = to_camera(pose.data(), X);
  const double cross = std::hypot(d[1] * P[2] - d[2] * P[1], d[2] * P[0] - d[0] * P[2],
                                  d[0] * P[1] - d[1] * P[0]);
  return std::atan2(cross, d[0] * P[0] + d[1] * P[1] + d[2] * P[2]);
}

std::vector<double> pose_angles(const Problem& problem, const std::vector<int>& corners,
                                const std::vector<Point3>& directions, const Pose& pose) {
  std::vector<double> angle(corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i)
    angle[i] = pose_angle(problem.board[corners[i]], directions[i], pose);
  return angle;
}

// The angles of pose_angles when their upper median can lie below BOUND;
// else, as soon as it cannot, none.
std::vector<double> pose_angles_below(const Problem& problem, const std::vector<int>& corners,
                                      const std::vector<Point3>& directions, const Pose& pose,
                                      double bound) {
  const std::size_t n = corners.size();
  const std::size_t most_at_bound = n - (n / 2 + 1);  // beyond it, the median reaches BOUND
  std::vector<double> angle(n);
  std::size_t at_bound = 0;
  for (std::size_t i = 0; i < n; ++i) {
    angle[i] = pose_angle(problem.board[corners[i]], directions[i], pose);
    if (!(angle[i] < bound) && ++at_bound > most_at_bound) return {};
  }
  return angle;
}

// The pose of one view from its corners' directions, not decided by a few
// wrong corners: the fit to every corner when all lie within the gate of
// its angles; else, of that fit and those to a fixed set of small subsets,
// the one with the least median angle, refitted to the corners within the
// gate of its angles while they change.
bool view_pose(const Problem& problem, const BoardGeometry& geometry, std::vector<int> corners,
               std::vector<Point3> directions, Pose& pose) {
  auto median_angle = [&](const Pose& candidate) {
    return upper_median(pose_angles(problem, corners, directions, candidate));
  };
  auto gate_of = [](const std::vector<double>& angle) {
    return kOutlierSigmas * std::max(1.4826 * upper_median(angle), 1e-9);
  };
  if (!pose_from_directions(problem.board, geometry, corners, directions, pose)) return false;
  {
    const auto angle = pose_angles(problem, corners, directions, pose);
    const double gate = gate_of(angle);
    if (std::all_of(angle.begin(), angle.end(), [&](double a) { return a <= gate; })) return true;
  }
  double best = median_angle(pose);
  const std::size_t n = corners.size(), subset = 8;
  if (n > 2 * subset) {
    std::mt19937 shuffle(20270103);  // a fixed sequence: the same input gives the same pose
    std::vector<std::size_t> order(n);
    for (int trial = 0; trial < kPoseSubsets; ++trial) {
      std::iota(order.begin(), order.end(), 0);
      for (std::size_t i = 0; i < subset; ++i)
        std::swap(order[i], order[i + shuffle() % (n - i)]);
      std::vector<int> some_corners;
      std::vector<Point3> some_directions;
      for (std::size_t i = 0; i < subset; ++i)
        some_corners.push_back(corners[order[i]]), some_directions.push_back(directions[order[i]]);
      Pose candidate;
      if (!pose_from_directions(problem.board, geometry, some_corners, some_directions, candidate))
        continue;
      // Most subsets hold a wrong corner: their median is refused as soon
      // as too many angles reach the best one's.
      const std::vector<double> angle = pose_angles_below(problem, corners, directions, candidate, best);
      if (angle.empty()) continue;
      const double m = upper_median(angle);
      if (m < best) best = m, pose = candidate;
    }
  }
  std::size_t fitted = 0;  // corners of the current pose's fit, when it is a fit to kept ones
  for (int round = 0; round < 5; ++round) {
    const auto angle = pose_angles(problem, corners, directions, pose);
    const double gate = gate_of(angle);
    std::vector<int> kept_corners;
    std::vector<Point3> kept_directions;
    for (std::size_t i = 0; i < corners.size(); ++i)
      if (angle[i] <= gate) kept_corners.push_back(corners[i]), kept_directions.push_back(directions[i]);
    if (kept_corners.size() == fitted) break;
    Pose refitted;
    if (!pose_from_directions(problem.board, geometry, kept_corners, kept_directions, refitted))
      break;
    pose = refitted;
    fitted = kept_corners.size();
  }
  return true;
}

// Every view's pose from the directions its corners lift to; false when a
// view has too few corners that the start's camera can lift.
bool start_poses(const Problem& problem, const BoardGeometry& geometry, const Vector9& p,
                 std::vector<Pose>& poses) {
  const auto camera = unified_sphere::parameters_from_numbers(p.data());
  std::vector<std::vector<int>> corners(problem.views);
  std::vector<std::vector<Point3>> directions(problem.views);
  for (const Observation& o : problem.observations) {
    const auto s = unified_sphere::lift_sphere<unified_sphere::kDirect>(camera, o.u, o.v);
    if (!(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z))) continue;
    corners[o.view].push_back(o.corner);
    directions[o.view].push_back({s.x, s.y, s.z});
  }
  poses.assign(problem.views, Pose{});
  for (int v = 0; v < problem.views; ++v)
    if (!view_pose(problem, geometry, corners[v], directions[v], poses[v]))
      return false;
  return true;
}

// The focal length of a camera with xi = 1, the median over the board's
// lines in every view; NaN when no line gives one.
double closed_form_focal(const Problem& problem, const BoardGeometry& geometry, double u0,
                         double v0) {
  const auto lines = board_lines(geometry);
  std::vector<double> focal;
  const double scale = (problem.width + problem.height) / 2;
  for (int v = 0; v < problem.views; ++v) {
    std::vector<std::array<double, 2>> pixel_of(problem.board.size(),
                                                {std::numeric_limits<double>::quiet_NaN(), 0});
    for (const Observation& o : problem.observations)
      if (o.view == v) pixel_of[o.corner] = {o.u, o.v};
    for (const auto& line : lines) {
      std::vector<std::array<double, 2>> pixels;
      for (int c : line)
        if (!std::isnan(pixel_of[c][0])) pixels.push_back(pixel_of[c]);
      const double f = line_focal_length(pixels, u0, v0, scale);
      if (std::isfinite(f)) focal.push_back(f);
    }
  }
  if (focal.empty()) return std::numeric_limits<double>::quiet_NaN();
  return upper_median(std::move(focal));
}

// A fit is refused when it is not a camera (a focal length that is not
// positive, values that are not finite) or when the corners do not follow
// the model at all: a robust standard deviation above 1 % of the image's
// diagonal is far beyond any corner detector's error and means views whose
// rows are not in the board's order, or corners of something else.  R holds
// the residuals of E.
void check_fit(const Problem& problem, const Estimate& e,
               const std::vector<std::array<double, 2>>& r, const std::vector<bool>& used,
               double bound = 0.01) {
  for (double p : e.parameters)
    if (!std::isfinite(p)) throw CalibrationFailure("Calibration failed: the estimate is not finite");
  if (!(e.parameters[5] > 0 && e.parameters[6] > 0))
    throw CalibrationFailure("Calibration failed: the fit ended at a focal length that is not positive");
  const double sigma = robust_sigma(r, used);
  const double diagonal = std::hypot(problem.width, problem.height);
  if (!(sigma <= bound * diagonal))
    throw CalibrationFailure(
        format("Calibration failed: the corners do not fit the camera model (their robust "
               "standard deviation is %.3g px, %.2g %% of the image diagonal); check that the "
               "rows of every view follow the board's order",
               sigma, 100 * sigma / diagonal));
}

// One start refined part of the way: the poses alone, then everything;
// each with Cauchy weights when corners lie beyond the gate, so that wrong
// corners do not drag it (clean data: the plain fit).
int refine_start(const Problem& problem, const std::vector<bool>& sample, int start_iterations,
                 double function_tolerance, Estimate& e) {
  std::vector<double> weights;
  int iterations = 0;
  for (const bool poses_only : {true, false}) {
    const auto r = residuals_of(problem, e);
    Solve how;
    how.poses_only = poses_only;
    how.max_iterations = poses_only ? kPlacingIterations : start_iterations;
    how.function_tolerance = function_tolerance;
    if (!every(within_gate(r))) {
      cauchy_weights(r, sample, weights);
      how.weights = &weights;
    }
    iterations += solve(problem, e, sample, how, false);
  }
  return iterations;
}

// The corners the starts are refined on: every corner of small problems;
// of larger ones every k-th corner of each view in the board's order (a
// spread over the board), about kStartCorners in all and at least
// kStartViewCorners per view. A start needs only to find its valley, the
// finalists are refined over every corner.
std::vector<bool> start_sample(const Problem& problem) {
  std::vector<bool> sample(problem.observations.size(), true);
  const std::size_t n = sample.size();
  if (n <= kStartCorners) return sample;
  std::vector<int> seen(problem.views, 0);
  for (const Observation& o : problem.observations) ++seen[o.view];
  const std::size_t stride = (n + kStartCorners - 1) / kStartCorners;
  std::vector<int> index(problem.views, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const int v = problem.observations[i].view;
    const int k = index[v]++;
    const std::size_t view_stride =
        std::max<std::size_t>(1, std::min<std::size_t>(stride, seen[v] / kStartViewCorners));
    sample[i] = k % view_stride == 0;
  }
  return sample;
}

// A view that the gate leaves with fewer than half of its corners was
// placed in a wrong pose that the plain fit keeps: such views are placed
// again from their corners' directions under the current camera, and keep
// the new pose where it brings more of their corners within the gate.
// Returns the solver's iterations.
int replace_stray_views(const Problem& problem, const BoardGeometry& geometry, Estimate& e,
                        std::vector<bool>& in) {
  std::vector<int> seen(problem.views), kept(problem.views);
  for (std::size_t i = 0; i < in.size(); ++i) {
    ++seen[problem.observations[i].view];
    if (in[i]) ++kept[problem.observations[i].view];
  }
  std::vector<int> stray;
  for (int v = 0; v < problem.views; ++v)
    if (2 * kept[v] < seen[v]) stray.push_back(v);
  Estimate placed = e;
  if (stray.empty() || !start_poses(problem, geometry, e.parameters, placed.poses)) return 0;
  const double sigma = robust_sigma(residuals_of(problem, e), in);
  // The poses alone, plain and then with Cauchy weights at the scale of the
  // stray views' own residuals.
  std::vector<bool> of_strays(in.size(), false);
  for (std::size_t i = 0; i < in.size(); ++i)
    of_strays[i] = std::find(stray.begin(), stray.end(), problem.observations[i].view) != stray.end();
  Solve how;
  how.poses_only = true;
  how.max_iterations = kPlacingIterations;
  int iterations = solve(problem, placed, of_strays, how, false);
  std::vector<double> weights;
  cauchy_weights(residuals_of(problem, placed), of_strays, weights);
  how.weights = &weights;
  iterations += solve(problem, placed, of_strays, how, false);
  const auto now = inliers_of(residuals_of(problem, placed), sigma);
  std::vector<int> kept_now(problem.views);
  for (std::size_t i = 0; i < in.size(); ++i)
    if (now[i]) ++kept_now[problem.observations[i].view];
  for (int v : stray)
    if (kept_now[v] > kept[v]) {
      e.poses[v] = placed.poses[v];
      for (std::size_t i = 0; i < in.size(); ++i)
        if (problem.observations[i].view == v) in[i] = now[i];
    }
  return iterations;
}

// A finalist refined to convergence: plain least squares over the corners
// within the gate, again while they change (robust) or over every corner.
int converge(const Problem& problem, const BoardGeometry& geometry, Estimate& e) {
  std::vector<bool> used(problem.observations.size(), true);
  if (problem.robust) used = within_gate(residuals_of(problem, e));
  int iterations = 0;
  e.optimum_over.clear();
  for (int round = 0; round < kGateRounds; ++round) {
    iterations += solve(problem, e, used, Solve{}, false);
    if (!problem.robust) break;
    auto next = within_gate(residuals_of(problem, e));
    const std::vector<Pose> solved = e.poses;
    iterations += replace_stray_views(problem, geometry, e, next);
    if (next == used) {
      if (e.poses == solved) e.optimum_over = used;
      break;
    }
    used = next;
  }
  return iterations;
}

// How the starts are made: quick (refined part of the way over a sample of
// the corners, finalists that end in one minimum over it refined once) or
// thorough (over every corner, each finalist to convergence).
enum class Pace { quick, thorough };

struct Finalists {
  Estimate best;
  Estimate other;  // no poses when there is none
  InitialStart initial;
};

// Whether each corner lies near the pixel of a board neighbour: within 5
// times the view's median pixel distance between board neighbours (its
// spacing, which perspective and distortion change by far less across one
// view). A gross corner lies far from every neighbour's pixel; a corner
// whose neighbours are not seen counts as near.
std::vector<bool> near_neighbours(const Problem& problem) {
  constexpr std::size_t kNeighbours = 4;
  const std::size_t n = problem.board.size();
  std::vector<std::vector<int>> neighbours(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::pair<double, int>> d;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const auto& a = problem.board[i];
      const auto& b = problem.board[j];
      d.push_back({std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), static_cast<int>(j)});
    }
    const std::size_t k = std::min(kNeighbours, d.size());
    std::partial_sort(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k), d.end());
    for (std::size_t m = 0; m < k; ++m) neighbours[i].push_back(d[m].second);
  }
  // The observation of each view's corners, -1 where not seen.
  std::vector<std::vector<int>> at(problem.views, std::vector<int>(n, -1));
  for (std::size_t o = 0; o < problem.observations.size(); ++o)
    at[problem.observations[o].view][problem.observations[o].corner] = static_cast<int>(o);
  std::vector<double> gap(problem.observations.size(), 0);  // to the nearest neighbour seen
  std::vector<std::vector<double>> gaps(problem.views);
  for (std::size_t o = 0; o < problem.observations.size(); ++o) {
    const Observation& a = problem.observations[o];
    for (int j : neighbours[a.corner]) {
      const int b = at[a.view][j];
      if (b < 0) continue;
      gap[o] = std::hypot(a.u - problem.observations[b].u, a.v - problem.observations[b].v);
      gaps[a.view].push_back(gap[o]);
      break;
    }
  }
  std::vector<bool> near(problem.observations.size(), true);
  for (std::size_t o = 0; o < near.size(); ++o) {
    const auto& g = gaps[problem.observations[o].view];
    if (!g.empty()) near[o] = gap[o] <= 5 * upper_median(g);
  }
  return near;
}

// Whether two estimates are one minimum, to the solver's convergence.
bool same_minimum(const Vector9& a, const Vector9& b) {
  for (int k = 0; k < kParameters; ++k)
    if (std::fabs(a[k] - b[k]) > 1e-6 * std::max(1.0, std::fabs(a[k]))) return false;
  return true;
}

// Stage 1: the best of the starts, refined to convergence, and the runner-up.
// The starts are the model's own, which hold only the fixed parameters at
// their given values, and, when values of free parameters are given, one
// from every given value: values far from the camera cost that one start,
// not the calibration.
Finalists best_start(const Problem& problem, const BoardGeometry& geometry, Pace pace,
                     int& iterations) {
  const Vector9& g = problem.initial;
  bool free_given = false;
  for (int k = 0; k < kParameters; ++k) free_given = free_given || (!problem.fixed[k] && !std::isnan(g[k]));
  const auto [u0, v0] = start_principal_point(problem, false);
  const double focal_xi1 = closed_form_focal(problem, geometry, u0, v0);
  say(problem, format("closed-form focal length at xi = 1: %.2f px", focal_xi1));

  std::vector<double> xis(std::begin(kStartXi), std::end(kStartXi));
  if (problem.fixed[0]) xis = {g[0]};
  // Without a focal length from the lines, a few across the plausible range.
  std::vector<double> focal_starts = {focal_xi1};
  if (!std::isfinite(focal_xi1)) {
    const double size = (problem.width + problem.height) / 2;
    focal_starts = {0.25 * size, 0.5 * size, size, 2 * size};
  }

  // For xi > 1 the lift turns back at the fold, the pixel radius
  // gamma / sqrt(xi² − 1): a start whose fold lies inside the corners could
  // not place the views, so its focal length is raised to put every corner
  // inside (every corner near its board neighbours, as a gross one would
  // spoil these starts).
  double farthest = 0;
  const auto near = near_neighbours(problem);
  for (std::size_t i = 0; i < near.size(); ++i)
    if (near[i]) {
      const Observation& o = problem.observations[i];
      farthest = std::max(farthest, std::hypot(o.u - u0, o.v - v0));
    }
  auto start_focal = [&](double xi, double f1) {
    const double gamma = f1 * (1 + xi) / 2;
    return xi > 1 ? std::max(gamma, 1.05 * farthest * std::sqrt(xi * xi - 1)) : gamma;
  };

  struct Start {
    double xi, gamma;
    bool from_initial;
  };
  std::vector<Start> starts;
  for (double xi : xis)
    for (double f1 : focal_starts) starts.push_back({xi, start_focal(xi, f1), false});
  if (free_given) {
    const double xi = std::isnan(g[0]) ? 1.0 : g[0];
    starts.push_back({xi, start_focal(xi, focal_starts[0]), true});
  }
  Finalists f;
  if (free_given) f.initial.outcome = InitialStart::not_placed;

  // Every start is refined part of the way; the best few go on to convergence.
  const bool quick = pace == Pace::quick;
  const std::vector<bool> sample =
      quick ? start_sample(problem) : std::vector<bool>(problem.observations.size(), true);
  const int start_iterations = quick ? kQuickStartIterations : kThoroughStartIterations;
  std::vector<std::pair<double, Estimate>> tried;
  for (const Start& start : starts) {
    const double xi = start.xi;
    Estimate e;
    e.from_initial = start.from_initial;
    e.parameters = start_parameters(problem, xi, start.gamma, start.from_initial);
    if (!start_poses(problem, geometry, e.parameters, e.poses)) {
      say(problem, (start.from_initial ? "Initial " : "") +
                       format("start xi = %.2f: a view has too few corners to place", xi));
      continue;
    }
    iterations += refine_start(problem, sample, start_iterations,
                               quick ? kQuickStartTolerance : Solve{}.function_tolerance, e);
    const double score = capped_score(residuals_of(problem, e));
    say(problem, (start.from_initial ? "Initial " : "") +
                     format("start xi = %.2f, gamma = %.1f: xi %.4f, capped sum of squares %.6g", xi,
                            start.gamma, e.parameters[0], score));
    bool finite = std::isfinite(score);
    for (double p : e.parameters) finite = finite && std::isfinite(p);
    if (finite && start.from_initial) f.initial = {InitialStart::placed, score, 0};
    if (finite) tried.emplace_back(score, std::move(e));
  }
  if (tried.empty())
    throw CalibrationFailure(
        "Calibration failed: no start placed every view (the corners' pixels do not fit the "
        "image size or the board)");
  std::stable_sort(tried.begin(), tried.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  f.initial.best_score = tried.front().first;
  // Corners that not even the best start brings near the model are no views
  // of the board: refused now rather than after the refinements.
  const Estimate& first = tried.front().second;
  check_fit(problem, first, residuals_of(problem, first),
            std::vector<bool>(problem.observations.size(), true), kStartFitBound);

  // Wrong corners blur the starts' ranking: one more finalist then.
  const std::size_t finalists =
      kFinalists + (every(within_gate(residuals_of(problem, first))) ? 0 : 1);
  // Each finalist is refined over the sample first, which is cheap and
  // brings it near its minimum; one that ends there in an earlier
  // finalist's minimum is that finalist's twin and goes no further.
  std::vector<std::pair<double, Estimate>> finished;
  struct SampleMinimum {
    Vector9 parameters;
    std::vector<bool> over;  // the corners of that minimum
    double score;            // the finalist's converged one
  };
  std::vector<SampleMinimum> sampled;
  bool initial_finalist = false;  // the Initial start among the finalists (or a twin of one)
  for (std::size_t k = 0; k < tried.size() && k < finalists; ++k) {
    Estimate& e = tried[k].second;
    initial_finalist = initial_finalist || e.from_initial;
    // Over the sample's corners within the gate, again while they change.
    std::vector<bool> over;
    auto twin = sampled.end();  // the earlier finalist whose minimum this one reaches
    if (quick) {
      auto gated = [&] {
        std::vector<bool> used = sample;
        if (problem.robust) {
          const auto gate = within_gate(residuals_of(problem, e));
          for (std::size_t i = 0; i < used.size(); ++i) used[i] = used[i] && gate[i];
        }
        return used;
      };
      auto next = gated();
      for (int round = 0; round < kGateRounds && next != over; ++round) {
        over = std::move(next);
        Solve how;
        bool arrived = false;
        const auto earlier = std::find_if(sampled.begin(), sampled.end(),
                                          [&](const SampleMinimum& m) { return m.over == over; });
        if (earlier != sampled.end()) how.toward = &earlier->parameters, how.arrived = &arrived;
        iterations += solve(problem, e, over, how, false);
        if (arrived) {
          twin = earlier;
          break;
        }
        if (!problem.robust) break;
        next = gated();
      }
    }
    if (quick && twin == sampled.end())
      twin = std::find_if(sampled.begin(), sampled.end(), [&](const SampleMinimum& m) {
        return m.over == over && same_minimum(m.parameters, e.parameters);
      });
    if (twin != sampled.end()) {
      say(problem, format("start ending at xi %.4f: the minimum of an earlier finalist", e.parameters[0]));
      if (e.from_initial) f.initial.score = twin->score;
      continue;
    }
    const Vector9 at_sample_minimum = e.parameters;
    iterations += converge(problem, geometry, e);
    const double score = capped_score(residuals_of(problem, e));
    say(problem, format("converged: xi %.4f, capped sum of squares %.6g", e.parameters[0], score));
    bool finite = std::isfinite(score);
    for (double p : e.parameters) finite = finite && std::isfinite(p);
    if (e.from_initial) f.initial.score = finite ? score : std::numeric_limits<double>::infinity();
    sampled.push_back({at_sample_minimum, std::move(over),
                       finite ? score : std::numeric_limits<double>::infinity()});
    if (finite) finished.emplace_back(score, std::move(e));
  }
  if (finished.empty())
    throw CalibrationFailure("Calibration failed: no start converged to a finite fit");
  std::stable_sort(finished.begin(), finished.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The Initial start compared at the stage it reached: among the finalists
  // with the best converged one, else with the best start.
  if (initial_finalist) f.initial.best_score = finished.front().first;
  f.best = std::move(finished[0].second);
  if (finished.size() > 1) f.other = std::move(finished[1].second);
  return f;
}

double sum_of_squares(const std::vector<std::array<double, 2>>& r, const std::vector<bool>& used) {
  double sse = 0;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (used[i]) sse += r[i][0] * r[i][0] + r[i][1] * r[i][1];
  return sse;
}

// The whole fit at one pace of the starts: the finalists, the robust
// stages, the covariance and the runner-up's minimum.
Result fit(const Problem& problem, const BoardGeometry& geometry, const Point3& centre,
           Pace pace) {
  int iterations = 0;
  Finalists finalists = best_start(problem, geometry, pace, iterations);
  Estimate& e = finalists.best;
  auto r = residuals_of(problem, e);  // the residuals of e, renewed whenever e changes
  std::vector<bool> used(problem.observations.size(), true);
  if (problem.robust) used = within_gate(r);

  // The robust stages, for data with corners beyond the gate only: without
  // any, the finalist is the plain optimum over every corner already.
  if (problem.robust && !every(used)) {
    const Estimate finalist = e;
    std::fill(used.begin(), used.end(), true);
    std::vector<double> weights;
    for (int round = 0; round < kRobustRounds; ++round) {
      const double sigma = cauchy_weights(r, used, weights);
      Solve robust;
      robust.weights = &weights;
      robust.max_iterations = kRobustIterations;
      iterations += solve(problem, e, used, robust, true);
      r = residuals_of(problem, e);
      say(problem, format("robust round %d: robust sigma %.4f px", round + 1, sigma));
    }
    used = inliers_of(r, robust_sigma(r, used));
    for (int round = 0; round < 3; ++round) {
      if (round == 0 && used == finalist.optimum_over) {
        e = finalist;  // the plain optimum over these corners already
      } else {
        iterations += solve(problem, e, used, Solve{}, true);
      }
      r = residuals_of(problem, e);
      const auto next = within_gate(r);
      if (next == used) break;
      used = next;
    }
  }

  check_fit(problem, e, r, used);
  Result result;
  result.parameters = e.parameters;
  result.covariance = parameter_covariance(problem, e.parameters, e.poses, used);
  board_poses(e.poses, centre, result.rotations, result.translations);
  result.residuals = std::move(r);
  result.inliers = used;
  result.iterations = iterations;
  result.termination = e.termination;
  result.initial = finalists.initial;

  // The runner-up's minimum over the same corners, when it ended apart.
  Estimate& other = finalists.other;
  if (!other.poses.empty() && !same_minimum(other.parameters, e.parameters)) {
    iterations += solve(problem, other, used, Solve{}, false);
    const double sse = sum_of_squares(residuals_of(problem, other), used);
    bool finite = std::isfinite(sse);
    for (double p : other.parameters) finite = finite && std::isfinite(p);
    if (finite && !same_minimum(other.parameters, e.parameters)) {
      result.alternative = other.parameters;
      result.alternative_sse = sse;
    }
    result.iterations = iterations;
  }
  return result;
}

// The smallest eigenvalue of the normal matrix of the free parameters (the
// inverse of their covariance) scaled to unit diagonal: how near the fit is
// to leaving a combination of parameters undetermined, whatever the units.
double conditioning(const Problem& problem, const Result& result) {
  std::vector<int> free;
  for (int k = 0; k < kParameters; ++k)
    if (!problem.fixed[k]) free.push_back(k);
  const Eigen::Index m = static_cast<Eigen::Index>(free.size());
  if (m == 0) return 1.0;
  Eigen::MatrixXd C(m, m);
  for (Eigen::Index a = 0; a < m; ++a)
    for (Eigen::Index b = 0; b < m; ++b) C(a, b) = result.covariance[free[b] * kParameters + free[a]];
  const Eigen::MatrixXd S = C.ldlt().solve(Eigen::MatrixXd::Identity(m, m));
  const Eigen::VectorXd d = S.diagonal().cwiseMax(0.0).cwiseSqrt();
  if (!(d.minCoeff() > 0)) return 0.0;
  const Eigen::MatrixXd scaled = d.cwiseInverse().asDiagonal() * S * d.cwiseInverse().asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(0.5 * (scaled + scaled.transpose()));
  return eig.info() == Eigen::Success ? eig.eigenvalues()(0) : 0.0;
}

}  // namespace

// The quick starts first. Near a combination of parameters that the views
// do not determine (a narrow field of view leaves xi and the focal lengths
// one valley that falls slowly toward the pinhole camera), where the fit
// stops depends on the way it came and so does whether the covariance is
// refused as singular: there the thorough starts decide, as for every fit
// that the quick ones find degenerate.
Result calibrate(const Problem& given) {
  const SolverLog solver_log(given.log);
  Problem problem = given;
  const Point3 centre = centre_board(problem.board);
  const BoardGeometry geometry = board_geometry(problem.board);
  int iterations = 0;
  try {
    Result result = fit(problem, geometry, centre, Pace::quick);
    if (conditioning(problem, result) >= kNearlySingular) return result;
    iterations = result.iterations;
    say(problem, "the fit is nearly singular: the thorough starts decide");
  } catch (const CalibrationFailure& failure) {
    if (std::string(failure.what()).rfind("Degenerate calibration: ", 0) != 0) throw;
    say(problem, std::string(failure.what()) + ": the thorough starts decide");
  }
  Result result = fit(problem, geometry, centre, Pace::thorough);
  result.iterations += iterations;
  return result;
}

}  // namespace calibration
