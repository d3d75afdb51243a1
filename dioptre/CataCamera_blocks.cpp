// CataCamera's block operations.
#include "CataCamera.h"
#include "camera/block_operations.h"

namespace us = unified_sphere;
namespace compiled = unified_sphere::compiled;

// Names the direct orientation, as the per-point lift_sphere does. The two have to agree, because
// the header promises the same bits from either form.
void CataCamera::lift_sphere_block(std::size_t n, const double* u, const double* v, double* X,
                                   double* Y, double* Z) const {
  compiled::lift_sphere(us::kDirect, *this, n, u, v, X, Y, Z);
}

// Takes no orientation, since the projective ray is the same for the direct and the mirrored
// sphere.
void CataCamera::lift_projective_block(std::size_t n, const double* u, const double* v,
                                       double* X, double* Y, double* Z) const {
  compiled::lift_projective(*this, n, u, v, X, Y, Z);
}

// Matches the longer space2plane overload: every call fills the pixel and all six Jacobian
// entries, so each of the eight output arrays needs room for n values.
void CataCamera::space2plane_block(std::size_t n, const double* x, const double* y,
                                   const double* z, double* u, double* v, double* dudx,
                                   double* dvdx, double* dudy, double* dvdy, double* dudz,
                                   double* dvdz) const {
  compiled::project_with_jacobian(*this, n, x, y, z, u, v, dudx, dvdx, dudy, dvdy, dudz,
                                  dvdz);
}

// The input already lies on the undistorted plane, past the sphere, so no orientation enters.
void CataCamera::undist2plane_block(std::size_t n, const double* mx_u, const double* my_u,
                                    double* u, double* v) const {
  compiled::undistorted_to_pixel(*this, n, mx_u, my_u, u, v);
}

// Points are paired by index: dist[i] belongs to (x1[i], y1[i], z1[i]) and (x2[i], y2[i], z2[i]).
void CataCamera::reprojectionDist_block(std::size_t n, const double* x1, const double* y1,
                                        const double* z1, const double* x2, const double* y2,
                                        const double* z2, double* dist) const {
  compiled::reprojection_distance(us::kDirect, *this, n, x1, y1, z1, x2, y2, z2, dist);
}
