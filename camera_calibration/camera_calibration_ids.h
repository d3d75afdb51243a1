// Function IDs of module camera_calibration: what a caller passes first to
// select a function. The module's table has row k at ID k (checked when it is
// built).
#ifndef CAMERA_CALIBRATION_CAMERA_CALIBRATION_IDS_H
#define CAMERA_CALIBRATION_CAMERA_CALIBRATION_IDS_H

namespace camera_calibration_ids {

enum Id : int {
  calibrate = 0,
  calibrate_stereo = 1,
};
constexpr int count = 2;

}  // namespace camera_calibration_ids

#endif
