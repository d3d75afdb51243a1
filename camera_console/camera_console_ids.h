// Function IDs of module camera_console: what a caller passes first to select
// a function. The module's table has row k at ID k (checked when it is built).
#ifndef CAMERA_CONSOLE_CAMERA_CONSOLE_IDS_H
#define CAMERA_CONSOLE_CAMERA_CONSOLE_IDS_H

namespace camera_console_ids {

enum Id : int {
  silence = 0,
  restore = 1,
};
constexpr int count = 2;

}  // namespace camera_console_ids

#endif
