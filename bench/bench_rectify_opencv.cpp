// The rectification kernels against OpenCV's omnidir module, a peer with the
// same camera model and view conventions, on two scenes: a 1280 x 640
// cylindrical panorama of a 640 x 480 RGB uint8 image and a 1920 x 1080
// perspective view of a 1280 x 960 one. One thread each unless said; the
// variants alternate and every figure is the median over the repetitions.
//
//   bench_rectify_opencv [REPETITIONS]
//
// Per scene: the map; remap with the map (the exact rule) and with a plan
// (uint8 taps); the fused rectification; OpenCV's map, cv::remap (bilinear,
// constant border) and undistortImage; the plan's remap and the fused
// rectification on all threads; and the floor of a remap with a plan, a
// pass that reads the plan's taps and writes the output once, without
// sampling. Then the ratios the targets are stated in, and how far the two
// maps lie apart where both have an image (a check that the views agree).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "camera/parameters.h"
#include "parallel_for.h"
#include "rectify_map.h"
#include "remap.h"

namespace {

double median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Scene {
  const char* name;
  kernels::Mode mode;
  int flags;
  int rows, cols, image_rows, image_cols;
  double camera[9];
  double knew[9];  // row-major
};

void run(const Scene& s, int reps) {
  const unsigned all = kernels::default_threads();
  const std::size_t plane = std::size_t(s.image_rows) * s.image_cols;
  std::vector<unsigned char> planar(plane * 3);
  cv::Mat interleaved(s.image_rows, s.image_cols, CV_8UC3);
  for (int r = 0; r < s.image_rows; ++r)
    for (int c = 0; c < s.image_cols; ++c)
      for (int ch = 0; ch < 3; ++ch) {
        const auto value = static_cast<unsigned char>((r * 7 + c * 3 + ch * 50) & 0xFF);
        planar[r + std::size_t(c) * s.image_rows + ch * plane] = value;
        interleaved.at<cv::Vec3b>(r, c)[ch] = value;
      }

  kernels::View view{s.mode, {}, {}, std::size_t(s.rows), std::size_t(s.cols)};
  kernels::Matrix3 k;
  for (int i = 0; i < 9; ++i) k.m[i / 3][i % 3] = s.knew[i];
  kernels::invert(k, view.k_inv);
  view.r_inv = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto camera = unified_sphere::parameters_from_numbers(s.camera);
  const auto visibility = kernels::Visibility::of(camera.k1, camera.k2, s.image_rows, s.image_cols);
  const kernels::ImageSize size{std::size_t(s.image_rows), std::size_t(s.image_cols), 3};
  const std::size_t n = std::size_t(s.rows) * s.cols;
  std::vector<double> mu(n), mv(n);
  std::vector<std::int32_t> index(n);
  std::vector<std::uint16_t> fractions(2 * n);
  std::vector<unsigned char> out(n * 3), fused(n * 3), fused_all(n * 3), planned(n * 3),
      planned_all(n * 3), floor_out(n * 3);
  kernels::rectify_map(camera, unified_sphere::kDirect, view, visibility, 1, mu.data(), mv.data());
  kernels::plan_taps(size, mu.data(), mv.data(), n, 1, index.data(), fractions.data());

  const double* p = s.camera;
  const cv::Matx33d K(p[5], 0, p[7], 0, p[6], p[8], 0, 0, 1);
  const cv::Matx14d D(p[1], p[2], p[3], p[4]);
  const cv::Mat xi(1, 1, CV_64F, cv::Scalar(p[0]));
  const cv::Matx33d Knew(s.knew);
  const cv::Matx33d R = cv::Matx33d::eye();
  cv::Mat map1, map2, undistorted, remapped;

  auto ours_map = [&] {
    kernels::rectify_map(camera, unified_sphere::kDirect, view, visibility, 1, mu.data(), mv.data());
  };
  auto ours_remap = [&] {
    kernels::remap(planar.data(), size, mu.data(), mv.data(), n, 0, 1, out.data());
  };
  auto planned_on = [&](unsigned threads, std::vector<unsigned char>& o) {
    return [&, threads] {
      kernels::remap_planned(planar.data(), size, mu.data(), mv.data(), index.data(),
                             fractions.data(), n, 0, threads, o.data());
    };
  };
  auto fused_on = [&](unsigned threads, std::vector<unsigned char>& o) {
    return [&, threads] {
      kernels::rectify(camera, unified_sphere::kDirect, view, planar.data(), size, 0.0, threads,
                       o.data());
    };
  };
  auto floor_pass = [&] {
    // The plan's taps read and the output written once, nothing sampled.
    for (std::size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(index[i] ^ fractions[2 * i] ^ fractions[2 * i + 1]);
      floor_out[i] = x, floor_out[i + n] = x, floor_out[i + 2 * n] = x;
    }
  };
  auto cv_map = [&] {
    cv::omnidir::initUndistortRectifyMap(K, D, xi, R, Knew, cv::Size(s.cols, s.rows), CV_32FC1,
                                         map1, map2, s.flags);
  };
  auto cv_remap = [&] {
    cv::remap(interleaved, remapped, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  };
  auto cv_whole = [&] {
    cv::omnidir::undistortImage(interleaved, undistorted, K, D, xi, s.flags, Knew,
                                cv::Size(s.cols, s.rows), R);
  };

  const std::function<void()> variants[] = {
      ours_map, ours_remap, planned_on(1, planned), fused_on(1, fused),
      cv_map, cv_remap, cv_whole, planned_on(all, planned_all), fused_on(all, fused_all),
      floor_pass};
  const char* names[] = {"camera_kernels map",
                         "camera_kernels remap with the map (exact)",
                         "camera_kernels remap with a plan",
                         "camera_kernels fused rectification",
                         "cv::omnidir::initUndistortRectifyMap",
                         "cv::remap (bilinear, constant border)",
                         "cv::omnidir::undistortImage",
                         "remap with a plan, all threads",
                         "fused rectification, all threads",
                         "floor: taps read, output written once"};
  constexpr int kVariants = sizeof names / sizeof names[0];
  std::vector<double> t[kVariants];
  for (int r = 0; r < reps; ++r)
    for (int v = 0; v < kVariants; ++v) t[v].push_back(seconds(variants[v]));
  double m[kVariants];
  for (int v = 0; v < kVariants; ++v) m[v] = median(t[v]);

  double apart = 0;
  std::size_t compared = 0;
  for (int i = 0; i < s.rows; ++i)
    for (int j = 0; j < s.cols; ++j) {
      const double u = mu[i + std::size_t(j) * s.rows], v = mv[i + std::size_t(j) * s.rows];
      const double cu = map1.at<float>(i, j), cv_ = map2.at<float>(i, j);
      if (std::isnan(u) || !std::isfinite(cu) || cu < 0 || cu > s.image_cols - 1 || cv_ < 0 ||
          cv_ > s.image_rows - 1)
        continue;
      apart = std::max(apart, std::hypot(u - cu, v - cv_));
      ++compared;
    }
  std::size_t differ = 0;
  int worst = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int d = std::abs(int(out[i]) - int(planned[i]));
    differ += d != 0, worst = std::max(worst, d);
  }
  const bool same = fused == planned && fused_all == planned && planned_all == planned;

  const double per = 1e9 / double(n);
  std::printf("%s %d x %d of a %d x %d RGB uint8 image, median of %d (all threads: %u):\n",
              s.name, s.cols, s.rows, s.image_cols, s.image_rows, reps, all);
  for (int v = 0; v < kVariants; ++v)
    std::printf("  %-44s %7.2f ms  %6.2f ns per output pixel\n", names[v], 1e3 * m[v], m[v] * per);
  std::printf("  remap with a plan / cv::remap: %.2f (target <= 1)   fused / undistortImage: %.2f "
              "(target <= 0.5)\n", m[2] / m[5], m[3] / m[6]);
  std::printf("  all threads against one: fused %.1fx (target >= 8), remap with a plan %.1fx "
              "(target >= 5)\n", m[3] / m[8], m[2] / m[7]);
  std::printf("  remap with a plan against the floor: %.2fx; map + exact remap: %.2f ms\n",
              m[2] / m[9], 1e3 * (m[0] + m[1]));
  std::printf("  the plan's uint8 blend differs from the exact rule in %zu of %zu values "
              "(%.3f%%), by at most %d; fused = plan for every thread count: %s\n",
              differ, out.size(), 100.0 * differ / out.size(), worst, same ? "yes" : "NO");
  std::printf("  the two maps agree to %.2g px over %zu pixels inside the image (OpenCV's in "
              "float)\n", apart, compared);
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 15;
  cv::setNumThreads(1);
  // The panorama: the full azimuth across the width, elevations from −30° to
  // 60° over the height, top row highest.
  const double fx = 1280 / (2 * M_PI), cx = 1280 / 2.0 - 0.5;
  const double fy = -(640 - 1) / (std::tan(M_PI / 3) - std::tan(-M_PI / 6));
  const double cy = -fy * std::tan(M_PI / 3);
  const Scene panorama{"Cylindrical panorama", kernels::Mode::cylindrical,
                       cv::omnidir::RECTIFY_CYLINDRICAL, 640, 1280, 480, 640,
                       {0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240},
                       {fx, 0, cx, 0, fy, cy, 0, 0, 1}};
  // The perspective view of 90 degrees across its columns.
  const double f = 1920 / 2.0;
  const Scene perspective{"Perspective view", kernels::Mode::perspective,
                          cv::omnidir::RECTIFY_PERSPECTIVE, 1080, 1920, 960, 1280,
                          {0.9, -0.08, 0.015, 1e-3, 1e-3, 600, 600, 640, 480},
                          {f, 0, 959.5, 0, f, 539.5, 0, 0, 1}};
  run(panorama, reps);
  run(perspective, reps);
  return 0;
}
