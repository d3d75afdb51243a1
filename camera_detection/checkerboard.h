// A checkerboard of cols x rows inner corners found in one grey image, its
// corners labelled as the board numbers them: corner k at column k mod cols,
// row floor (k / cols) of the board, the square between corners 0, 1, cols
// and cols + 1 black.
#ifndef CAMERA_DETECTION_CHECKERBOARD_H
#define CAMERA_DETECTION_CHECKERBOARD_H

#include <vector>

#include <opencv2/core.hpp>

namespace detection {

// The corners in the board's order (0-based pixel centres), or none when the
// whole pattern is not found or its labelling is in doubt.
std::vector<cv::Point2d> find_checkerboard(const cv::Mat& grey, int cols, int rows);

// The labelling of a found grid (OpenCV's order: `cols` corners per row):
// among the relabellings that keep the grid, the one whose square between
// corners 0, 1, cols, cols + 1 is dark and whose board axes turn as the
// image's u and v do (the board seen from its printed side, its z axis
// pointing away from the camera); when the board's symmetry leaves several,
// the one whose corner 0 has the smallest u + v, then the smallest v. Empty
// when the grid is not a plausible view of the board.
std::vector<cv::Point2d> label_grid(const std::vector<cv::Point2f>& grid, const cv::Mat& grey,
                                    int cols, int rows);

}  // namespace detection

#endif
