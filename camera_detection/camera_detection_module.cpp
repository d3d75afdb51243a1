// Module camera_detection: calibration boards found in images, on OpenCV's
// detectors (calib3d for checkerboards, aruco for ChArUco boards), several
// images at once on several threads. Function IDs and arguments (after the
// ID):
//   0  [points, found, seconds] = checkerboard (images, cols, rows, threads)
//   1  [points, found, seconds] = charuco (images, squares_x, squares_y,
//       square, marker, dictionary, threads)
//   2  corners = charuco_board (squares_x, squares_y, square, marker, dictionary)
//   3  img = charuco_image (squares_x, squares_y, square, marker, dictionary,
//       pixels_per_square)
//   4  [points, found, seconds] = checkerboard_camera (images, cols, rows,
//       params, threads): as checkerboard, and where that finds no board,
//       through the camera of params (xi k1 k2 p1 p2 gamma1 gamma2 u0 v0)
// images is a stack rows x cols x channels x views (1 or 3 channels) of
// class uint8, uint16, single or double, each view stretched to its own
// range; points N x 2 x views (0-based pixel centres, NaN rows where a corner
// is not seen), found 1 x views (1 or 0), seconds 1 x views (each view's
// detection time). threads how many threads, 0 for all cores; results do
// not depend on the count.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "array_call.h"
#include "camera_detection_ids.h"
#include "charuco.h"
#include "checkerboard.h"
#include "gateway.h"
#include "grey_image.h"
#include "camera/parameters.h"
#include "parallel_views.h"
#include "through_camera.h"

namespace camera_detection_module {
using namespace binding;
namespace id = camera_detection_ids;

using image_classes = array_view<std::uint8_t, std::uint16_t, float, double>;

bool whole(double x) { return x >= 0.0 && x <= 1e9 && std::floor(x) == x; }

int count_of(double x, int least, const char* name) {
  if (!whole(x) || x < least)
    fail(std::string("Expecting a whole number of at least ") + std::to_string(least) +
         " for argument " + name);
  return static_cast<int>(x);
}

unsigned thread_count(double threads) {
  if (!whole(threads)) fail("Expecting a positive integer, or 0 for all cores, for argument threads");
  return static_cast<unsigned>(threads < 4096.0 ? threads : 4096.0);
}

detection::Stack stack_of(const image_classes& images) {
  const detection::Stack s{images.size(0), images.size(1), images.size(2), images.size(3)};
  if (s.channels != 1 && s.channels != 3) fail("images must have 1 or 3 channels");
  // OpenCV's detectors assert on smaller images, on threads of their own
  // where nothing can catch it.
  if (s.rows < 32 || s.cols < 32) fail("images must have at least 32 rows and 32 columns");
  if (s.rows > 1000000 || s.cols > 1000000) fail("images must have at most 1000000 rows and columns");
  return s;
}

// Runs find(grey) -> corners per view on the threads and writes the outputs.
template <class Find>
void detect_views(const image_classes& images, std::size_t corners, double threads,
                  array_results& out, Find find) {
  const detection::Stack s = stack_of(images);
  const unsigned workers = thread_count(threads);
  out.will_make<double>(1, {corners, 2, s.views});
  double* points = out.make<double>({corners, 2, s.views});
  double* found = out.make<double>({1, s.views});
  double* seconds = out.make<double>({1, s.views});
  images.visit([&](const auto* data) {
    detection::parallel_views(s.views, workers, [&](std::size_t v) {
      const auto start = std::chrono::steady_clock::now();
      const std::vector<cv::Point2d> seen = find(detection::grey_view(data, s, v));
      double* view = points + v * corners * 2;
      const double nan = std::numeric_limits<double>::quiet_NaN();
      std::size_t visible = 0;
      for (std::size_t k = 0; k < corners; ++k) {
        const bool have = k < seen.size() && std::isfinite(seen[k].x);
        view[k] = have ? seen[k].x : nan;
        view[k + corners] = have ? seen[k].y : nan;
        visible += have;
      }
      found[v] = visible >= 4 ? 1.0 : 0.0;
      seconds[v] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
  });
}

void checkerboard(const image_classes& images, double cols, double rows, double threads,
                  array_results& out) {
  const int c = count_of(cols, 3, "cols"), r = count_of(rows, 3, "rows");
  detect_views(images, static_cast<std::size_t>(c) * static_cast<std::size_t>(r), threads, out,
               [&](const cv::Mat& grey) { return detection::find_checkerboard(grey, c, r); });
}

void checkerboard_camera(const image_classes& images, double cols, double rows,
                         block<double> params, double threads, array_results& out) {
  const int c = count_of(cols, 3, "cols"), r = count_of(rows, 3, "rows");
  for (int k = 0; k < 9; ++k)
    if (!std::isfinite(params.data[k])) fail("params must be nine finite numbers");
  if (!(params.data[0] > -1.0) || params.data[5] == 0.0 || params.data[6] == 0.0)
    fail("params must have xi > -1 and focal lengths other than 0");
  const unified_sphere::Parameters camera = unified_sphere::parameters_from_numbers(params.data);
  detect_views(images, static_cast<std::size_t>(c) * static_cast<std::size_t>(r), threads, out,
               [&](const cv::Mat& grey) {
                 std::vector<cv::Point2d> seen = detection::find_checkerboard(grey, c, r);
                 if (seen.empty()) seen = detection::find_through_camera(grey, c, r, camera);
                 return seen;
               });
}

cv::Ptr<cv::aruco::CharucoBoard> charuco_of(double squares_x, double squares_y, double square,
                                            double marker, const char* dictionary) {
  const detection::CharucoLayout layout{count_of(squares_x, 2, "squares_x"),
                                    count_of(squares_y, 2, "squares_y"), square, marker, dictionary};
  try {
    return detection::make_charuco(layout);
  } catch (const std::invalid_argument& e) {
    fail(e.what());
  }
}

void charuco(const image_classes& images, double squares_x, double squares_y, double square,
             double marker, const char* dictionary, double threads, array_results& out) {
  const auto board = charuco_of(squares_x, squares_y, square, marker, dictionary);
  detect_views(images, board->chessboardCorners.size(), threads, out,
               [&](const cv::Mat& grey) { return detection::find_charuco(grey, board); });
}

void charuco_board(double squares_x, double squares_y, double square, double marker,
                   const char* dictionary, array_results& out) {
  const auto board = charuco_of(squares_x, squares_y, square, marker, dictionary);
  const std::vector<cv::Point3f>& corners = board->chessboardCorners;
  const std::size_t n = corners.size();
  double* p = out.make<double>({n, 3});
  for (std::size_t k = 0; k < n; ++k) {
    p[k] = corners[k].x;
    p[k + n] = corners[k].y;
    p[k + 2 * n] = corners[k].z;
  }
}

void charuco_image(double squares_x, double squares_y, double square, double marker,
                   const char* dictionary, double pixels_per_square, array_results& out) {
  const auto board = charuco_of(squares_x, squares_y, square, marker, dictionary);
  const int pixels = count_of(pixels_per_square, 8, "pixels_per_square");
  if (pixels > 1000) fail("Expecting at most 1000 for argument pixels_per_square");
  const cv::Size squares = board->getChessboardSize();
  if (static_cast<double>(squares.width) * squares.height * pixels * pixels > 1e8)
    fail("charuco_image: more than 1e8 pixels asked for");
  cv::Mat img;
  board->draw(cv::Size(pixels * squares.width, pixels * squares.height), img, 0, 1);
  const std::size_t rows = static_cast<std::size_t>(img.rows), cols = static_cast<std::size_t>(img.cols);
  std::uint8_t* data = out.make<std::uint8_t>({rows, cols});
  for (std::size_t c = 0; c < cols; ++c)
    for (std::size_t r = 0; r < rows; ++r)
      data[r + rows * c] = img.at<std::uint8_t>(static_cast<int>(r), static_cast<int>(c));
}

constexpr auto _wrap_checkerboard = on_arrays(
    "checkerboard",
    args(array<std::uint8_t, std::uint16_t, float, double>("images", 4), number("cols"),
         number("rows"), number("threads")),
    3, &checkerboard);

constexpr auto _wrap_charuco = on_arrays(
    "charuco",
    args(array<std::uint8_t, std::uint16_t, float, double>("images", 4), number("squares_x"),
         number("squares_y"), number("square"), number("marker"), text("dictionary"),
         number("threads")),
    3, &charuco);

constexpr auto _wrap_charuco_board = on_arrays(
    "charuco_board",
    args(number("squares_x"), number("squares_y"), number("square"), number("marker"),
         text("dictionary")),
    1, &charuco_board);

constexpr auto _wrap_charuco_image = on_arrays(
    "charuco_image",
    args(number("squares_x"), number("squares_y"), number("square"), number("marker"),
         text("dictionary"), number("pixels_per_square")),
    1, &charuco_image);

constexpr auto _wrap_checkerboard_camera = on_arrays(
    "checkerboard_camera",
    args(array<std::uint8_t, std::uint16_t, float, double>("images", 4), number("cols"),
         number("rows"), matrix("params", 1, 9), number("threads")),
    3, &checkerboard_camera);

constexpr Row wrappers[] = {
    {id::checkerboard, entry<_wrap_checkerboard>},
    {id::charuco, entry<_wrap_charuco>},
    {id::charuco_board, entry<_wrap_charuco_board>},
    {id::charuco_image, entry<_wrap_charuco_image>},
    {id::checkerboard_camera, entry<_wrap_checkerboard_camera>},
};
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace camera_detection_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway("camera_detection", camera_detection_module::wrappers, nlhs, plhs, nrhs, prhs,
          binding::number_reading::by_value);
}
