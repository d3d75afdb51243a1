// Function IDs of module camera_detection: what a caller passes first to
// select a function. The module's table has row k at ID k (checked when it is
// built).
#ifndef CAMERA_DETECTION_CAMERA_DETECTION_IDS_H
#define CAMERA_DETECTION_CAMERA_DETECTION_IDS_H

namespace camera_detection_ids {

enum Id : int {
  checkerboard = 0,
  charuco = 1,
  charuco_board = 2,
  charuco_image = 3,
  checkerboard_camera = 4,
};
constexpr int count = 5;

}  // namespace camera_detection_ids

#endif
