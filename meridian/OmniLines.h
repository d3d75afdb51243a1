// OmniLines: the camera of module meridian, the unified sphere model with its
// sphere mirrored through the origin (camera/unified_sphere.h).  lift_sphere
// returns the negation of CataCamera's sphere point and space2plane divides by
// z − xi·|P|, so that it takes those points back to their pixels;
// distortion, undist2plane and lift_projective give CataCamera's values.
#ifndef MERIDIAN_OMNILINES_H
#define MERIDIAN_OMNILINES_H

#include <cstddef>

#include "camera/parameters.h"

// The members xi … v0, the plane map and distortion_free are the
// parameters' (camera/parameters.h), set once by the constructor.
class OmniLines : public unified_sphere::Parameters {
 public:
  // Prints the parameter line, then "No distortion!!!" when k1, k2, p1 and p2
  // are all zero.
  OmniLines(double xi, double k1, double k2, double p1, double p2, double gamma1,
            double gamma2, double u0, double v0);

  // Prints "Destroying class OmniLines!".
  ~OmniLines();

  OmniLines(const OmniLines&) = delete;
  OmniLines& operator=(const OmniLines&) = delete;

  // Displacement of the undistorted point: the distorted point is
  // (mx_u + *mx_d, my_u + *my_d).
  void distortion(double mx_u, double my_u, double* mx_d, double* my_d) const;

  // Pixel of the undistorted normalised point (mx_u, my_u).
  void undist2plane(double mx_u, double my_u, double* u, double* v) const;

  // Pixel of the 3-D point, through the mirrored sphere.
  void space2plane(double x, double y, double z, double* u, double* v) const;

  // Pixel distance between the projections of two 3-D points.
  void reprojectionDist(double x1, double y1, double z1, double x2, double y2, double z2,
                        double* dist) const;

  // Pixel to the mirrored unit sphere (six undistortion steps) or to a
  // projective ray (eight steps).
  void lift_sphere(double u, double v, double* X, double* Y, double* Z) const;
  void lift_projective(double u, double v, double* X, double* Y, double* Z) const;

  // A length in pixels as a length on the normalised plane:
  // |2·step_pix / (gamma1 + gamma2)|.
  void stepNormalisedPlane(double step_pix, double* step) const;

  // Block forms of the operations above: n points from contiguous arrays,
  // bit for bit the results of n per-point calls, several points at a time.
  void lift_sphere_block(std::size_t n, const double* u, const double* v, double* X, double* Y,
                         double* Z) const;
  void space2plane_block(std::size_t n, const double* x, const double* y, const double* z,
                         double* u, double* v) const;
  void undist2plane_block(std::size_t n, const double* mx_u, const double* my_u, double* u,
                          double* v) const;
  void reprojectionDist_block(std::size_t n, const double* x1, const double* y1,
                              const double* z1, const double* x2, const double* y2,
                              const double* z2, double* dist) const;
};

#endif  // MERIDIAN_OMNILINES_H
