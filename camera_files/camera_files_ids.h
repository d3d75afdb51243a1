// Function IDs of module camera_files: what a caller passes first to select a
// function. The module's table has row k at ID k (checked when it is built).
#ifndef CAMERA_FILES_CAMERA_FILES_IDS_H
#define CAMERA_FILES_CAMERA_FILES_IDS_H

namespace camera_files_ids {

enum Id : int {
  read_opencv = 0,
  write_opencv = 1,
  read_kalibr = 2,
  write_kalibr = 3,
};
constexpr int count = 4;

}  // namespace camera_files_ids

#endif
