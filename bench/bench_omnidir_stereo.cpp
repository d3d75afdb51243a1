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

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "omnidir_peer.h"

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
  const std::vector<cv::Vec3d> board = omnidir_peer::read_board(in, n);
  std::vector<cv::Mat> object_points, image_points1, image_points2;
  std::vector<int> given;  // the rig's view of each one given (0-based)
  for (int v = 0; v < views; ++v) {
    const std::vector<cv::Vec2d> x1 = omnidir_peer::read_pixels(in, n);
    const std::vector<cv::Vec2d> x2 = omnidir_peer::read_pixels(in, n);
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

  double rms = 0;
  cv::Mat K1, xi1, D1, K2, xi2, D2, rvec, tvec, idx;
  std::vector<cv::Mat> rvecs, tvecs, X, y1, y2;
  const auto best = omnidir_peer::best_of_three(
      [&] {
        K1 = cv::Mat(), xi1 = cv::Mat(), D1 = cv::Mat(), K2 = cv::Mat(), xi2 = cv::Mat(),
        D2 = cv::Mat(), rvec = cv::Mat(), tvec = cv::Mat(), idx = cv::Mat();
        rvecs.clear(), tvecs.clear();
        // The peer may reorder or trim its inputs: each run gets its own copies.
        X.clear(), y1.clear(), y2.clear();
        for (std::size_t k = 0; k < object_points.size(); ++k)
          X.push_back(object_points[k].clone()), y1.push_back(image_points1[k].clone()),
              y2.push_back(image_points2[k].clone());
      },
      [&] {
        rms = cv::omnidir::stereoCalibrate(
            X, y1, y2, cv::Size(width1, height1), cv::Size(width2, height2), K1, xi1, D1, K2, xi2,
            D2, rvec, tvec, rvecs, tvecs, cv::omnidir::CALIB_FIX_SKEW,
            cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 200, 1e-8), idx);
      });
  if (!best) return 0;
  const int kept = static_cast<int>(idx.total());
  std::printf("%.6f %.6f %d %d", *best, rms, static_cast<int>(given.size()), kept);
  omnidir_peer::print_camera(K1, xi1, D1);
  omnidir_peer::print_camera(K2, xi2, D2);
  for (int k = 0; k < 3; ++k) std::printf(" %.17g", rvec.at<double>(k));
  for (int k = 0; k < 3; ++k) std::printf(" %.17g", tvec.at<double>(k));
  for (int k = 0; k < kept; ++k) std::printf(" %d", given[idx.at<int>(k)] + 1);
  std::printf("\n");
  return 0;
}
