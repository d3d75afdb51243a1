// Camera parameter sets shared by the model's tests.
#ifndef TESTS_MODEL_CAMERA_CONFIGS_H
#define TESTS_MODEL_CAMERA_CONFIGS_H

#include <array>
#include <memory>
#include <ostream>
#include <string>

namespace model_test {

// xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0.
struct CameraConfig {
  const char* name;
  std::array<double, 9> p;
  bool distorted() const { return !(p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0); }
};

inline std::ostream& operator<<(std::ostream& os, const CameraConfig& c) { return os << c.name; }

// Builds a camera class from a configuration.
template <class Camera>
std::unique_ptr<Camera> make(const CameraConfig& c) {
  const auto& p = c.p;
  return std::make_unique<Camera>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

// The same camera with the four distortion coefficients set to zero.
template <class Camera>
std::unique_ptr<Camera> make_undistorted(const CameraConfig& c) {
  const auto& p = c.p;
  return std::make_unique<Camera>(p[0], 0, 0, 0, 0, p[5], p[6], p[7], p[8]);
}

// Cameras whose undistortion converges over the 640 x 480 image.
inline const CameraConfig kFreeCameras[] = {
    {"pinhole", {0.0, 0, 0, 0, 0, 400, 410, 320, 240}},
    {"xi_0_3", {0.3, 0, 0, 0, 0, 380, 390, 300, 250}},
    {"xi_0_8", {0.8, 0, 0, 0, 0, 400, 410, 320, 240}},
    {"xi_1", {1.0, 0, 0, 0, 0, 300, 300, 320, 240}},
    {"xi_just_below_1", {0.99999999999999989, 0, 0, 0, 0, 300, 300, 320, 240}},
};

inline const CameraConfig kDistortedCameras[] = {
    {"pinhole_distorted", {0.0, -0.2, 0.05, 0.001, -0.002, 500, 510, 320, 240}},
    {"example", {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240}},
    {"xi_1_distorted", {1.0, -0.15, 0.02, 0.003, 0.002, 300, 310, 330, 250}},
    {"xi_1_5_distorted", {1.5, 0.1, -0.01, -0.002, 0.004, 600, 590, 310, 230}},
};

}  // namespace model_test

#endif  // TESTS_MODEL_CAMERA_CONFIGS_H
