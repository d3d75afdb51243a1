// The rectification kernels against OpenCV's omnidir module, a peer with the
// same camera model and view conventions: a 1280 x 640 cylindrical panorama
// of a 640 x 480 RGB uint8 image, one thread each, map and remap timed apart
// and together, the variants alternating, medians over the repetitions.
//
//   bench_rectify_opencv [REPETITIONS]
//
// Prints ms and ns per output pixel for each, the ratios, and how far the two
// maps lie apart where both have an image (a check that the views agree).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "camera/parameters.h"
#include "rectify_map.h"
#include "remap.h"

namespace {

constexpr int kRows = 640, kCols = 1280, kImageRows = 480, kImageCols = 640;
const double kCamera[9] = {0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240};

double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 15;
  cv::setNumThreads(1);

  // The panorama: the full azimuth across the width, elevations from −30° to
  // 60° over the height, top row highest.
  const double fx = kCols / (2 * M_PI), cx = kCols / 2.0 - 0.5;
  const double fy = -(kRows - 1) / (std::tan(M_PI / 3) - std::tan(-M_PI / 6));
  const double cy = -fy * std::tan(M_PI / 3);
  const double knew[9] = {fx, 0, 0, 0, fy, 0, cx, cy, 1};  // column-major
  const double eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  // The source image, planar for the kernels and interleaved for OpenCV.
  std::vector<unsigned char> planar(kImageRows * kImageCols * 3);
  cv::Mat interleaved(kImageRows, kImageCols, CV_8UC3);
  for (int r = 0; r < kImageRows; ++r)
    for (int c = 0; c < kImageCols; ++c)
      for (int ch = 0; ch < 3; ++ch) {
        const auto value = static_cast<unsigned char>((r * 7 + c * 3 + ch * 50) & 0xFF);
        planar[r + c * kImageRows + ch * kImageRows * kImageCols] = value;
        interleaved.at<cv::Vec3b>(r, c)[ch] = value;
      }

  kernels::View view{kernels::Mode::cylindrical, {}, {}, kRows, kCols};
  kernels::invert(kernels::from_column_major(knew), view.k_inv);
  kernels::invert(kernels::from_column_major(eye), view.r_inv);
  const auto camera = unified_sphere::parameters_from_numbers(kCamera);
  const auto visibility = kernels::Visibility::of(camera.k1, camera.k2, kImageRows, kImageCols);
  const std::size_t n = std::size_t(kRows) * kCols;
  std::vector<double> mu(n), mv(n);
  std::vector<unsigned char> out(n * 3);

  const cv::Matx33d K(kCamera[5], 0, kCamera[7], 0, kCamera[6], kCamera[8], 0, 0, 1);
  const cv::Matx14d D(kCamera[1], kCamera[2], kCamera[3], kCamera[4]);
  const cv::Mat xi(1, 1, CV_64F, cv::Scalar(kCamera[0]));
  const cv::Matx33d Knew(fx, 0, cx, 0, fy, cy, 0, 0, 1);
  const cv::Matx33d R = cv::Matx33d::eye();
  const int flags = cv::omnidir::RECTIFY_CYLINDRICAL;
  cv::Mat map1, map2, undistorted, remapped;

  auto ours_map = [&] {
    kernels::rectify_map(camera, unified_sphere::kDirect, view, visibility, 1, mu.data(), mv.data());
  };
  auto ours_remap = [&] {
    kernels::remap(planar.data(), {kImageRows, kImageCols, 3}, mu.data(), mv.data(), n, 0, 1,
                   out.data());
  };
  auto cv_map = [&] {
    cv::omnidir::initUndistortRectifyMap(K, D, xi, R, Knew, cv::Size(kCols, kRows), CV_32FC1,
                                         map1, map2, flags);
  };
  auto cv_remap = [&] {
    cv::remap(interleaved, remapped, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  };
  auto cv_whole = [&] {
    cv::omnidir::undistortImage(interleaved, undistorted, K, D, xi, flags, Knew,
                                cv::Size(kCols, kRows), R);
  };

  std::vector<double> t_map, t_remap, t_cv_map, t_cv_remap, t_cv_whole;
  for (int r = 0; r < reps; ++r) {
    t_map.push_back(seconds(ours_map));
    t_remap.push_back(seconds(ours_remap));
    t_cv_whole.push_back(seconds(cv_whole));
    t_cv_map.push_back(seconds(cv_map));
    t_cv_remap.push_back(seconds(cv_remap));
  }
  std::vector<double> t_ours(reps);
  for (int r = 0; r < reps; ++r) t_ours[r] = t_map[r] + t_remap[r];

  // The maps where both have an image.
  double apart = 0;
  std::size_t compared = 0;
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j < kCols; ++j) {
      const double u = mu[i + std::size_t(j) * kRows], v = mv[i + std::size_t(j) * kRows];
      const double cu = map1.at<float>(i, j), cv_ = map2.at<float>(i, j);
      if (std::isnan(u) || !std::isfinite(cu) || cu < 0 || cu > kImageCols - 1 || cv_ < 0 ||
          cv_ > kImageRows - 1)
        continue;
      apart = std::max(apart, std::hypot(u - cu, v - cv_));
      ++compared;
    }

  const double per = 1e9 / double(n);
  auto line = [&](const char* what, double s) {
    std::printf("  %-44s %7.2f ms  %6.1f ns per output pixel\n", what, 1e3 * s, s * per);
  };
  std::printf("Cylindrical panorama %d x %d of a %d x %d RGB uint8 image, one thread each, "
              "median of %d:\n", kCols, kRows, kImageCols, kImageRows, reps);
  line("camera_kernels map", median(t_map));
  line("camera_kernels remap", median(t_remap));
  line("camera_kernels map + remap", median(t_ours));
  line("cv::omnidir::initUndistortRectifyMap", median(t_cv_map));
  line("cv::remap (INTER_LINEAR)", median(t_cv_remap));
  line("cv::omnidir::undistortImage", median(t_cv_whole));
  std::printf("  undistortImage / (map + remap): %.2fx   map: %.2fx   remap: %.2fx\n",
              median(t_cv_whole) / median(t_ours), median(t_cv_map) / median(t_map),
              median(t_cv_remap) / median(t_remap));
  std::printf("  the two maps agree to %.2g px over %zu pixels inside the image (OpenCV's in float)\n",
              apart, compared);
  return 0;
}
