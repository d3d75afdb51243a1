// The start of a rig's fit: each camera calibrated alone over the views it
// sees, and camera 2's pose in camera 1's frame from the views both see.
#ifndef CAMERA_CALIBRATION_STEREO_START_H
#define CAMERA_CALIBRATION_STEREO_START_H

#include <array>
#include <string>
#include <vector>

#include "calibration.h"
#include "poses.h"
#include "stereo_calibration.h"

namespace calibration {

std::string camera_name(int c);  // "camera 1" for c = 0

// One camera's own calibration over the views it sees: its parameters and
// inliers, and the board's pose in its frame per rig view (`seen` marks
// those it has). Its failure names the camera.
struct CameraStart {
  Result result;
  std::vector<Pose> poses;
  std::vector<bool> seen;
};
CameraStart calibrate_alone(const StereoProblem& problem, int c);

// The rig's pose from the views both cameras see: the relative rotation
// nearest the others (the least sum of angles to them) and the median
// relative translation, each component alone.
Pose rig_start(const std::array<CameraStart, 2>& alone, int views);

}  // namespace calibration

#endif
