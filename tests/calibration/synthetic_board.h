// The synthetic calibration problems of the solver's tests: a flat board,
// board poses drawn from a seeded generator, and the check of a corner
// residual's Jacobians against central differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "calibration.h"

namespace synthetic {

using Pose = std::array<double, 6>;  // angle-axis, translation: X_camera = R·X_board + t

// 9 x 7 corners 3 cm apart on z = 0, from the origin or centred on it.
inline std::vector<calibration::Point3> grid_board(bool centred) {
  const int x0 = centred ? 4 : 0, y0 = centred ? 3 : 0;
  std::vector<calibration::Point3> board;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) board.push_back({0.03 * (x - x0), 0.03 * (y - y0), 0.0});
  return board;
}

// Where the drawn boards lie: each angle-axis component within ±angle, x and
// y within ±lateral about (x, y), z between near and far (metres).
struct PoseSpread {
  double angle, lateral, near, far, x, y;
};

inline std::vector<Pose> random_poses(int n, unsigned seed, const PoseSpread& s) {
  std::vector<Pose> poses;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> angle(-s.angle, s.angle), lateral(-s.lateral, s.lateral),
      depth(s.near, s.far);
  for (int i = 0; i < n; ++i)
    poses.push_back({angle(rng), angle(rng), angle(rng), lateral(rng) + s.x, lateral(rng) + s.y,
                     depth(rng)});
  return poses;
}

// Each column k of a corner's 2-row Jacobian, jacobian(row, k), against the
// central difference of residual(x) over the unknowns stacked in x; the step
// follows the unknown's size.  corner names the case in a failure.
template <std::size_t N, class Residual, class Jacobian>
void expect_central_differences(const std::array<double, N>& x, Residual residual,
                                Jacobian jacobian, int corner) {
  for (int k = 0; k < static_cast<int>(N); ++k) {
    const double h = std::max(1e-6, 1e-7 * std::fabs(x[k]));
    auto plus = x, minus = x;
    plus[k] += h, minus[k] -= h;
    const std::array<double, 2> rp = residual(plus), rm = residual(minus);
    for (int row = 0; row < 2; ++row) {
      const double fd = (rp[row] - rm[row]) / (plus[k] - minus[k]);
      EXPECT_NEAR(jacobian(row, k), fd, 1e-6 * std::max(1.0, std::fabs(fd)) + 1e-13 * 1000 / h)
          << "row " << row << " column " << k << " corner " << corner;
    }
  }
}

}  // namespace synthetic
