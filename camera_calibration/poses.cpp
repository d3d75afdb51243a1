/*
 * Converts between poses, an angle-axis rotation followed by a translation, and column-major
 * matrices, and chains or inverts poses through the matrix form. centre_board moves the corners to
 * their centroid in place. board_poses needs the centroid it returned to turn poses of the moved
 * corners into poses of the original ones.
 */
#include "poses.h"

#include <ceres/rotation.h>

namespace calibration {

Rotation rotation_of(const Pose& p) {
  Rotation R;
  ceres::AngleAxisToRotationMatrix(p.data(), R.data());  // column-major
  return R;
}

Pose pose_of(const Rotation& R, const Point3& t) {
  Pose p;
  ceres::RotationMatrixToAngleAxis(R.data(), p.data());
  for (int k = 0; k < 3; ++k) p[3 + k] = t[k];
  return p;
}

// Applies b first, then a: the rotation is Ra·Rb and the translation ta + Ra·tb.
Pose compose(const Pose& a, const Pose& b) {
  const auto Ra = rotation_of(a), Rb = rotation_of(b);
  std::array<double, 9> R{};
  Point3 t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) R[c * 3 + r] += Ra[k * 3 + r] * Rb[c * 3 + k];
    t[r] = a[3 + r] + Ra[r] * b[3] + Ra[3 + r] * b[4] + Ra[6 + r] * b[5];
  }
  return pose_of(R, t);
}

Pose inverse(const Pose& a) {
  const auto R = rotation_of(a);
  std::array<double, 9> Rt;
  Point3 t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) Rt[c * 3 + r] = R[r * 3 + c];
    // Solving Y = R·X + t for X leaves −Rᵀ·t as the translation.
    t[r] = -(R[r * 3] * a[3] + R[r * 3 + 1] * a[4] + R[r * 3 + 2] * a[5]);
  }
  return pose_of(Rt, t);
}

Point3 centre_board(std::vector<Point3>& board) {
  Point3 c{0, 0, 0};
  for (const Point3& X : board)
    for (int k = 0; k < 3; ++k) c[k] += X[k] / static_cast<double>(board.size());
  for (Point3& X : board)
    for (int k = 0; k < 3; ++k) X[k] -= c[k];
  return c;
}

void board_poses(const std::vector<Pose>& poses, const Point3& centre,
                 std::vector<Rotation>& rotations, std::vector<Point3>& translations) {
  for (const Pose& p : poses) {
    const Rotation R = rotation_of(p);
    Point3 t = {p[3], p[4], p[5]};
    // R·(X − c) + t is R·X + (t − R·c): with R the identity, t = (0, 0, 5) and c = (1, 2, 0) give
    // (−1, −2, 5).
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) t[row] -= R[col * 3 + row] * centre[col];
    rotations.push_back(R);
    translations.push_back(t);
  }
}

}  // namespace calibration
