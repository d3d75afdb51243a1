// The peer's calibration of a rig of two cameras of the same model, for
// bench/stereo_calibration.m:
//   bench_omnidir_stereo SET_FILE
// SET_FILE (text, written by bench/stereo_calibration.m): "width1 height1
// width2 height2 views N", the N board corners (x y z), then for each view
// N pixel rows of camera 1 and N of camera 2 (u v; NaN for a corner not
// seen). The peer needs the same corners in every view of both images (it
// stops at an assertion when their number varies from view to view): it is
// given the views in which both cameras see the whole board.
// One thread; the call is timed with a steady clock, best of three. Prints
// one line: seconds, the RMS it reports, the number of views it was given
// and kept, then xi fx fy cx cy k1 k2 p1 p2 of camera 1 and of camera 2, the
// rig's rvec and tvec (X2 = R·X1 + t), and the kept views' indices (1-based,
// among all views).
#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_omnidir_stereo SET_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  int width1, height1, width2, height2, views, n;
  if (!(in >> width1 >> height1 >> width2 >> height2 >> views >> n)) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  std::vector<cv::Vec3d> board(n);
  for (auto& X : board) in >> X[0] >> X[1] >> X[2];
  auto read_pixels = [&](std::vector<cv::Vec2d>& x) {
    x.resize(n);
    for (auto& p : x) {
      std::string su, sv;
      in >> su >> sv;
      p = {std::strtod(su.c_str(), nullptr), std::strtod(sv.c_str(), nullptr)};
    }
  };
  std::vector<cv::Mat> object_points, image_points1, image_points2;
  std::vector<int> given;  // the rig's view of each one given (0-based)
  for (int v = 0; v < views; ++v) {
    std::vector<cv::Vec2d> x1, x2;
    read_pixels(x1);
    read_pixels(x2);
    std::vector<cv::Vec3d> X;
    std::vector<cv::Vec2d> y1, y2;
    for (int i = 0; i < n; ++i) {
      if (std::isnan(x1[i][0]) || std::isnan(x2[i][0])) continue;
      X.push_back(board[i]);
      y1.push_back(x1[i]);
      y2.push_back(x2[i]);
    }
    if (static_cast<int>(X.size()) < n) continue;
    object_points.push_back(cv::Mat(X, true).reshape(3, 1));
    image_points1.push_back(cv::Mat(y1, true).reshape(2, 1));
    image_points2.push_back(cv::Mat(y2, true).reshape(2, 1));
    given.push_back(v);
  }
  cv::setNumThreads(1);

  double best = 1e300, rms = 0;
  cv::Mat K1, xi1, D1, K2, xi2, D2, rvec, tvec, idx;
  for (int run = 0; run < 3; ++run) {
    K1 = cv::Mat(), xi1 = cv::Mat(), D1 = cv::Mat(), K2 = cv::Mat(), xi2 = cv::Mat(),
    D2 = cv::Mat(), rvec = cv::Mat(), tvec = cv::Mat(), idx = cv::Mat();
    std::vector<cv::Mat> rvecs, tvecs;
    // The peer may reorder or trim its inputs: each run gets its own copies.
    std::vector<cv::Mat> X, y1, y2;
    for (std::size_t k = 0; k < object_points.size(); ++k)
      X.push_back(object_points[k].clone()), y1.push_back(image_points1[k].clone()),
          y2.push_back(image_points2[k].clone());
    const auto start = std::chrono::steady_clock::now();
    try {
      rms = cv::omnidir::stereoCalibrate(
          X, y1, y2, cv::Size(width1, height1), cv::Size(width2, height2), K1, xi1, D1, K2, xi2,
          D2, rvec, tvec, rvecs, tvecs, cv::omnidir::CALIB_FIX_SKEW,
          cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 200, 1e-8), idx);
    } catch (const cv::Exception& e) {
      std::printf("failed %s\n", e.what());
      return 0;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, s);
  }
  const int kept = static_cast<int>(idx.total());
  std::printf("%.6f %.6f %d %d", best, rms, static_cast<int>(given.size()), kept);
  for (const auto* camera : {&K1, &K2}) {
    const cv::Mat& K = *camera;
    const cv::Mat& xi = camera == &K1 ? xi1 : xi2;
    const cv::Mat& D = camera == &K1 ? D1 : D2;
    std::printf(" %.17g %.17g %.17g %.17g %.17g", xi.at<double>(0), K.at<double>(0, 0),
                K.at<double>(1, 1), K.at<double>(0, 2), K.at<double>(1, 2));
    for (int k = 0; k < 4; ++k) std::printf(" %.17g", D.at<double>(k));
  }
  for (int k = 0; k < 3; ++k) std::printf(" %.17g", rvec.at<double>(k));
  for (int k = 0; k < 3; ++k) std::printf(" %.17g", tvec.at<double>(k));
  for (int k = 0; k < kept; ++k) std::printf(" %d", given[idx.at<int>(k)] + 1);
  std::printf("\n");
  return 0;
}
