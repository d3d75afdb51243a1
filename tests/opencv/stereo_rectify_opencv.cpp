// OpenCV's omnidir rectification of stereo rigs, for the Octave suite to
// compare CataCamera.stereo_rectify with (tests/octave/opencv_stereo.m).
//
//   stereo_rectify_opencv < RIGS
//
// Each line of RIGS is one rig, twelve numbers: R row by row, then t, with
// X2 = R * X1 + t. For each the program prints one line of eighteen numbers,
// cv::omnidir::stereoRectify's R1 and R2 row by row, to 17 digits.
#include <cstdio>

#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>

int main() {
  double r[9], t[3];
  for (;;) {
    int read = 0;
    for (double& x : r) read += std::scanf("%lf", &x);
    for (double& x : t) read += std::scanf("%lf", &x);
    if (read != 12) return read <= 0 ? 0 : 1;
    const cv::Matx33d R(r);
    const cv::Vec3d T(t);
    cv::Mat R1, R2;
    cv::omnidir::stereoRectify(R, T, R1, R2);
    for (const cv::Mat* m : {&R1, &R2})
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) std::printf("%.17g ", m->at<double>(i, j));
    std::printf("\n");
  }
}
