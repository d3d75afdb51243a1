// Sub-pixel corners: cv::cornerSubPix on the single-precision grey image,
// each corner with a window of its own, by default four tenths of the
// distance to its nearest neighbour (2 to 12 pixels each side), so that small squares near
// an image's rim are refined inside their own square and large ones use all
// the gradient they have.
#ifndef CAMERA_DETECTION_SUBPIXEL_H
#define CAMERA_DETECTION_SUBPIXEL_H

#include <vector>

#include <opencv2/core.hpp>

namespace detection {

// Corners of a grid of cols x rows (neighbours along rows and columns).
void refine_corners(const cv::Mat& grey, std::vector<cv::Point2f>& grid, int cols, int rows);

// Scattered corners (neighbours: the nearest other corner), with windows of
// `fraction` of that distance (corners of a ChArUco board, whose markers
// come close to them, need small ones).
void refine_points(const cv::Mat& grey, std::vector<cv::Point2f>& points, double fraction);

}  // namespace detection

#endif
