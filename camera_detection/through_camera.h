// A checkerboard that OpenCV's detectors miss in the image, found through
// the camera: the image is resampled into perspective views in a fixed set
// of directions (the axis, then rings 45, 80 and 105 degrees off it, every
// 45 degrees about it), where a board bent by the mirror is nearly
// straight; the grid found in the first view that has one is mapped back
// through the camera, refined in the image itself and labelled there as
// find_checkerboard labels it (a grid that is no plausible view is
// dropped).
#ifndef CAMERA_DETECTION_THROUGH_CAMERA_H
#define CAMERA_DETECTION_THROUGH_CAMERA_H

#include <vector>

#include <opencv2/core.hpp>

#include "camera/parameters.h"

namespace detection {

std::vector<cv::Point2d> find_through_camera(const cv::Mat& grey, int cols, int rows,
                                             const unified_sphere::Parameters& camera);

}  // namespace detection

#endif
