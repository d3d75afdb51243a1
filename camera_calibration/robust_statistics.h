// Statistics of pixel residuals that a minority of wrong corners does not
// move: the robust standard deviation, the gate that tells inliers from
// outliers, capped sums of squares and the weights of a Cauchy loss.
#ifndef CAMERA_CALIBRATION_ROBUST_STATISTICS_H
#define CAMERA_CALIBRATION_ROBUST_STATISTICS_H

#include <array>
#include <vector>

namespace calibration {

using Residuals = std::vector<std::array<double, 2>>;  // observed minus projected pixel

constexpr double kOutlierSigmas = 5.0;  // the gate, in robust standard deviations
constexpr double kCauchySigmas = 3.0;   // the Cauchy loss's scale, likewise
constexpr double kLeastSigma = 1e-3;    // pixels: below this, corners are as exact as they come

double distance(const std::array<double, 2>& r);

// The element at index size / 2 in order (the upper of the two middle ones
// for an even count); a must not be empty.
double upper_median(std::vector<double> a);

// 1.4826 times the median absolute residual component over the used
// corners: the standard deviation of Gaussian noise, unmoved by a minority
// of wrong corners (a corner whose projection is not finite counts as one
// of the largest).
double robust_sigma(const Residuals& r, const std::vector<bool>& used);

// The sum of squared distances with each term capped at (5 sigma)², sigma
// the robust standard deviation of these residuals: the plain sum for clean
// data, not decided by wrong corners otherwise.
double capped_score(const Residuals& r);

// The corners within kOutlierSigmas · sigma.
std::vector<bool> inliers_of(const Residuals& r, double sigma);

// The corners within the gate of these residuals' robust standard deviation.
std::vector<bool> within_gate(const Residuals& r);

bool every(const std::vector<bool>& in);

// Weights of the Cauchy loss rho(s) = c²·log(1 + s/c²) for one round of
// iteratively reweighted least squares: rho'(s) = 1 / (1 + s/c²) at each
// corner's squared distance s, c = 3 robust standard deviations of the used
// corners (on residual and Jacobian, hence the square root).  Returns that
// deviation.
double cauchy_weights(const Residuals& r, const std::vector<bool>& used,
                      std::vector<double>& weights);

}  // namespace calibration

#endif
