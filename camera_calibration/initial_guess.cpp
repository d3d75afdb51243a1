#include "initial_guess.h"

#include <ceres/rotation.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace calibration {

namespace {

Eigen::Vector3d vec(const Point3& p) { return {p[0], p[1], p[2]}; }

// The rotation nearest to M in the Frobenius norm.
Eigen::Matrix3d nearest_rotation(const Eigen::Matrix3d& M) {
  Eigen::JacobiSVD<Eigen::Matrix3d> svd(M, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::Matrix3d D = Eigen::Matrix3d::Identity();
  D(2, 2) = (svd.matrixU() * svd.matrixV().transpose()).determinant() < 0 ? -1.0 : 1.0;
  return svd.matrixU() * D * svd.matrixV().transpose();
}

// The unit vector minimising |A·h|, and whether it is well separated from
// the next candidate (a null space of one dimension).
template <class Matrix>
bool null_vector(const Matrix& A, Eigen::VectorXd& h) {
  const Eigen::MatrixXd normal = A.transpose() * A;
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(normal);
  if (eig.info() != Eigen::Success) return false;
  const Eigen::VectorXd& values = eig.eigenvalues();
  h = eig.eigenvectors().col(0);
  return values(1) > 1e-12 * values(values.size() - 1) && h.allFinite();
}

bool store_pose(const Eigen::Matrix3d& R, const Eigen::Vector3d& t, std::array<double, 6>& pose) {
  ceres::RotationMatrixToAngleAxis(R.data(), pose.data());
  pose[3] = t(0), pose[4] = t(1), pose[5] = t(2);
  for (double v : pose)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

BoardGeometry board_geometry(const std::vector<Point3>& board) {
  const std::size_t n = board.size();
  Eigen::Vector3d c = Eigen::Vector3d::Zero();
  for (const Point3& p : board) c += vec(p);
  c /= static_cast<double>(n);
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const Point3& p : board) scatter += (vec(p) - c) * (vec(p) - c).transpose();
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(scatter);
  // Eigenvalues ascending: the axes by decreasing spread.
  const Eigen::Vector3d spread = eig.eigenvalues().cwiseMax(0.0).cwiseSqrt();
  // Square roots of eigenvalues: rounding leaves about 1e-8 of the largest.
  if (!(spread(2) > 0) || !(spread(1) > 1e-6 * spread(2)))
    throw CalibrationFailure("Degenerate calibration: the board's corners are collinear");

  Eigen::Matrix3d Q;
  Q.col(0) = eig.eigenvectors().col(2);
  Q.col(1) = eig.eigenvectors().col(1);
  Q.col(2) = Q.col(0).cross(Q.col(1));

  BoardGeometry g;
  g.centre = {c(0), c(1), c(2)};
  std::copy(Q.data(), Q.data() + 9, g.axes.begin());
  g.extent = spread(2) / std::sqrt(static_cast<double>(n));
  g.planar = spread(0) <= 1e-5 * spread(2);
  g.in_plane.reserve(n);
  for (const Point3& p : board) {
    const Eigen::Vector3d q = Q.transpose() * (vec(p) - c);
    g.in_plane.push_back({q(0), q(1)});
  }
  return g;
}

std::vector<std::vector<int>> board_lines(const BoardGeometry& g) {
  std::vector<std::vector<int>> lines;
  const auto& q = g.in_plane;
  const int n = static_cast<int>(q.size());
  if (!g.planar || n < 4) return lines;
  int nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (int i = 1; i < n; ++i) {
    const double d = std::hypot(q[i][0] - q[0][0], q[i][1] - q[0][1]);
    if (d > 0 && d < best) best = d, nearest = i;
  }
  if (nearest < 0) return lines;
  const double dx = (q[nearest][0] - q[0][0]) / best, dy = (q[nearest][1] - q[0][1]) / best;
  const double tolerance = 1e-3 * best;
  // Along the direction (normal across it), then across it.
  for (const auto& normal : {std::array<double, 2>{-dy, dx}, std::array<double, 2>{dx, dy}}) {
    std::vector<std::pair<double, int>> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = {normal[0] * q[i][0] + normal[1] * q[i][1], i};
    std::sort(keys.begin(), keys.end());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= keys.size(); ++i) {
      if (i < keys.size() && keys[i].first - keys[i - 1].first < tolerance) continue;
      if (i - first >= 4) {
        std::vector<int> line;
        for (std::size_t k = first; k < i; ++k) line.push_back(keys[k].second);
        std::sort(line.begin(), line.end());
        lines.push_back(line);
      }
      first = i;
    }
  }
  return lines;
}

// With xi = 1 a pixel at (x, y) from the centre lifts to a ray along
// (x, y, f/2 − (x² + y²)/(2f)); the ray lies on the plane of the line
// through the origin, n·ray = 0, which is linear in (n1, n2, n3·f/2, n3/(2f)):
// the null vector of the rows (x, y, 1, −(x² + y²)) gives f² as the ratio
// of its last two entries.
double line_focal_length(const std::vector<std::array<double, 2>>& pixels, double u0, double v0,
                         double scale) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (pixels.size() < 4) return nan;
  Eigen::MatrixXd A(pixels.size(), 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const double x = (pixels[i][0] - u0) / scale, y = (pixels[i][1] - v0) / scale;
    A.row(static_cast<Eigen::Index>(i)) << x, y, 1.0, -(x * x + y * y);
  }
  Eigen::VectorXd h;
  if (!null_vector(A, h)) return nan;
  const double ratio = h(2) / h(3);
  if (!(ratio > 0) || !std::isfinite(ratio)) return nan;
  return scale * std::sqrt(ratio);
}

// Planar boards: with p = (a/s, b/s, 1) the corner's plane coordinates,
// the direction d satisfies d × (H·p) = 0 for H ∝ (s·r1, s·r2, t); other
// boards: d × (P·(X', 1)) = 0 for P ∝ (R, τ) and X' = (X − c)/s.  Each corner
// gives the three rows of the cross product; the sign is the one that puts
// the corners in front of their directions.
bool pose_from_directions(const std::vector<Point3>& board, const BoardGeometry& g,
                          const std::vector<int>& corners, const std::vector<Point3>& directions,
                          std::array<double, 6>& pose) {
  const std::size_t n = corners.size();
  const double s = g.extent;
  const Eigen::Vector3d c = vec(g.centre);
  const Eigen::Map<const Eigen::Matrix3d> Q(g.axes.data());
  const int unknowns = g.planar ? 9 : 12;
  if (n < (g.planar ? 4u : 6u)) return false;

  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(3 * n, unknowns);
  std::vector<Eigen::VectorXd> coords(n);
  for (std::size_t i = 0; i < n; ++i) {
    Eigen::VectorXd p;
    if (g.planar) {
      const auto& q = g.in_plane[corners[i]];
      p = Eigen::Vector3d(q[0] / s, q[1] / s, 1.0);
    } else {
      p = Eigen::Vector4d::Ones();
      p.head<3>() = (vec(board[corners[i]]) - c) / s;
    }
    coords[i] = p;
    const Eigen::Vector3d d = vec(directions[i]);
    const int w = static_cast<int>(p.size());  // unknowns per row of H or P
    for (int k = 0; k < w; ++k) {
      // (d × w)_x = d_y·w_z − d_z·w_y, and cyclically.
      A(3 * i + 0, 2 * w + k) = d(1) * p(k);
      A(3 * i + 0, 1 * w + k) = -d(2) * p(k);
      A(3 * i + 1, 0 * w + k) = d(2) * p(k);
      A(3 * i + 1, 2 * w + k) = -d(0) * p(k);
      A(3 * i + 2, 1 * w + k) = d(0) * p(k);
      A(3 * i + 2, 0 * w + k) = -d(1) * p(k);
    }
  }
  Eigen::VectorXd h;
  if (!null_vector(A, h)) return false;
  const int w = unknowns / 3;
  Eigen::MatrixXd M(3, w);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < w; ++k) M(r, k) = h(r * w + k);
  double side = 0;
  for (std::size_t i = 0; i < n; ++i) side += vec(directions[i]).dot(M * coords[i]);
  if (side < 0) M = -M;

  Eigen::Matrix3d R;
  Eigen::Vector3d t;
  if (g.planar) {
    const double lambda = 2.0 / (M.col(0).norm() + M.col(1).norm());
    Eigen::Matrix3d Rp;
    Rp.col(0) = lambda * M.col(0);
    Rp.col(1) = lambda * M.col(1);
    Rp.col(2) = Rp.col(0).cross(Rp.col(1));
    Rp = nearest_rotation(Rp);
    const Eigen::Vector3d tp = s * lambda * M.col(2);
    R = Rp * Q.transpose();
    t = tp - R * c;
  } else {
    const Eigen::Matrix3d L = M.leftCols<3>();
    const double det = L.determinant();
    if (!(det > 0)) return false;
    const double mu = std::cbrt(det);
    R = nearest_rotation(L / mu);
    t = s * M.col(3) / mu - R * c;
  }
  return store_pose(R, t, pose);
}

}  // namespace calibration
