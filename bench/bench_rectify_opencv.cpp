// The rectification kernels against OpenCV's omnidir module, a peer with the
// same camera model and view conventions, on two scenes: a 1280 x 640
// cylindrical panorama of a 640 x 480 RGB uint8 image and a 1920 x 1080
// perspective view of a 1280 x 960 one. One thread each unless said; the
// variants alternate and every figure is the median over the repetitions.
//
//   bench_rectify_opencv [REPETITIONS]
//
// Per scene: the map, the remap with a plan (uint8 taps) and the fused
// rectification each on the baseline path and on the widest this processor
// has (vector_width.h), side by side; remap with the map (the exact rule);
// OpenCV's map, cv::remap (bilinear, constant border) and undistortImage;
// the floors any remap of the output pays (a new output written once, a
// memcpy of it, the plan's taps read with the output written, and a plain
// gather of one source pixel a plane per output pixel, on one thread and on
// all); the plan's remap and the fused rectification on 2, 4, 8 and all
// threads. Then the ratios the targets are stated in, the plan's
// difference from the exact rule, whether every path and thread count gave
// the same bytes, and how far the two maps lie apart where both have an
// image (a check that the views agree).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "camera/parameters.h"
#include "parallel_for.h"
#include "rectify_map.h"
#include "remap.h"
#include "vector_width.h"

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
  std::vector<unsigned char> out(n * 3), fused(n * 3), planned(n * 3), floor_out(n * 3);
  kernels::rectify_map(camera, unified_sphere::kDirect, view, visibility, 1, mu.data(), mv.data());
  kernels::plan_taps(size, mu.data(), mv.data(), n, 1, index.data(), fractions.data());

  const double* p = s.camera;
  const cv::Matx33d K(p[5], 0, p[7], 0, p[6], p[8], 0, 0, 1);
  const cv::Matx14d D(p[1], p[2], p[3], p[4]);
  const cv::Mat xi(1, 1, CV_64F, cv::Scalar(p[0]));
  const cv::Matx33d Knew(s.knew);
  const cv::Matx33d R = cv::Matx33d::eye();
  cv::Mat map1, map2, undistorted, remapped;

  const kernels::Isa widest = kernels::supported_isa();
  // f on the path of isa, the limit put back afterwards.
  auto on = [](kernels::Isa isa, std::function<void()> f) {
    return [isa, f] {
      kernels::limit_isa(isa);
      f();
      kernels::limit_isa(kernels::Isa::avx512);
    };
  };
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
  // The floors: what any remap of this output pays whatever its blend.
  auto floor_allocation = [&] {
    // A new output, written once (memory the allocator had been given back).
    static void* (*volatile const write)(void*, int, std::size_t) = std::memset;
    std::unique_ptr<unsigned char[]> fresh(new unsigned char[3 * n]);
    write(fresh.get(), 0, 3 * n);
    floor_out[0] = fresh[n];
  };
  auto floor_copy = [&] { std::memcpy(floor_out.data(), planned.data(), 3 * n); };
  auto floor_taps_on = [&](unsigned threads) {
    // The plan's taps read and the output written once, nothing sampled:
    // the memory traffic of a remap with a plan.
    return [&, threads] {
      kernels::parallel_for(n, threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          const auto x =
              static_cast<unsigned char>(index[i] ^ fractions[2 * i] ^ fractions[2 * i + 1]);
          floor_out[i] = x, floor_out[i + n] = x, floor_out[i + 2 * n] = x;
        }
      });
    };
  };
  auto gather_on = [&](unsigned threads) {
    // The plan's taps read and one source pixel a plane fetched for each
    // output pixel, one at a time without a blend: what a scalar gather
    // costs (the wide paths gather several at a time).
    return [&, threads] {
      kernels::parallel_for(n, threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = 0; c < 3; ++c) {
          const unsigned char* p = planar.data() + c * plane;
          for (std::size_t i = begin; i < end; ++i) {
            const std::int32_t at = index[i] < 0 ? 0 : index[i];
            floor_out[i + c * n] = static_cast<unsigned char>(p[at] + fractions[2 * i]);
          }
        }
      });
    };
  };
  auto compute_on = [&](unsigned threads) {
    // Arithmetic alone over the same chunks, a few nanoseconds a pixel: how
    // far threads can scale on this machine now (other loads included).
    return [&, threads] {
      kernels::parallel_for(n, threads, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          double x = static_cast<double>(i);
          for (int k = 0; k < 2; ++k) x = std::sqrt(x + 1.0);
          floor_out[i] = static_cast<unsigned char>(x);
        }
      });
    };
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

  std::vector<unsigned char> planned_base(n * 3), fused_base(n * 3);
  std::vector<std::vector<unsigned char>> by_threads(8, std::vector<unsigned char>(n * 3));
  const unsigned counts[] = {2, 4, 8, all};
  enum {
    kMapBase, kMap, kRemap, kPlanBase, kPlan, kFusedBase, kFused, kCvMap, kCvRemap, kCvWhole,
    kFloorAllocation, kFloorCopy, kFloorTaps, kFloorTapsAll, kGather, kGatherAll, kCompute,
    kComputeAll,
    kThreads  // then the plan's remap and the fused view on counts[]
  };
  std::vector<std::function<void()>> variants = {
      on(kernels::Isa::baseline, ours_map), ours_map, ours_remap,
      on(kernels::Isa::baseline, planned_on(1, planned_base)), planned_on(1, planned),
      on(kernels::Isa::baseline, fused_on(1, fused_base)), fused_on(1, fused),
      cv_map, cv_remap, cv_whole, floor_allocation, floor_copy, floor_taps_on(1),
      floor_taps_on(all), gather_on(1), gather_on(all), compute_on(1), compute_on(all)};
  for (int k = 0; k < 4; ++k) {
    variants.push_back(planned_on(counts[k], by_threads[k]));
    variants.push_back(fused_on(counts[k], by_threads[4 + k]));
  }
  std::vector<std::vector<double>> t(variants.size());
  for (int r = 0; r < reps; ++r)
    for (std::size_t v = 0; v < variants.size(); ++v) t[v].push_back(seconds(variants[v]));
  std::vector<double> m(variants.size());
  for (std::size_t v = 0; v < variants.size(); ++v) m[v] = median(t[v]);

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
  bool same = fused == planned && planned_base == planned && fused_base == planned;
  for (const auto& o : by_threads) same = same && o == planned;

  const char* isa_name = widest == kernels::Isa::avx512 ? "AVX-512"
                         : widest == kernels::Isa::avx2 ? "AVX2"
                                                        : "baseline";
  const double per = 1e9 / double(n);
  auto line = [&](const char* name, double seconds) {
    std::printf("  %-50s %7.2f ms  %6.2f ns per output pixel\n", name, 1e3 * seconds, seconds * per);
  };
  auto paths = [&](const char* name, double base, double wide) {
    std::printf("  %-34s %7.2f ms %7.2f ms  %5.2fx  (%.2f ns per output pixel)\n", name,
                1e3 * base, 1e3 * wide, base / wide, wide * per);
  };
  std::printf("%s %d x %d of a %d x %d RGB uint8 image, median of %d, one thread unless said:\n",
              s.name, s.cols, s.rows, s.image_cols, s.image_rows, reps);
  std::printf("  %-34s %10s %10s  %s\n", "camera_kernels", "baseline", isa_name, "gain");
  paths("map", m[kMapBase], m[kMap]);
  paths("remap with a plan", m[kPlanBase], m[kPlan]);
  paths("fused rectification", m[kFusedBase], m[kFused]);
  line("remap with the map (exact rule, double blend)", m[kRemap]);
  line("cv::omnidir::initUndistortRectifyMap", m[kCvMap]);
  line("cv::remap (bilinear, constant border)", m[kCvRemap]);
  line("cv::omnidir::undistortImage", m[kCvWhole]);
  std::printf("  floors of a remap of this output:\n");
  line("  a new output written once", m[kFloorAllocation]);
  line("  memcpy of the output", m[kFloorCopy]);
  line("  the plan's taps read, the output written once", m[kFloorTaps]);
  line(("  the same on all threads (" + std::to_string(all) + ")").c_str(), m[kFloorTapsAll]);
  line("  scalar gather: taps read, one pixel a plane", m[kGather]);
  line(("  scalar gather, all threads (" + std::to_string(all) + ")").c_str(), m[kGatherAll]);
  std::printf("  threads:           1");
  for (unsigned c : counts) std::printf(" %7u", c);
  std::printf("   (ms; all against one)\n  remap with a plan %7.2f", 1e3 * m[kPlan]);
  for (int k = 0; k < 4; ++k) std::printf(" %7.2f", 1e3 * m[kThreads + 2 * k]);
  std::printf("   %.1fx (target >= 5)\n  fused             %7.2f", m[kPlan] / m[kThreads + 6],
              1e3 * m[kFused]);
  for (int k = 0; k < 4; ++k) std::printf(" %7.2f", 1e3 * m[kThreads + 2 * k + 1]);
  std::printf("   %.1fx (target >= 8)\n", m[kFused] / m[kThreads + 7]);
  std::printf("  arithmetic alone over the same chunks: %.2f ms on one thread, all threads against "
              "one %.1fx (what this machine gives now)\n", 1e3 * m[kCompute],
              m[kCompute] / m[kComputeAll]);
  std::printf("  remap with a plan / cv::remap: %.2f (target <= 1); fused / undistortImage: %.2f "
              "(target <= 0.5)\n", m[kPlan] / m[kCvRemap], m[kFused] / m[kCvWhole]);
  std::printf("  remap with a plan against its memory floor (taps read, output written): %.2fx, "
              "on all threads %.2fx; the floor on all threads against one: %.1fx\n",
              m[kPlan] / m[kFloorTaps], m[kThreads + 6] / m[kFloorTapsAll],
              m[kFloorTaps] / m[kFloorTapsAll]);
  std::printf("  the plan's uint8 blend differs from the exact rule in %zu of %zu values "
              "(%.3f%%), by at most %d; every path and thread count the same bytes: %s\n",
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
