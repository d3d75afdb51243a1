/*
 * Searches for a checkerboard in perspective views synthesised through the camera model, trying 25
 * directions in turn, the axis first. Each view is resampled from the image and given to the
 * detector; corners found there go back through the same ray and projection functions that built
 * the view. Refinement and labelling then work on the original image, and the first grid that gets
 * a labelling ends the search.
 */
#include "through_camera.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "camera/unified_sphere.h"
#include "checkerboard.h"
#include "grey_image.h"
#include "subpixel.h"

namespace detection {
namespace {

namespace us = unified_sphere;

// A perspective view: its axes in the camera's frame, focal length and size.
struct View {
  cv::Vec3d x, y, z;
  double focal;
  int size;
};

// The ray is not of unit length: its component along the view's axis is 1. With size 600 the
// centre is 299.5, so pixel centres lie evenly about the axis.
cv::Vec3d ray_of(const View& view, double px, double py) {
  const double c = 0.5 * (view.size - 1);
  return view.x * ((px - c) / view.focal) + view.y * ((py - c) / view.focal) + view.z;
}

// False only when the projection is not finite; a pixel outside the image still passes, so callers
// check the bounds.
bool pixel_of(const us::Parameters& camera, const cv::Vec3d& ray, cv::Point2d& p) {
  const us::Pixel q = us::project<us::kDirect>(camera, ray[0], ray[1], ray[2]);
  p = {q.u, q.v};
  return std::isfinite(q.u) && std::isfinite(q.v);
}

// The view towards `off` degrees from the axis at `azimuth` degrees about
// it, 90 degrees wide, with about the image's own resolution there.
View view_towards(const us::Parameters& camera, double off, double azimuth) {
  const double rad = M_PI / 180.0;
  View view;
  view.z = cv::Vec3d(std::sin(off * rad) * std::cos(azimuth * rad),
                     std::sin(off * rad) * std::sin(azimuth * rad), std::cos(off * rad));
  // On the axis this gives (1, 0, 0), and y becomes (0, 1, 0): the view keeps the camera's own
  // orientation.
  cv::Vec3d x = cv::Vec3d(0, 1, 0).cross(view.z);
  if (cv::norm(x) < 1e-6) x = cv::Vec3d(1, 0, 0);
  view.x = x / cv::norm(x);
  view.y = view.z.cross(view.x);
  // Pixels per radian of the image about the view's axis.
  const double step = 1e-3;
  cv::Point2d a, b;
  // Kept when either projection below is not finite.
  double focal = 300.0;
  if (pixel_of(camera, view.z, a) && pixel_of(camera, view.z + step * view.x, b))
    focal = cv::norm(b - a) / step;
  view.focal = std::clamp(focal, 100.0, 600.0);
  // Half the width equals the focal length, which makes the 90 degrees; the clamp keeps the side
  // between 200 and 1200 pixels.
  view.size = static_cast<int>(2.0 * view.focal);
  return view;
}

cv::Mat resample(const cv::Mat& grey, const us::Parameters& camera, const View& view) {
  cv::Mat map_u(view.size, view.size, CV_32F), map_v(view.size, view.size, CV_32F);
  for (int r = 0; r < view.size; ++r)
    for (int c = 0; c < view.size; ++c) {
      cv::Point2d p;
      // Far enough outside the image that interpolation takes only the grey border value.
      if (!pixel_of(camera, ray_of(view, c, r), p)) p = {-10.0, -10.0};
      map_u.at<float>(r, c) = static_cast<float>(p.x);
      map_v.at<float>(r, c) = static_cast<float>(p.y);
    }
  cv::Mat out;
  cv::remap(grey, out, map_u, map_v, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(128));
  return out;
}

}  // namespace

std::vector<cv::Point2d> find_through_camera(const cv::Mat& grey, int cols, int rows,
                                             const us::Parameters& camera) {
  std::vector<std::pair<double, double>> directions{{0.0, 0.0}};
  for (double off : {45.0, 80.0, 105.0})
    for (double azimuth = 0.0; azimuth < 360.0; azimuth += 45.0) directions.push_back({off, azimuth});
  const cv::Size pattern(cols, rows);
  for (const auto& [off, azimuth] : directions) {
    const View view = view_towards(camera, off, azimuth);
    const cv::Mat bytes = bytes_of(resample(grey, camera, view));
    std::vector<cv::Point2f> grid;
    if (!cv::findChessboardCornersSB(bytes, pattern, grid, cv::CALIB_CB_ACCURACY)) continue;
    bool mapped = true;
    for (cv::Point2f& p : grid) {
      cv::Point2d q;
      mapped = mapped && pixel_of(camera, ray_of(view, p.x, p.y), q) && q.x >= 0 && q.y >= 0 &&
               q.x <= grey.cols - 1 && q.y <= grey.rows - 1;
      p = cv::Point2f(static_cast<float>(q.x), static_cast<float>(q.y));
    }
    // One corner off the image drops the whole grid, including the entries overwritten after the
    // failure.
    if (!mapped) continue;
    refine_corners(grey, grid, cols, rows);
    std::vector<cv::Point2d> board = label_grid(grid, grey, cols, rows);
    if (!board.empty()) return board;
  }
  return {};
}

}  // namespace detection
