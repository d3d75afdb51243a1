// CataCamera: the catadioptric camera of module dioptre, the unified sphere
// model in its direct orientation (camera/unified_sphere.h), built from nine
// parameters or from a calibration file.
#ifndef DIOPTRE_CATACAMERA_H
#define DIOPTRE_CATACAMERA_H

#include <cstddef>
#include <stdexcept>
#include <string>

#include "camera/parameters.h"

// A calibration file that cannot be opened or is too short.  No object is
// built.
class CalibrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The members xi … v0, the plane map and distortion_free are the
// parameters' (camera/parameters.h), set once by the constructors.
class CataCamera : public unified_sphere::Parameters {
 public:
  // The fifteen values of a calibration file (defined where it is read).
  struct Calibration;

  // Prints the parameter line, then "No distortion!!!" when k1, k2, p1 and p2
  // are all zero.  The region of interest is left at (0, 0), (0, 0).
  CataCamera(double xi, double k1, double k2, double p1, double p2, double gamma1,
             double gamma2, double u0, double v0);

  // Reads the first 120 bytes of a calibration file: fifteen little-endian
  // doubles xi, k1, k2, p1, p2, k5, gamma1, gamma2, u0, v0, alpha_c,
  // roi_min (2), roi_max (2).  k5 and alpha_c are ignored, with a warning in
  // the command window when they are not zero.  Then prints
  // "No distortion!!!" when it applies, and the parameter line with the
  // region of interest.
  // Throws CalibrationError when the file cannot be opened or is no regular
  // file (a folder, a FIFO, a device; after writing "Cannot open file
  // 'NAME'." to standard error) or holds fewer than 120 bytes; nothing is
  // printed on standard output or in the command window.
  explicit CataCamera(const char* fileName);
  // The same for a name that may hold NUL characters: no file has such a
  // name, so it cannot be opened ("Cannot open file 'NAME'." with each NUL
  // shown as \0).
  explicit CataCamera(const std::string& fileName);

  // Prints "Destroying class CataCamera!".
  ~CataCamera();

  CataCamera(const CataCamera&) = delete;
  CataCamera& operator=(const CataCamera&) = delete;

  // xi, k1, k2, p1, p2, 0, 0, gamma1, gamma2, u0, v0.
  void getV(double* out) const;

  // Displacement of the undistorted point (mx_u, my_u): the distorted point is
  // (mx_u + *mx_d, my_u + *my_d).  The second overload adds the Jacobian of the
  // distorted point; *dydmx and *dxdmy are the same value.
  void distortion(double mx_u, double my_u, double* mx_d, double* my_d) const;
  void distortion(double mx_u, double my_u, double* mx_d, double* my_d, double* dxdmx,
                  double* dydmx, double* dxdmy, double* dydmy) const;

  // Pixel of the 3-D point (x, y, z); the second overload adds the Jacobian of
  // the pixel with respect to the point, column by column.
  void space2plane(double x, double y, double z, double* u, double* v) const;
  void space2plane(double x, double y, double z, double* u, double* v, double* dudx,
                   double* dvdx, double* dudy, double* dvdy, double* dudz, double* dvdz) const;

  // Pixel of the undistorted normalised point (mx_u, my_u).
  void undist2plane(double mx_u, double my_u, double* u, double* v) const;

  // Pixel distance between the projections of two 3-D points.
  void reprojectionDist(double x1, double y1, double z1, double x2, double y2, double z2,
                        double* dist) const;

  // Pixel to the unit sphere (six undistortion steps) or to a projective ray
  // (eight steps), whose first two components are the undistorted point.
  void lift_sphere(double u, double v, double* X, double* Y, double* Z) const;
  void lift_projective(double u, double v, double* X, double* Y, double* Z) const;

  // Block forms of the operations above: n points from contiguous arrays,
  // bit for bit the results of n per-point calls, several points at a time.
  void lift_sphere_block(std::size_t n, const double* u, const double* v, double* X, double* Y,
                         double* Z) const;
  void lift_projective_block(std::size_t n, const double* u, const double* v, double* X,
                             double* Y, double* Z) const;
  void space2plane_block(std::size_t n, const double* x, const double* y, const double* z,
                         double* u, double* v, double* dudx, double* dvdx, double* dudy,
                         double* dvdy, double* dudz, double* dvdz) const;
  void undist2plane_block(std::size_t n, const double* mx_u, const double* my_u, double* u,
                          double* v) const;
  void reprojectionDist_block(std::size_t n, const double* x1, const double* y1,
                              const double* z1, const double* x2, const double* y2,
                              const double* z2, double* dist) const;

  // The region of interest of the calibration file, stored and printed only.
  const double roi_min[2] = {0.0, 0.0};
  const double roi_max[2] = {0.0, 0.0};

 private:
  explicit CataCamera(const Calibration& calibration);
};

#endif  // DIOPTRE_CATACAMERA_H
