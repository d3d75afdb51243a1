/*
 * Sums the normal equations of the used corners in blocks: U for the camera parameters, one V per
 * view for its pose, and one W per view for the coupling between them. Each pose is then
 * eliminated, the result is cut down to the free parameters, inverted and scaled by the residual
 * variance. `smallest_scaled_eigenvalue` guards both kinds of inversion, so an undetermined pose
 * or parameter ends in a `CalibrationFailure` instead of huge numbers.
 */
#include "covariance.h"

#include <Eigen/Dense>
#include <cmath>
#include <string>

#include "reprojection.h"

namespace calibration {

namespace {

// Indexed by parameter number, so the order must be that of the parameter vector.
const char* const kNames[kParameters] = {"xi", "k1", "k2", "p1", "p2",
                                         "gamma1", "gamma2", "u0", "v0"};

using Matrix9 = Eigen::Matrix<double, kParameters, kParameters>;
using Matrix6 = Eigen::Matrix<double, kPose, kPose>;
using Matrix96 = Eigen::Matrix<double, kParameters, kPose>;

// A symmetric positive semi-definite matrix scaled to unit diagonal, its
// smallest eigenvalue and the eigenvector; the relative conditioning that
// decides whether it can be inverted, whatever the units of its unknowns.
double smallest_scaled_eigenvalue(const Eigen::MatrixXd& A, Eigen::VectorXd& direction) {
  const Eigen::VectorXd d = A.diagonal().cwiseMax(0.0).cwiseSqrt();
  // A zero diagonal means that no residual depends on this unknown. It is returned as the culprit
  // before the scaling would divide by zero.
  for (Eigen::Index i = 0; i < d.size(); ++i)
    if (!(d(i) > 0)) {
      direction = Eigen::VectorXd::Unit(d.size(), i);
      return 0.0;
    }
  // Entry (i, j) is divided by sqrt(A_ii·A_jj). diag(1e6, 1e-6) becomes the identity with smallest
  // eigenvalue 1, although its raw eigenvalues differ by a factor of 1e12.
  const Eigen::MatrixXd scaled = d.cwiseInverse().asDiagonal() * A * d.cwiseInverse().asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(scaled);
  // A failed decomposition counts as singular; the direction is then only a placeholder.
  if (eig.info() != Eigen::Success) {
    direction = Eigen::VectorXd::Unit(d.size(), 0);
    return 0.0;
  }
  // Eigenvalues come in ascending order, so column 0 belongs to the smallest.
  direction = eig.eigenvectors().col(0);
  return eig.eigenvalues()(0);
}

constexpr double kSingular = 1e-12;

}  // namespace

std::array<double, kParameters * kParameters> parameter_covariance(
    const Problem& problem, const Vector9& parameters,
    const std::vector<std::array<double, 6>>& poses, const std::vector<bool>& used) {
  Matrix9 U = Matrix9::Zero();
  std::vector<Matrix96> W(problem.views, Matrix96::Zero());
  std::vector<Matrix6> V(problem.views, Matrix6::Zero());
  double sse = 0;
  long residuals = 0;
  for (std::size_t i = 0; i < problem.observations.size(); ++i) {
    if (!used[i]) continue;
    const Observation& o = problem.observations[i];
    const Reprojection cost(problem.board[o.corner], o.u, o.v);
    double r[2];
    Eigen::Matrix<double, 2, kParameters, Eigen::RowMajor> A;
    Eigen::Matrix<double, 2, kPose, Eigen::RowMajor> B;
    // Both matrices are declared row-major because `Reprojection` writes the u row, then the v
    // row.
    double* jacobians[2] = {A.data(), B.data()};
    const double* blocks[2] = {parameters.data(), poses[o.view].data()};
    if (!cost.Evaluate(blocks, r, jacobians))
      throw CalibrationFailure("Calibration failed: the projection is not finite at the estimate");
    U += A.transpose() * A;
    W[o.view] += A.transpose() * B;
    V[o.view] += B.transpose() * B;
    sse += r[0] * r[0] + r[1] * r[1];
    residuals += 2;
  }

  std::vector<int> free;
  for (int k = 0; k < kParameters; ++k)
    if (!problem.fixed[k]) free.push_back(k);
  // Three views with all nine parameters free make 9 + 18 = 27 unknowns, so at least 14 corners
  // (28 residuals) are needed. Equality is refused because the variance divides by the difference.
  const long unknowns = static_cast<long>(free.size()) + static_cast<long>(kPose) * problem.views;
  if (residuals <= unknowns)
    throw CalibrationFailure("Degenerate calibration: " + std::to_string(residuals) +
                             " residuals do not determine " + std::to_string(unknowns) +
                             " unknowns");

  Matrix9 S = U;
  for (int v = 0; v < problem.views; ++v) {
    Eigen::VectorXd direction;
    if (smallest_scaled_eigenvalue(V[v], direction) < kSingular)
      throw CalibrationFailure("Degenerate calibration: the corners of view " +
                               std::to_string(v + 1) + " do not determine its pose");
    S -= W[v] * V[v].ldlt().solve(W[v].transpose());
  }

  std::array<double, kParameters * kParameters> covariance{};
  const Eigen::Index m = static_cast<Eigen::Index>(free.size());
  // With all parameters fixed the covariance is zero, but the poses have been checked by then.
  if (m == 0) return covariance;
  Eigen::MatrixXd Sf(m, m);
  for (Eigen::Index a = 0; a < m; ++a)
    for (Eigen::Index b = 0; b < m; ++b) Sf(a, b) = S(free[a], free[b]);
  // Rounding in the subtractions can leave S slightly asymmetric, and the eigenvalue solver reads
  // only one triangle.
  Sf = 0.5 * (Sf + Sf.transpose());
  Eigen::VectorXd direction;
  if (smallest_scaled_eigenvalue(Sf, direction) < kSingular) {
    // The parameters that take part in the undetermined combination.
    const double largest = direction.cwiseAbs().maxCoeff();
    // Lists the components of at least a quarter of the largest: of 0.9, 0.4 and 0.1 the first two
    // are named.
    std::string names;
    for (Eigen::Index a = 0; a < m; ++a)
      if (std::fabs(direction(a)) >= 0.25 * largest)
        names += std::string(names.empty() ? "" : ", ") + kNames[free[a]];
    throw CalibrationFailure("Degenerate calibration: the views do not determine " + names +
                             " (the covariance is singular)");
  }
  const double variance = sse / static_cast<double>(residuals - unknowns);
  const Eigen::MatrixXd C = Sf.ldlt().solve(Eigen::MatrixXd::Identity(m, m)) * variance;
  // Spreads the compact result over the 9 x 9 column-major array; rows and columns of fixed
  // parameters stay zero.
  for (Eigen::Index a = 0; a < m; ++a)
    for (Eigen::Index b = 0; b < m; ++b) covariance[free[b] * kParameters + free[a]] = C(a, b);
  return covariance;
}

}  // namespace calibration
