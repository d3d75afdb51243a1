// The camera in a Kalibr camchain file (YAML, read and written with
// yaml-cpp): a camera of the chain is a map under its name (cam0, cam1, ...)
// with camera_model omni, intrinsics [xi, fu, fv, pu, pv], distortion_model
// radtan, distortion_coeffs [k1, k2, r1, r2] and resolution [width, height].
// Kalibr's omni model is this toolbox's: fu, fv are gamma1, gamma2, (pu, pv)
// the principal point, r1, r2 the tangential p1, p2.
#ifndef CAMERA_FILES_KALIBR_FILE_H
#define CAMERA_FILES_KALIBR_FILE_H

#include <string>

#include "camera_numbers.h"

namespace camera_files {

// Camera `name` of the chain in the file. Other camera or distortion models
// are refused with their name. Throws FileError naming the file, and the node
// where one is missing or wrong.
CameraNumbers read_kalibr(const std::string& path, const std::string& name);

// A chain of the one camera `name`, doubles with 17 significant digits, so
// that they read back bit for bit; replaced whole or not at all
// (atomic_file.h). The camera matrix must have no skew and the image size
// must be given.
void write_kalibr(const std::string& path, const std::string& name, const CameraNumbers& camera);

}  // namespace camera_files

#endif
