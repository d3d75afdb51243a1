/*
 * Prepares the starting values of the joint fit. Each camera goes through calibrate_alone first,
 * which renumbers its views without gaps, calibrates, and puts the poses back under the rig's view
 * numbers. rig_start then needs both results: it turns each shared view into one estimate of the
 * rig's pose and merges these so that a few bad views have little pull.
 */
#include "stereo_start.h"

#include <ceres/rotation.h>

#include <cmath>
#include <limits>
#include <string>

#include "robust_statistics.h"

namespace calibration {

namespace {

// The angle between two rotations.
double angle_between(const Pose& a, const Pose& b) {
  const Pose d = compose(a, inverse(b));
  // The length of an angle-axis vector is its angle, so the translation part of d plays no role.
  return std::hypot(d[0], d[1], d[2]);
}

}  // namespace

std::string camera_name(int c) { return "camera " + std::to_string(c + 1); }

CameraStart calibrate_alone(const StereoProblem& problem, int c) {
  const RigCamera& camera = problem.cameras[c];
  CameraStart alone;
  alone.seen.assign(problem.views, false);
  for (const Observation& o : camera.observations) alone.seen[o.view] = true;
  std::vector<int> index(problem.views, -1);  // the view's number in the camera's own problem
  Problem single;
  // If views 0, 2 and 3 of four are seen, index becomes 0, -1, 1, 2 and single.views ends at 3.
  for (int v = 0; v < problem.views; ++v)
    if (alone.seen[v]) index[v] = single.views++;
  if (single.views == 0)
    throw CalibrationFailure("Calibration failed: " + camera_name(c) + " sees no view");
  single.board = problem.board;
  // Copied by value, since the view number is rewritten for the single problem.
  for (Observation o : camera.observations) {
    o.view = index[o.view];
    single.observations.push_back(o);
  }
  single.width = camera.width;
  single.height = camera.height;
  single.fixed = camera.fixed;
  single.initial = camera.initial;
  single.robust = problem.robust;
  if (problem.log) {
    const std::string prefix = camera_name(c) + ": ";
    single.log = [&problem, prefix](const std::string& line) { problem.log(prefix + line); };
  }
  try {
    alone.result = calibrate(single);
  } catch (const CalibrationFailure& failure) {
    // The camera named after the message's kind.
    std::string message = failure.what();
    const std::size_t colon = message.find(": ");
    // "Calibration failed: reason" becomes "Calibration failed: camera 2 alone: reason"; a message
    // without ": " passes unchanged.
    if (colon != std::string::npos) message.insert(colon + 2, camera_name(c) + " alone: ");
    throw CalibrationFailure(message);
  }
  // Unseen views keep a zero pose that means nothing, so seen must be checked before a pose is
  // read.
  alone.poses.assign(problem.views, Pose{});
  for (int v = 0; v < problem.views; ++v)
    if (alone.seen[v])
      alone.poses[v] = pose_of(alone.result.rotations[index[v]], alone.result.translations[index[v]]);
  return alone;
}

Pose rig_start(const std::array<CameraStart, 2>& alone, int views) {
  std::vector<Pose> relative;
  for (int v = 0; v < views; ++v)
    if (alone[0].seen[v] && alone[1].seen[v])
      relative.push_back(compose(alone[1].poses[v], inverse(alone[0].poses[v])));
  if (relative.empty())
    throw CalibrationFailure("Calibration failed: no view is seen by both cameras");
  std::size_t best = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t a = 0; a < relative.size(); ++a) {
    double sum = 0;
    // For turns of 1, 2 and 10 degrees about one axis the sums are 10, 9 and 17, so the second is
    // chosen; on a tie the earlier view stays.
    for (std::size_t b = 0; b < relative.size(); ++b) sum += angle_between(relative[a], relative[b]);
    if (sum < least) least = sum, best = a;
  }
  Pose rig = relative[best];
  for (int k = 3; k < 6; ++k) {
    std::vector<double> component;
    for (const Pose& p : relative) component.push_back(p[k]);
    // This replaces the chosen view's translation, so the result may match no single view.
    rig[k] = upper_median(std::move(component));
  }
  return rig;
}

}  // namespace calibration
