// Calibration of a rig of two unified sphere cameras from views of a known
// board: both cameras' nine parameters, the second camera's pose in the
// first one's frame (X2 = R·X1 + t) and one board pose per view in the first
// camera's frame, in one least-squares fit, with the covariance of the
// cameras and the rig's pose at the optimum, every view's pose counted. A
// view may be seen by one camera only; it then counts for that camera.
#ifndef CAMERA_CALIBRATION_STEREO_CALIBRATION_H
#define CAMERA_CALIBRATION_STEREO_CALIBRATION_H

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "calibration.h"

namespace calibration {

// One camera of the rig: its corners (views numbered as the rig's, from 0),
// its image and its start, as Problem has them.
struct RigCamera {
  std::vector<Observation> observations;
  double width = 0, height = 0;
  std::array<bool, kParameters> fixed{};
  Vector9 initial;  // NaN: no start value given
};

struct StereoProblem {
  std::vector<Point3> board;
  std::array<RigCamera, 2> cameras;
  int views = 0;  // every view is seen by at least one camera
  bool robust = true;
  std::function<void(const std::string&)> log;  // progress lines, when set
};

constexpr int kRigPose = 6;  // the rig's pose: angle-axis (3), translation (3)

struct StereoResult {
  std::array<Vector9, 2> parameters;
  std::array<std::array<double, kParameters * kParameters>, 2> covariance;  // 0 where fixed
  std::array<double, 9> rotation;  // X2 = R·X1 + t, column-major
  Point3 translation;
  // The rig pose's covariance: its angle-axis vector (radians), then t; column-major.
  std::array<double, kRigPose * kRigPose> pose_covariance;
  std::vector<std::array<double, 9>> rotations;  // X_camera1 = R·X_board + t, column-major
  std::vector<Point3> translations;
  std::array<std::vector<std::array<double, 2>>, 2> residuals;  // observed minus projected
  std::array<std::vector<bool>, 2> inliers;
  int iterations = 0;  // solver iterations of the joint fit
  Termination termination = Termination::iteration_limit;
};

// Each camera's start is its own calibrate over the views it sees; the
// rig's start is the robust average of the views both see. Failures are
// CalibrationFailure, as calibrate's.
StereoResult calibrate_stereo(const StereoProblem& problem);

}  // namespace calibration

#endif
