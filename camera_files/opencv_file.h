// The camera in a file of OpenCV's FileStorage (YAML, XML or JSON), with the
// nodes of OpenCV's omnidirectional calibration: camera_matrix (3 x 3),
// distortion_coefficients (1 x 4: k1 k2 p1 p2), xi, and image_width and
// image_height where the file has them.
#ifndef CAMERA_FILES_OPENCV_FILE_H
#define CAMERA_FILES_OPENCV_FILE_H

#include <string>

#include "camera_numbers.h"

namespace camera_files {

// Throws FileError naming the file, and the node where one is missing or wrong.
CameraNumbers read_opencv(const std::string& path);

// The format follows the extension (.yml, .yaml, .xml or .json, in any case);
// doubles are written with 17 significant digits, so that they read back
// bit for bit. The image size is written when it is given. The file is
// replaced whole or not at all (atomic_file.h).
void write_opencv(const std::string& path, const CameraNumbers& camera);

}  // namespace camera_files

#endif
