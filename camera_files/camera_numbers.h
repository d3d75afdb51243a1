// A camera of the unified sphere model as other tools' files hold it: the
// camera matrix, the four distortion coefficients, the mirror parameter and
// the image size. Pixels count from 0 at the first pixel's centre in OpenCV,
// in Kalibr and here, so the numbers pass through unchanged.
#ifndef CAMERA_FILES_CAMERA_NUMBERS_H
#define CAMERA_FILES_CAMERA_NUMBERS_H

#include <array>
#include <stdexcept>
#include <string>

namespace camera_files {

struct CameraNumbers {
  // K = [gamma1 s u0; 0 gamma2 v0; 0 0 1] row by row, as the file gives it
  // (the caller decides about a skew s other than 0).
  std::array<double, 9> K{};
  std::array<double, 4> D{};  // k1 k2 p1 p2
  double xi = 0;
  // The image's rows and columns, whole numbers; 0 and 0 when a file gives
  // no image size.
  double rows = 0, cols = 0;
};

// A file that cannot be read or written as asked. The message names the file
// and, for a node that is missing or wrong, the node.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 'name', quoted as the messages quote files and nodes.
inline std::string quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace camera_files

#endif
