// Module camera_calibration: the calibration of the unified sphere camera
// from views of a known board (calibration.h), on the binding skeleton.
#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "array_call.h"
#include "calibration.h"
#include "camera_calibration_ids.h"
#include "gateway.h"
#include "stereo_calibration.h"

namespace camera_calibration_module {
using namespace binding;
using calibration::kParameters;

// A whole number from 1 to `most` (0 for none), or -1.
long index_of(double value, long most) {
  // The negated range test also turns away NaN, for which each comparison is false, and it comes
  // before the cast so that the cast cannot overflow. The result is 0-based: with `most` = 54, 54
  // gives 53, while 0, 55 and 2.5 give -1.
  if (!(value >= 1 && value <= static_cast<double>(most)) || value != std::floor(value)) return -1;
  return static_cast<long>(value) - 1;
}

// Callers rely on `fail` not returning: the code after a check uses the value as valid, for
// example as an index.
void require(bool ok, const char* message) {
  if (!ok) fail(message);
}

// The board's corners, each finite.
std::vector<calibration::Point3> board_of(block<double> board) {
  std::vector<calibration::Point3> points;
  for (std::size_t i = 0; i < board.rows; ++i) {
    const calibration::Point3 X = {board.data[i], board.data[board.rows + i],
                                   board.data[2 * board.rows + i]};
    require(std::isfinite(X[0]) && std::isfinite(X[1]) && std::isfinite(X[2]),
            "board coordinates must be finite");
    points.push_back(X);
  }
  return points;
}

// An image's [rows cols] from two values.
void image_size_of(const double* size, double& width, double& height) {
  height = size[0];
  width = size[1];
  require(width >= 1 && height >= 1 && width <= 1e9 && height <= 1e9,
          "image_size must be two positive numbers");
}

// One camera's fixed parameters and start values from nine values each.
void start_of(const double* fixed_values, const double* initial_values,
              std::array<bool, kParameters>& fixed, calibration::Vector9& initial) {
  for (int k = 0; k < kParameters; ++k) {
    require(fixed_values[k] == 0 || fixed_values[k] == 1, "fixed values must be 0 or 1");
    fixed[k] = fixed_values[k] == 1;
    require(std::isnan(initial_values[k]) || std::isfinite(initial_values[k]),
            "initial values must be finite or NaN");
    initial[k] = initial_values[k];
    require(!fixed[k] || k == 7 || k == 8 || !std::isnan(initial_values[k]) || (k >= 1 && k <= 4),
            "a fixed xi, gamma1 or gamma2 needs an initial value");
  }
}

// Row i's view and corner, each counted from 1 in the arguments.
calibration::Observation observation_of(block<double> pixels, block<double> views,
                                        block<double> corners, std::size_t i,
                                        std::size_t board_corners) {
  const long view = index_of(views.data[i], static_cast<long>(pixels.rows));
  const long corner = index_of(corners.data[i], static_cast<long>(board_corners));
  require(view >= 0, "views must be whole numbers from 1 to the number of rows");
  require(corner >= 0, "corners must be whole numbers from 1 to the number of board corners");
  return {static_cast<int>(view), static_cast<int>(corner), pixels.data[i],
          pixels.data[pixels.rows + i]};
}

void log_to_console(std::function<void(const std::string&)>& log) {
  log = [](const std::string& line) { mexPrintf("%s", line.c_str()); };
}

// The problem of one call, every value checked; the shapes are the
// declaration's. A row of NaN in pixels is a corner not seen; views and
// corners count from 1; initial is NaN where there is no initial value.
calibration::Problem problem_of(block<double> pixels, block<double> views, block<double> corners,
                                block<double> board, block<double> image_size,
                                block<double> fixed, block<double> initial,
                                block<double> options) {
  calibration::Problem p;
  p.board = board_of(board);
  image_size_of(image_size.data, p.width, p.height);
  for (std::size_t i = 0; i < pixels.rows; ++i) {
    p.observations.push_back(observation_of(pixels, views, corners, i, board.rows));
    p.views = std::max(p.views, p.observations.back().view + 1);
  }
  start_of(fixed.data, initial.data, p.fixed, p.initial);
  p.robust = options.data[0] != 0;
  if (options.data[1] != 0) log_to_console(p.log);
  return p;
}

// The calibration over the seen corners; unseen rows get NaN residuals and
// are no inliers. The outputs are made once the calibration has succeeded.
void calibrate(block<double> pixels, block<double> views, block<double> corners,
               block<double> board, block<double> image_size, block<double> fixed,
               block<double> initial, block<double> options, array_results& out) {
  const calibration::Problem all =
      problem_of(pixels, views, corners, board, image_size, fixed, initial, options);
  calibration::Problem seen = all;
  seen.observations.clear();
  std::vector<std::size_t> row_of;
  std::vector<bool> view_seen(all.views, false);
  for (std::size_t i = 0; i < all.observations.size(); ++i) {
    const auto& o = all.observations[i];
    if (!(std::isfinite(o.u) && std::isfinite(o.v))) continue;
    seen.observations.push_back(o);
    row_of.push_back(i);
    view_seen[o.view] = true;
  }
  require(!seen.observations.empty(), "no corner is seen");
  for (int v = 0; v < all.views; ++v)
    if (!view_seen[v]) fail("view " + std::to_string(v + 1) + " has no corner seen");

  const calibration::Result r = calibration::calibrate(seen);

  std::copy(r.parameters.begin(), r.parameters.end(), out.make<double>({1, kParameters}));
  std::copy(r.covariance.begin(), r.covariance.end(),
            out.make<double>({kParameters, kParameters}));
  // One pose per view; each output takes the size of what it holds.
  double* rotations = out.make<double>({3, 3, r.rotations.size()});
  for (const auto& R : r.rotations) rotations = std::copy(R.begin(), R.end(), rotations);
  double* translations = out.make<double>({3, r.translations.size()});
  for (const auto& t : r.translations) translations = std::copy(t.begin(), t.end(), translations);
  const std::size_t m = all.observations.size();
  double* residuals = out.make<double>({m, 2});
  std::fill(residuals, residuals + 2 * m, std::nan(""));
  double* inliers = out.make<double>({m, 1});
  std::fill(inliers, inliers + m, 0.0);
  for (std::size_t k = 0; k < row_of.size(); ++k) {
    residuals[row_of[k]] = r.residuals[k][0];
    residuals[m + row_of[k]] = r.residuals[k][1];
    inliers[row_of[k]] = r.inliers[k] ? 1.0 : 0.0;
  }
  // The solver's account: iterations, why the last run ended, the other
  // finalist's sum of squares and parameters (NaN when there is none), and
  // the start from the given values: its outcome, its score, the best's.
  double* solver = out.make<double>({1, 6 + kParameters});
  solver[0] = static_cast<double>(r.iterations);
  solver[1] = static_cast<double>(r.termination);
  solver[2] = r.alternative_sse;
  for (int k = 0; k < kParameters; ++k)
    solver[3 + k] = std::isnan(r.alternative_sse) ? std::nan("") : r.alternative[k];
  solver[12] = static_cast<double>(r.initial.outcome);
  solver[13] = r.initial.score;
  solver[14] = r.initial.best_score;
}

constexpr auto _wrap_calibrate = on_arrays(
    "calibrate",
    args(matrix_rows("pixels", 2), one_per_row_of("pixels", matrix("views")),
         one_per_row_of("pixels", matrix("corners")), matrix_rows("board", 3, 1),
         values("image_size", 2), values("fixed", kParameters), values("initial", kParameters),
         values("options", 2)),
    7, &calibrate);

// The rig's calibration over the seen corners of both cameras (row i of
// pixels seen by camera cameras[i]); unseen rows get NaN residuals and are no
// inliers. Every view has a corner seen by some camera, every camera one.
void calibrate_stereo(block<double> pixels, block<double> views, block<double> corners,
                      block<double> cameras, block<double> board, block<double> image_sizes,
                      block<double> fixed, block<double> initial, block<double> options,
                      array_results& out) {
  calibration::StereoProblem p;
  p.board = board_of(board);
  for (int c = 0; c < 2; ++c) {
    image_size_of(image_sizes.data + 2 * c, p.cameras[c].width, p.cameras[c].height);
    start_of(fixed.data + kParameters * c, initial.data + kParameters * c, p.cameras[c].fixed,
             p.cameras[c].initial);
  }
  const std::size_t m = pixels.rows;
  std::vector<int> camera_of(m);
  std::array<std::vector<std::size_t>, 2> row_of;
  std::vector<bool> view_seen;
  for (std::size_t i = 0; i < m; ++i) {
    const auto o = observation_of(pixels, views, corners, i, board.rows);
    require(cameras.data[i] == 1 || cameras.data[i] == 2, "cameras must be 1 or 2");
    const int c = static_cast<int>(cameras.data[i]) - 1;
    p.views = std::max(p.views, o.view + 1);
    view_seen.resize(p.views, false);
    if (!(std::isfinite(o.u) && std::isfinite(o.v))) continue;
    p.cameras[c].observations.push_back(o);
    row_of[c].push_back(i);
    view_seen[o.view] = true;
  }
  for (int c = 0; c < 2; ++c)
    if (p.cameras[c].observations.empty())
      fail("camera " + std::to_string(c + 1) + " has no corner seen");
  for (int v = 0; v < p.views; ++v)
    if (!view_seen[v]) fail("view " + std::to_string(v + 1) + " has no corner seen");
  p.robust = options.data[0] != 0;
  if (options.data[1] != 0) log_to_console(p.log);

  const calibration::StereoResult r = calibration::calibrate_stereo(p);

  double* parameters = out.make<double>({kParameters, 2});
  for (const auto& q : r.parameters) parameters = std::copy(q.begin(), q.end(), parameters);
  double* covariance = out.make<double>({kParameters, kParameters, 2});
  for (const auto& q : r.covariance) covariance = std::copy(q.begin(), q.end(), covariance);
  std::copy(r.rotation.begin(), r.rotation.end(), out.make<double>({3, 3}));
  std::copy(r.translation.begin(), r.translation.end(), out.make<double>({3, 1}));
  std::copy(r.pose_covariance.begin(), r.pose_covariance.end(),
            out.make<double>({calibration::kRigPose, calibration::kRigPose}));
  double* rotations = out.make<double>({3, 3, r.rotations.size()});
  for (const auto& R : r.rotations) rotations = std::copy(R.begin(), R.end(), rotations);
  double* translations = out.make<double>({3, r.translations.size()});
  for (const auto& t : r.translations) translations = std::copy(t.begin(), t.end(), translations);
  double* residuals = out.make<double>({m, 2});
  std::fill(residuals, residuals + 2 * m, std::nan(""));
  double* inliers = out.make<double>({m, 1});
  std::fill(inliers, inliers + m, 0.0);
  for (int c = 0; c < 2; ++c)
    for (std::size_t k = 0; k < row_of[c].size(); ++k) {
      residuals[row_of[c][k]] = r.residuals[c][k][0];
      residuals[m + row_of[c][k]] = r.residuals[c][k][1];
      inliers[row_of[c][k]] = r.inliers[c][k] ? 1.0 : 0.0;
    }
  double* solver = out.make<double>({1, 2});
  solver[0] = static_cast<double>(r.iterations);
  solver[1] = static_cast<double>(r.termination);
}

constexpr auto _wrap_calibrate_stereo = on_arrays(
    "calibrate_stereo",
    args(matrix_rows("pixels", 2), one_per_row_of("pixels", matrix("views")),
         one_per_row_of("pixels", matrix("corners")), one_per_row_of("pixels", matrix("cameras")),
         matrix_rows("board", 3, 1), values("image_sizes", 4), values("fixed", 2 * kParameters),
         values("initial", 2 * kParameters), values("options", 2)),
    10, &calibrate_stereo);

constexpr Row wrappers[] = {
    {camera_calibration_ids::calibrate, entry<_wrap_calibrate>},
    {camera_calibration_ids::calibrate_stereo, entry<_wrap_calibrate_stereo>},
};
static_assert(rows_at_their_ids(wrappers, camera_calibration_ids::count),
              "row k of the table is function ID k");

}  // namespace camera_calibration_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway<calibration::CalibrationFailure>("camera_calibration", camera_calibration_module::wrappers,
                                           nlhs, plhs, nrhs, prhs, number_reading::by_value);
}
