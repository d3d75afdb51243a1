// Function IDs of module camera_kernels: what a caller passes first to select
// a function. The module's table has row k at ID k (checked when it is built).
#ifndef CAMERA_KERNELS_CAMERA_KERNELS_IDS_H
#define CAMERA_KERNELS_CAMERA_KERNELS_IDS_H

namespace camera_kernels_ids {

enum Id : int {
  map = 0,
  remap = 1,
  refine_lift = 2,
  plan = 3,
  remap_plan = 4,
  rectify = 5,
};
constexpr int count = 6;

}  // namespace camera_kernels_ids

#endif
