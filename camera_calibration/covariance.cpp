/*
 * Evaluates the reprojection of each used corner at the given estimate and sums residuals and
 * Jacobians into normal equations. shared_covariance in the header then eliminates the poses and
 * inverts what is left. Before each solve it calls smallest_scaled_eigenvalue, and a result below
 * kSingular becomes a CalibrationFailure.
 */
#include "covariance.h"

namespace calibration {

namespace {

// Kept in the parameters' index order, since a refusal looks names up by index.
const char* const kNames[kParameters] = {"xi", "k1", "k2", "p1", "p2",
                                         "gamma1", "gamma2", "u0", "v0"};

}  // namespace

double smallest_scaled_eigenvalue(const Eigen::MatrixXd& A, Eigen::VectorXd& direction) {
  const Eigen::VectorXd d = A.diagonal().cwiseMax(0.0).cwiseSqrt();
  // A zero diagonal entry would divide by zero in the scaling, so that unknown alone is returned
  // as the undetermined direction.
  for (Eigen::Index i = 0; i < d.size(); ++i)
    if (!(d(i) > 0)) {
      direction = Eigen::VectorXd::Unit(d.size(), i);
      return 0.0;
    }
  // Diagonal entries 4 and 1e6 with 1000 off the diagonal become 1, 1 and 0.5, so the smallest
  // eigenvalue is 0.5.
  const Eigen::MatrixXd scaled = d.cwiseInverse().asDiagonal() * A * d.cwiseInverse().asDiagonal();
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(scaled);
  if (eig.info() != Eigen::Success) {
    direction = Eigen::VectorXd::Unit(d.size(), 0);
    return 0.0;
  }
  direction = eig.eigenvectors().col(0);
  return eig.eigenvalues()(0);
}

std::array<double, kParameters * kParameters> parameter_covariance(
    const Problem& problem, const Vector9& parameters,
    const std::vector<std::array<double, 6>>& poses, const std::vector<bool>& used) {
  NormalEquations<kParameters> normal(problem.views);
  for (std::size_t i = 0; i < problem.observations.size(); ++i) {
    if (!used[i]) continue;
    const Observation& o = problem.observations[i];
    const Reprojection cost(problem.board[o.corner], o.u, o.v);
    double r[2];
    NormalEquations<kParameters>::RowsShared A;
    NormalEquations<kParameters>::RowsPose B;
    double* jacobians[2] = {A.data(), B.data()};
    const double* blocks[2] = {parameters.data(), poses[o.view].data()};
    if (!cost.Evaluate(blocks, r, jacobians))
      throw CalibrationFailure("Calibration failed: the projection is not finite at the estimate");
    normal.add(o.view, A, B, r);
  }
  return shared_covariance<kParameters>(normal, problem.fixed, kNames);
}

}  // namespace calibration
