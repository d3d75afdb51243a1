// The covariance of the shared unknowns at a least-squares optimum:
// (JᵀJ)⁻¹ over the corners used, scaled by SSE / (n − p), with the poses
// eliminated (the Schur complement of the poses' blocks), so that it is the
// shared unknowns' block of the full inverse. The shared unknowns are a
// camera's nine parameters, or whatever a joint fit shares between its
// views (several cameras, the poses between them); each view has a pose of
// its own.
#ifndef CAMERA_CALIBRATION_COVARIANCE_H
#define CAMERA_CALIBRATION_COVARIANCE_H

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "calibration.h"
#include "reprojection.h"

namespace calibration {

// Refuses (CalibrationFailure, "Degenerate calibration: ...") a problem
// whose normal matrix is singular: a pose or a combination of parameters
// that the corners do not determine, or fewer residuals than unknowns.
std::array<double, kParameters * kParameters> parameter_covariance(
    const Problem& problem, const Vector9& parameters,
    const std::vector<std::array<double, 6>>& poses, const std::vector<bool>& used);

// A symmetric positive semi-definite matrix scaled to unit diagonal, its
// smallest eigenvalue and the eigenvector; the relative conditioning that
// decides whether it can be inverted, whatever the units of its unknowns.
double smallest_scaled_eigenvalue(const Eigen::MatrixXd& A, Eigen::VectorXd& direction);

constexpr double kSingular = 1e-12;

// The normal equations of G shared unknowns and one pose per view, summed
// corner by corner: A the corner's two rows for the shared unknowns, B for
// its view's pose.
template <int G>
struct NormalEquations {
  using RowsShared = Eigen::Matrix<double, 2, G, Eigen::RowMajor>;
  using RowsPose = Eigen::Matrix<double, 2, kPose, Eigen::RowMajor>;
  Eigen::Matrix<double, G, G> U = Eigen::Matrix<double, G, G>::Zero();
  std::vector<Eigen::Matrix<double, G, kPose>> W;
  std::vector<Eigen::Matrix<double, kPose, kPose>> V;
  double sse = 0;
  long residuals = 0;

  explicit NormalEquations(int views)
      : W(views, Eigen::Matrix<double, G, kPose>::Zero()),
        V(views, Eigen::Matrix<double, kPose, kPose>::Zero()) {}

  void add(int view, const RowsShared& A, const RowsPose& B, const double r[2]) {
    U += A.transpose() * A;
    W[view] += A.transpose() * B;
    V[view] += B.transpose() * B;
    sse += r[0] * r[0] + r[1] * r[1];
    residuals += 2;
  }
};

// The covariance of the free shared unknowns (column-major, 0 where fixed),
// every view's pose counted; NAMES name the shared unknowns in the message
// that refuses an undetermined combination.
template <int G>
std::array<double, G * G> shared_covariance(const NormalEquations<G>& n,
                                            const std::array<bool, G>& fixed,
                                            const char* const (&names)[G]) {
  const int views = static_cast<int>(n.V.size());
  std::vector<int> free;
  for (int k = 0; k < G; ++k)
    if (!fixed[k]) free.push_back(k);
  const long unknowns = static_cast<long>(free.size()) + static_cast<long>(kPose) * views;
  if (n.residuals <= unknowns)
    throw CalibrationFailure("Degenerate calibration: " + std::to_string(n.residuals) +
                             " residuals do not determine " + std::to_string(unknowns) +
                             " unknowns");

  Eigen::Matrix<double, G, G> S = n.U;
  for (int v = 0; v < views; ++v) {
    Eigen::VectorXd direction;
    if (smallest_scaled_eigenvalue(n.V[v], direction) < kSingular)
      throw CalibrationFailure("Degenerate calibration: the corners of view " +
                               std::to_string(v + 1) + " do not determine its pose");
    S -= n.W[v] * n.V[v].ldlt().solve(n.W[v].transpose());
  }

  std::array<double, G * G> covariance{};
  const Eigen::Index m = static_cast<Eigen::Index>(free.size());
  if (m == 0) return covariance;
  Eigen::MatrixXd Sf(m, m);
  for (Eigen::Index a = 0; a < m; ++a)
    for (Eigen::Index b = 0; b < m; ++b) Sf(a, b) = S(free[a], free[b]);
  Sf = 0.5 * (Sf + Sf.transpose());
  Eigen::VectorXd direction;
  if (smallest_scaled_eigenvalue(Sf, direction) < kSingular) {
    // The unknowns that take part in the undetermined combination.
    const double largest = direction.cwiseAbs().maxCoeff();
    std::string list;
    for (Eigen::Index a = 0; a < m; ++a)
      if (std::fabs(direction(a)) >= 0.25 * largest)
        list += std::string(list.empty() ? "" : ", ") + names[free[a]];
    throw CalibrationFailure("Degenerate calibration: the views do not determine " + list +
                             " (the covariance is singular)");
  }
  const double variance = n.sse / static_cast<double>(n.residuals - unknowns);
  const Eigen::MatrixXd C = Sf.ldlt().solve(Eigen::MatrixXd::Identity(m, m)) * variance;
  for (Eigen::Index a = 0; a < m; ++a)
    for (Eigen::Index b = 0; b < m; ++b) covariance[free[b] * G + free[a]] = C(a, b);
  return covariance;
}

}  // namespace calibration

#endif
