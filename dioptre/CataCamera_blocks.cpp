// CataCamera's block operations, compiled for several vector widths.
#include "CataCamera.h"
#include "camera/blocks.h"

namespace us = unified_sphere;

namespace {

CAMERA_BLOCK_CLONES void lift_sphere_n(const us::Parameters& m, std::size_t n, us::In u, us::In v,
                                       us::Out X, us::Out Y, us::Out Z) {
  us::lift_sphere_block<us::kDirect>(m, n, u, v, X, Y, Z);
}

CAMERA_BLOCK_CLONES void lift_projective_n(const us::Parameters& m, std::size_t n, us::In u,
                                           us::In v, us::Out X, us::Out Y, us::Out Z) {
  us::lift_projective_block(m, n, u, v, X, Y, Z);
}

CAMERA_BLOCK_CLONES void space2plane_n(const us::Parameters& m, std::size_t n, us::In x, us::In y,
                                       us::In z, us::Out u, us::Out v, us::Out dudx, us::Out dvdx,
                                       us::Out dudy, us::Out dvdy, us::Out dudz, us::Out dvdz) {
  us::project_with_jacobian_block(m, n, x, y, z, u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz);
}

CAMERA_BLOCK_CLONES void undist2plane_n(const us::Parameters& m, std::size_t n, us::In mx,
                                        us::In my, us::Out u, us::Out v) {
  us::undistorted_to_pixel_block(m, n, mx, my, u, v);
}

CAMERA_BLOCK_CLONES void reprojection_n(const us::Parameters& m, std::size_t n, us::In x1,
                                        us::In y1, us::In z1, us::In x2, us::In y2, us::In z2,
                                        us::Out dist) {
  us::reprojection_distance_block<us::kDirect>(m, n, x1, y1, z1, x2, y2, z2, dist);
}

}  // namespace

void CataCamera::lift_sphere_block(std::size_t n, const double* u, const double* v, double* X,
                                   double* Y, double* Z) const {
  lift_sphere_n(us::parameters_of(*this), n, u, v, X, Y, Z);
}

void CataCamera::lift_projective_block(std::size_t n, const double* u, const double* v,
                                       double* X, double* Y, double* Z) const {
  lift_projective_n(us::parameters_of(*this), n, u, v, X, Y, Z);
}

void CataCamera::space2plane_block(std::size_t n, const double* x, const double* y,
                                   const double* z, double* u, double* v, double* dudx,
                                   double* dvdx, double* dudy, double* dvdy, double* dudz,
                                   double* dvdz) const {
  space2plane_n(us::parameters_of(*this), n, x, y, z, u, v, dudx, dvdx, dudy, dvdy, dudz, dvdz);
}

void CataCamera::undist2plane_block(std::size_t n, const double* mx_u, const double* my_u,
                                    double* u, double* v) const {
  undist2plane_n(us::parameters_of(*this), n, mx_u, my_u, u, v);
}

void CataCamera::reprojectionDist_block(std::size_t n, const double* x1, const double* y1,
                                        const double* z1, const double* x2, const double* y2,
                                        const double* z2, double* dist) const {
  reprojection_n(us::parameters_of(*this), n, x1, y1, z1, x2, y2, z2, dist);
}
