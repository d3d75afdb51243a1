// Poses as the fits hold them, an angle-axis rotation and a translation
// (X -> R·X + t), and their algebra.
#ifndef CAMERA_CALIBRATION_POSES_H
#define CAMERA_CALIBRATION_POSES_H

#include <array>
#include <vector>

#include "calibration.h"

namespace calibration {

using Pose = std::array<double, 6>;  // angle-axis (3), translation (3)
using Rotation = std::array<double, 9>;  // column-major

Rotation rotation_of(const Pose& p);
Pose pose_of(const Rotation& R, const Point3& t);
Pose compose(const Pose& a, const Pose& b);  // a after b: X -> a(b(X))
Pose inverse(const Pose& a);

// The board moved to its centroid (returned), so that the poses'
// translations stay of the board's size.
Point3 centre_board(std::vector<Point3>& board);

// The rotations and translations of poses fitted to the board moved by
// -centre, for the board as given: R·(X − c) + t = R·X + (t − R·c).
void board_poses(const std::vector<Pose>& poses, const Point3& centre,
                 std::vector<Rotation>& rotations, std::vector<Point3>& translations);

}  // namespace calibration

#endif
