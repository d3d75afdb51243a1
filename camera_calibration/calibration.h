// Calibration of the unified sphere camera from views of a known board: the
// nine parameters and one pose per view that minimise the reprojection error,
// with the plain least-squares covariance of the nine at the optimum.
#ifndef CAMERA_CALIBRATION_CALIBRATION_H
#define CAMERA_CALIBRATION_CALIBRATION_H

#include <array>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace calibration {

constexpr int kParameters = 9;  // xi k1 k2 p1 p2 gamma1 gamma2 u0 v0
using Vector9 = std::array<double, kParameters>;
using Point3 = std::array<double, 3>;

// One detected corner: view and board corner (0-based), its pixel.
struct Observation {
  int view;
  int corner;
  double u, v;
};

struct Problem {
  std::vector<Point3> board;
  std::vector<Observation> observations;  // every view has at least one
  int views = 0;
  double width = 0, height = 0;
  std::array<bool, kParameters> fixed{};  // held at their start values
  Vector9 initial;                        // NaN: no start value given
  bool robust = true;
  std::function<void(const std::string&)> log;  // progress lines, when set
};

// Why the last solver run of the fit ended.
enum class Termination {
  function_tolerance = 1,   // the cost no longer changed
  gradient_tolerance = 2,   // the gradient vanished
  parameter_tolerance = 3,  // the step no longer changed the parameters
  iteration_limit = 4,      // stopped short of an optimum
};

// How the start from the given values of free parameters fared: its capped
// sum of squares beside the best one's at the stage it reached (the
// starts', or the finalists' when it was one).
struct InitialStart {
  enum Outcome { none = 0, placed = 1, not_placed = 2 } outcome = none;
  double score = std::numeric_limits<double>::quiet_NaN();
  double best_score = std::numeric_limits<double>::quiet_NaN();
};

struct Result {
  Vector9 parameters;
  std::array<double, kParameters * kParameters> covariance;  // column-major; 0 where fixed
  std::vector<std::array<double, 9>> rotations;             // X_camera = R·X_board + t, column-major
  std::vector<Point3> translations;
  std::vector<std::array<double, 2>> residuals;  // observed minus projected pixel
  std::vector<bool> inliers;
  int iterations = 0;  // solver iterations of every stage
  Termination termination = Termination::iteration_limit;
  // The other finalist start's minimum over the same inliers (its sum of
  // squares, its parameters), when the two finalists end apart; else NaN.
  double alternative_sse = std::numeric_limits<double>::quiet_NaN();
  Vector9 alternative;
  InitialStart initial;
};

// A problem that has no answer: the message says why (it begins with
// "Degenerate calibration: " when the data leave parameters undetermined,
// "Calibration failed: " when the solver could not reach a fit).
class CalibrationFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Result calibrate(const Problem& problem);

}  // namespace calibration

#endif
