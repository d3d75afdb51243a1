// Function IDs of module dioptre: what a caller passes first to select a
// function. The module's table has row k at ID k (checked when it is built).
#ifndef DIOPTRE_DIOPTRE_IDS_H
#define DIOPTRE_DIOPTRE_IDS_H

namespace dioptre_ids {

enum Id : int {
  CataCamera_delete = 0,
  CataCamera_distortion = 1,
  CataCamera_getV = 2,
  CataCamera_lift_projective = 3,
  CataCamera_lift_sphere = 4,
  CataCamera_new = 5,
  CataCamera_reprojectionDist = 6,
  CataCamera_space2plane = 7,
  CataCamera_undist2plane = 8,
};
constexpr int count = 9;

}  // namespace dioptre_ids

#endif
