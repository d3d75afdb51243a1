// The peer's calibration of the same camera model, for bench/calibration.m:
//   bench_omnidir SET_FILE
// SET_FILE (text, written by bench/calibration.m): "width height views N",
// the N board corners (x y z), then for each view N pixel rows (u v; NaN for a
// corner not seen). The peer takes only the seen corners of each view. One
// thread; the call is timed with a steady clock, best of three. Prints one
// line: seconds, the RMS it reports, the number of views it kept, xi, fx, fy,
// cx, cy, k1, k2, p1, p2, then per kept view its index (1-based), rvec, tvec.
#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "omnidir_peer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_omnidir SET_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  int width, height, views, n;
  if (!(in >> width >> height >> views >> n)) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::vector<cv::Vec3d> board = omnidir_peer::read_board(in, n);
  std::vector<cv::Mat> object_points, image_points;
  for (int v = 0; v < views; ++v) {
    const std::vector<cv::Vec2d> pixels = omnidir_peer::read_pixels(in, n);
    std::vector<cv::Vec3d> X;
    std::vector<cv::Vec2d> x;
    for (int i = 0; i < n; ++i) {
      if (std::isnan(pixels[i][0]) || std::isnan(pixels[i][1])) continue;
      X.push_back(board[i]);
      x.push_back(pixels[i]);
    }
    object_points.push_back(cv::Mat(X, true).reshape(3, 1));
    image_points.push_back(cv::Mat(x, true).reshape(2, 1));
  }
  cv::setNumThreads(1);

  double rms = 0;
  cv::Mat K, xi, D, idx;
  std::vector<cv::Mat> rvecs, tvecs;
  const auto best = omnidir_peer::best_of_three(
      [&] {
        K = cv::Mat(), xi = cv::Mat(), D = cv::Mat(), idx = cv::Mat();
        rvecs.clear(), tvecs.clear();
      },
      [&] {
        rms = cv::omnidir::calibrate(object_points, image_points, cv::Size(width, height), K, xi, D,
                                     rvecs, tvecs, cv::omnidir::CALIB_FIX_SKEW,
                                     cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS,
                                                      200, 1e-8),
                                     idx);
      });
  if (!best) return 0;
  const int kept = static_cast<int>(idx.total());
  std::printf("%.6f %.6f %d", *best, rms, kept);
  omnidir_peer::print_camera(K, xi, D);
  for (int k = 0; k < kept; ++k) {
    std::printf(" %d", idx.at<int>(k) + 1);
    for (int j = 0; j < 3; ++j) std::printf(" %.17g", rvecs[k].at<double>(j));
    for (int j = 0; j < 3; ++j) std::printf(" %.17g", tvecs[k].at<double>(j));
  }
  std::printf("\n");
  return 0;
}
