/*
 * Moves detected corners to sub-pixel positions, either for a full grid or for loose points. Both
 * entry points measure the distance from each corner to its nearest neighbour and pass it to one
 * shared helper, which sizes the search window and overwrites the corner in place. Distances come
 * from a copy of the starting positions, so the result does not depend on the order of the
 * corners.
 */
#include "subpixel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

namespace detection {
namespace {

void refine_one(const cv::Mat& grey, cv::Point2f& p, double spacing, double fraction) {
  // Truncated to whole pixels: spacing 20 with fraction 0.4 gives 8, a window 17 pixels wide.
  const int half = std::clamp(static_cast<int>(fraction * spacing), 2, 12);
  std::vector<cv::Point2f> one{p};
  const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 100, 1e-4);
  cv::cornerSubPix(grey, one, cv::Size(half, half), cv::Size(-1, -1), stop);
  // A corner that runs off beyond its window has found another feature.
  if (cv::norm(one[0] - p) < half) p = one[0];
}

}  // namespace

void refine_corners(const cv::Mat& grey, std::vector<cv::Point2f>& grid, int cols, int rows) {
  const std::vector<cv::Point2f> start = grid;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const int k = j * cols + i;
      double spacing = std::numeric_limits<double>::infinity();
      if (i > 0) spacing = std::min(spacing, cv::norm(start[k] - start[k - 1]));
      if (i + 1 < cols) spacing = std::min(spacing, cv::norm(start[k] - start[k + 1]));
      if (j > 0) spacing = std::min(spacing, cv::norm(start[k] - start[k - cols]));
      if (j + 1 < rows) spacing = std::min(spacing, cv::norm(start[k] - start[k + cols]));
      refine_one(grey, grid[k], spacing, 0.4);
    }
}

void refine_points(const cv::Mat& grey, std::vector<cv::Point2f>& points, double fraction) {
  const std::vector<cv::Point2f> start = points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    double spacing = std::numeric_limits<double>::infinity();
    for (std::size_t m = 0; m < start.size(); ++m)
      if (m != k) spacing = std::min(spacing, cv::norm(start[k] - start[m]));
    // A lone point has no neighbour, so its spacing stays infinite and it is left as it was.
    if (std::isfinite(spacing)) refine_one(grey, points[k], spacing, fraction);
  }
}

}  // namespace detection
