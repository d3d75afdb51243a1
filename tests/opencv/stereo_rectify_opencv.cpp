// OpenCV's omnidir rectification of stereo rigs, for the Octave suite to
// compare CataCamera.stereo_rectify and the rectified views with
// (tests/octave/stereo_opencv.m).
//
//   stereo_rectify_opencv < RIGS
//       Each line of RIGS is one rig, twelve numbers: R row by row, then t,
//       with X2 = R * X1 + t. For each the program prints one line of
//       eighteen numbers, cv::omnidir::stereoRectify's R1 and R2 row by row.
//   stereo_rectify_opencv map ROWS COLS < VIEWS
//       Each line of VIEWS is one view, 28 numbers: the camera's xi k1 k2 p1
//       p2 gamma1 gamma2 u0 v0, the view's R and Knew row by row, and 0 for
//       RECTIFY_PERSPECTIVE or 1 for RECTIFY_LONGLATI. For each the program
//       prints one line: the map of cv::omnidir::initUndistortRectifyMap
//       (ROWS x COLS, CV_32FC1), u then v, each row by row.
// Numbers are printed to 17 digits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>

namespace {

// Reads n numbers; false at the end of the input.
bool read(double* x, int n) {
  for (int i = 0; i < n; ++i)
    if (std::scanf("%lf", &x[i]) != 1) return false;
  return true;
}

void rotations() {
  double r[9], t[3];
  while (read(r, 9) && read(t, 3)) {
    cv::Mat R1, R2;
    cv::omnidir::stereoRectify(cv::Matx33d(r), cv::Vec3d(t), R1, R2);
    for (const cv::Mat* m : {&R1, &R2})
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) std::printf("%.17g ", m->at<double>(i, j));
    std::printf("\n");
  }
}

void maps(int rows, int cols) {
  double p[9], r[9], knew[9], flag;
  while (read(p, 9) && read(r, 9) && read(knew, 9) && read(&flag, 1)) {
    const cv::Matx33d K(p[5], 0, p[7], 0, p[6], p[8], 0, 0, 1);
    const cv::Matx14d D(p[1], p[2], p[3], p[4]);
    const cv::Mat xi(1, 1, CV_64F, cv::Scalar(p[0]));
    const int mode = flag == 0 ? cv::omnidir::RECTIFY_PERSPECTIVE : cv::omnidir::RECTIFY_LONGLATI;
    cv::Mat u, v;
    cv::omnidir::initUndistortRectifyMap(K, D, xi, cv::Matx33d(r), cv::Matx33d(knew),
                                         cv::Size(cols, rows), CV_32FC1, u, v, mode);
    for (const cv::Mat* m : {&u, &v})
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) std::printf("%.17g ", double(m->at<float>(i, j)));
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    rotations();
  } else if (argc == 4 && std::strcmp(argv[1], "map") == 0) {
    maps(std::atoi(argv[2]), std::atoi(argv[3]));
  } else {
    std::fprintf(stderr, "usage: stereo_rectify_opencv [map ROWS COLS]\n");
    return 2;
  }
  return 0;
}
