/*
 * Measures the spread of pixel residuals by a median and derives gates, capped sums and
 * reweighting factors from it. The scoring, gating and weighting functions share robust_sigma as
 * their scale, while inliers_of takes the deviation from its caller.
 */
#include "robust_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace calibration {

double distance(const std::array<double, 2>& r) { return std::hypot(r[0], r[1]); }

double upper_median(std::vector<double> a) {
  const auto mid = a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2);
  std::nth_element(a.begin(), mid, a.end());
  return *mid;
}

double robust_sigma(const Residuals& r, const std::vector<bool>& used) {
  std::vector<double> a;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (!used[i]) continue;
    // The two components count separately, and NaN becomes infinity because it would break the
    // ordering nth_element needs. Corners (1, -2) and (3, NaN) give 1, 2, 3, infinity; index 2
    // holds 3, so the deviation is 4.4478.
    for (double x : r[i])
      a.push_back(std::isfinite(x) ? std::fabs(x) : std::numeric_limits<double>::infinity());
  }
  if (a.empty()) return kLeastSigma;
  const double s = 1.4826 * upper_median(std::move(a));
  return std::isfinite(s) ? std::max(s, kLeastSigma) : std::numeric_limits<double>::infinity();
}

double capped_score(const Residuals& r) {
  const double sigma = robust_sigma(r, std::vector<bool>(r.size(), true));
  const double cap = kOutlierSigmas * kOutlierSigmas * sigma * sigma;
  double sum = 0;
  for (const auto& x : r) {
    const double d = x[0] * x[0] + x[1] * x[1];
    sum += std::isfinite(d) ? std::min(d, cap) : cap;
  }
  return sum;
}

std::vector<bool> inliers_of(const Residuals& r, double sigma) {
  std::vector<bool> in(r.size());
  // A NaN distance compares false, so such a corner is left out.
  for (std::size_t i = 0; i < r.size(); ++i) in[i] = distance(r[i]) <= kOutlierSigmas * sigma;
  return in;
}

std::vector<bool> within_gate(const Residuals& r) {
  return inliers_of(r, robust_sigma(r, std::vector<bool>(r.size(), true)));
}

bool every(const std::vector<bool>& in) { return std::find(in.begin(), in.end(), false) == in.end(); }

double cauchy_weights(const Residuals& r, const std::vector<bool>& used,
                      std::vector<double>& weights) {
  const double sigma = robust_sigma(r, used);
  const double c2 = kCauchySigmas * kCauchySigmas * sigma * sigma;
  weights.resize(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double s = r[i][0] * r[i][0] + r[i][1] * r[i][1];
    // At s = c2 the weight is sqrt(1/2), about 0.71. The floor on sigma keeps c2 above zero.
    weights[i] = std::isfinite(s) ? std::sqrt(1.0 / (1.0 + s / c2)) : 0.0;
  }
  return sigma;
}

}  // namespace calibration
