// ChArUco boards as OpenCV's aruco module defines them, and their corners
// found in one grey image.
#ifndef CAMERA_DETECTION_CHARUCO_H
#define CAMERA_DETECTION_CHARUCO_H

#include <string>
#include <vector>

#include <opencv2/aruco/charuco.hpp>
#include <opencv2/core.hpp>

namespace detection {

struct CharucoLayout {
  int squares_x, squares_y;
  double square, marker;
  std::string dictionary;  // OpenCV's name, e.g. DICT_4X4_50
};

// The board, or std::invalid_argument naming what is wrong with the layout
// (sizes, lengths, an unknown dictionary, one with too few markers).
cv::Ptr<cv::aruco::CharucoBoard> make_charuco(const CharucoLayout& layout);

// Every corner of the board in OpenCV's corner-id order: NaN where it is not
// seen, else its sub-pixel position (0-based pixel centres).
std::vector<cv::Point2d> find_charuco(const cv::Mat& grey, const cv::Ptr<cv::aruco::CharucoBoard>& board);

}  // namespace detection

#endif
