#include "dioptre/CataCamera.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "camera/command_window.h"
#include "camera/parameter_line.h"
#include "camera/result_pointers.h"
#include "camera/unified_sphere.h"

namespace us = unified_sphere;

// The model's nine values and the three fields the model does not use.
struct CataCamera::Calibration {
  us::Parameters parameters;
  double k5, alpha_c;
  double roi_min[2], roi_max[2];
};

namespace {

constexpr std::size_t kCalibrationBytes = 120;  // fifteen doubles

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "calibration files hold IEEE 754 doubles");

// The double whose little-endian encoding starts at bytes, on a host of
// either byte order.
double little_endian_double(const unsigned char* bytes) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

[[noreturn]] void cannot_open(const char* fileName) {
  std::fprintf(stderr, "Cannot open file '%s'.\n", fileName);
  throw CalibrationError(std::string("Cannot open file '") + fileName + "'.");
}

// The name itself when it holds no NUL; else the file cannot be opened, and
// the message shows every character, a NUL as \0.
const char* openable_name(const std::string& fileName) {
  if (fileName.find('\0') == std::string::npos) return fileName.c_str();
  std::string shown;
  for (char c : fileName) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  cannot_open(shown.c_str());
}

// Only a regular file is a calibration file. The name is opened without
// blocking, so that a FIFO without a writer cannot hold the caller's session,
// and anything else (a folder, a FIFO, a device) counts as a file that cannot
// be opened.
std::FILE* open_calibration(const char* fileName) {
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) cannot_open(fileName);
  struct stat info;
  std::FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    cannot_open(fileName);
  }
  return file;
}

CataCamera::Calibration read_calibration(const char* fileName) {
  std::FILE* file = open_calibration(fileName);
  unsigned char bytes[kCalibrationBytes];
  const std::size_t got = std::fread(bytes, 1, kCalibrationBytes, file);
  std::fclose(file);
  if (got < kCalibrationBytes) {
    throw CalibrationError(std::string("Calibration file '") + fileName +
                           "' is shorter than 120 bytes");
  }
  // xi, k1, k2, p1, p2, k5, gamma1, gamma2, u0, v0, alpha_c, roi_min, roi_max.
  double v[15];
  for (int i = 0; i < 15; ++i) v[i] = little_endian_double(bytes + 8 * i);
  return {us::Parameters(v[0], v[1], v[2], v[3], v[4], v[6], v[7], v[8], v[9]), v[5], v[10],
          {v[11], v[12]}, {v[13], v[14]}};
}

}  // namespace

CataCamera::CataCamera(double xi, double k1, double k2, double p1, double p2, double gamma1,
                       double gamma2, double u0, double v0)
    : Parameters(xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0) {
  us::print_parameters(*this);
}

// The file is read before anything is printed: a file that cannot be read
// throws before the warnings.
CataCamera::CataCamera(const char* fileName) : CataCamera(read_calibration(fileName)) {}

CataCamera::CataCamera(const std::string& fileName)
    : CataCamera(read_calibration(openable_name(fileName))) {}

CataCamera::CataCamera(const Calibration& c)
    : Parameters(c.parameters),
      roi_min{c.roi_min[0], c.roi_min[1]},
      roi_max{c.roi_max[0], c.roi_max[1]} {
  if (c.k5 != 0.0) {
    command_window_print(
        "WARNING : we do not currently take into account the 'k5' parameter in this C++ "
        "class.\n");
    command_window_print("Assuming 'k5=0'.\n");
  }
  if (c.alpha_c != 0.0) {
    command_window_print(
        "WARNING : we do not currently take into account the 'alpha_c' (skew : 's') parameter "
        "in this C++ class.\n");
    command_window_print("Assuming 'alpha_c=0'.\n");
  }

  if (distortion_free) std::cout << "No distortion!!!" << std::endl;

  us::LineBuilder line;
  us::append_parameters(line, *this);
  line << ", roi_min = (" << roi_min[0] << "," << roi_min[1] << ")"
       << ", roi_max = (" << roi_max[0] << "," << roi_max[1] << ")";
  std::cout << line.str() << std::endl;
}

CataCamera::~CataCamera() { std::cout << "Destroying class CataCamera!" << std::endl; }

void CataCamera::getV(double* out) const {
  out[0] = xi;
  out[1] = k1;
  out[2] = k2;
  out[3] = p1;
  out[4] = p2;
  out[5] = 0.0;
  out[6] = 0.0;
  out[7] = gamma1;
  out[8] = gamma2;
  out[9] = u0;
  out[10] = v0;
}

void CataCamera::distortion(double mx_u, double my_u, double* mx_d, double* my_d) const {
  us::store(us::displacement(*this, mx_u, my_u), mx_d, my_d);
}

void CataCamera::distortion(double mx_u, double my_u, double* mx_d, double* my_d,
                            double* dxdmx, double* dydmx, double* dxdmy,
                            double* dydmy) const {
  const us::DistortionJacobian j = us::displacement_jacobian(*this, mx_u, my_u);
  *mx_d = j.dx;
  *my_d = j.dy;
  *dxdmx = j.dxdmx;
  *dydmx = j.dxdmy;
  *dxdmy = j.dxdmy;
  *dydmy = j.dydmy;
}

void CataCamera::space2plane(double x, double y, double z, double* u, double* v) const {
  us::store(us::project<us::kDirect>(*this, x, y, z), u, v);
}

void CataCamera::space2plane(double x, double y, double z, double* u, double* v,
                             double* dudx, double* dvdx, double* dudy, double* dvdy,
                             double* dudz, double* dvdz) const {
  const us::ProjectionJacobian j = us::project_with_jacobian(*this, x, y, z);
  *u = j.u;
  *v = j.v;
  *dudx = j.dudx;
  *dvdx = j.dvdx;
  *dudy = j.dudy;
  *dvdy = j.dvdy;
  *dudz = j.dudz;
  *dvdz = j.dvdz;
}

void CataCamera::undist2plane(double mx_u, double my_u, double* u, double* v) const {
  us::store(us::undistorted_to_pixel(*this, mx_u, my_u), u, v);
}

void CataCamera::reprojectionDist(double x1, double y1, double z1, double x2, double y2,
                                  double z2, double* dist) const {
  *dist = us::reprojection_distance<us::kDirect>(*this, x1, y1, z1, x2, y2, z2);
}

void CataCamera::lift_sphere(double u, double v, double* X, double* Y, double* Z) const {
  us::store(us::lift_sphere<us::kDirect>(*this, u, v), X, Y, Z);
}

void CataCamera::lift_projective(double u, double v, double* X, double* Y, double* Z) const {
  us::store(us::lift_projective(*this, u, v), X, Y, Z);
}
