// Function IDs of module meridian: what a caller passes first to select a
// function. The module's table has row k at ID k (checked when it is built).
#ifndef MERIDIAN_MERIDIAN_IDS_H
#define MERIDIAN_MERIDIAN_IDS_H

namespace meridian_ids {

enum Id : int {
  OmniLines_delete = 0,
  OmniLines_distortion = 1,
  OmniLines_lift_projective = 2,
  OmniLines_lift_sphere = 3,
  OmniLines_new = 4,
  OmniLines_reprojectionDist = 5,
  OmniLines_space2plane = 6,
  OmniLines_stepNormalisedPlane = 7,
  OmniLines_undist2plane = 8,
};
constexpr int count = 9;

}  // namespace meridian_ids

#endif
