// What the programs that run the peer's omnidirectional calibrations share:
// reading the set files the benches write, timing the peer's call and
// printing a camera as the benches read it back.
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace omnidir_peer {

// The board's n corners, x y z each.
inline std::vector<cv::Vec3d> read_board(std::istream& in, int n) {
  std::vector<cv::Vec3d> board(n);
  for (auto& X : board) in >> X[0] >> X[1] >> X[2];
  return board;
}

// n pixel rows u v of one view; a corner not seen is NaN (read with strtod,
// as streams do not read "NaN").
inline std::vector<cv::Vec2d> read_pixels(std::istream& in, int n) {
  std::vector<cv::Vec2d> x(n);
  for (auto& p : x) {
    std::string su, sv;
    in >> su >> sv;
    p = {std::strtod(su.c_str(), nullptr), std::strtod(sv.c_str(), nullptr)};
  }
  return x;
}

// The best time in seconds (steady clock) of three runs of call(); before
// each, prepare() clears the outputs and readies the inputs, untimed. None,
// after printing "failed" and the peer's message, when the peer throws.
template <class Prepare, class Call>
std::optional<double> best_of_three(Prepare prepare, Call call) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    try {
      call();
    } catch (const cv::Exception& e) {
      std::printf("failed %s\n", e.what());
      return std::nullopt;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, s);
  }
  return best;
}

// " xi fx fy cx cy k1 k2 p1 p2" of the camera K, xi, D.
inline void print_camera(const cv::Mat& K, const cv::Mat& xi, const cv::Mat& D) {
  std::printf(" %.17g %.17g %.17g %.17g %.17g", xi.at<double>(0), K.at<double>(0, 0),
              K.at<double>(1, 1), K.at<double>(0, 2), K.at<double>(1, 2));
  for (int k = 0; k < 4; ++k) std::printf(" %.17g", D.at<double>(k));
}

}  // namespace omnidir_peer
