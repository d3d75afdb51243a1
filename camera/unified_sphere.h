// The unified sphere camera model, one point at a time.
//
// A 3-D point P is projected onto the unit sphere, from there through a
// centre shifted by the mirror parameter xi onto the normalised image plane
// (mx, my), displaced there by two radial (k1, k2) and two tangential (p1, p2)
// distortion coefficients, and mapped to pixels by u = gamma1·mx + u0,
// v = gamma2·my + v0.  Lifting inverts this with a fixed-count fixed-point
// undistortion and the positive root of the sphere's quadratic.
//
// The model comes in two orientations. kDirect is the camera of dioptre's
// CataCamera.  kMirrored (meridian's OmniLines) reflects the sphere through the
// origin: projection divides by z − xi·|P| instead of z + xi·|P| and
// lift_sphere returns the opposite sphere point.  lift_projective, the
// distortion and the plane-to-pixel map do not depend on the orientation.
//
// Every function here is an inline, branch-light kernel on one point, so that
// a loop over a block of points gives results bit-identical to the per-point
// class operations.  The only per-object branches are `distortion_free` and
// xi == 1.0; each has a branch-free kernel of its own (displacement, which
// undistort_steps repeats for one point and camera/blocks.h's undistort_lanes
// for a block, sphere_point_general / sphere_point_unit_xi, ray_general /
// ray_unit_xi) so that a block loop can test them once per object.
//
// Evaluation order matters: the exact relations between the two orientations
// and between the class operations and a block loop depend on every product
// and sum being rounded as written.  Build with -ffp-contract=off (no fused
// multiply-add) and without -ffast-math; on i386 use SSE2 arithmetic
// (-msse2 -mfpmath=sse) so that no value is kept in x87 extended precision.
//
// `Model` is unified_sphere::Parameters (camera/parameters.h) or a type
// derived from it: CataCamera, OmniLines, and the block forms' view that
// knows distortion_free at compile time (camera/blocks.h).
#ifndef CAMERA_UNIFIED_SPHERE_H
#define CAMERA_UNIFIED_SPHERE_H

#include <cmath>

namespace unified_sphere {

enum Orientation : int { kDirect = +1, kMirrored = -1 };

// Distortion evaluations of the undistortion iteration.  Fixed counts: there
// is no convergence test, no tolerance and no early exit.
constexpr int kSphereSteps = 6;      // lift_sphere
constexpr int kProjectiveSteps = 8;  // lift_projective

struct PlanePoint { double x, y; };
struct Pixel { double u, v; };
struct SpacePoint { double x, y, z; };

// Displacement and the Jacobian of the distorted point (m + displacement)
// with respect to m.  The matrix is symmetric: `dxdmy` is also d(y)/d(mx).
struct DistortionJacobian {
  double dx, dy;
  double dxdmx, dxdmy, dydmy;
};

// Pixel and its 2 x 3 Jacobian with respect to the 3-D point, column by column.
struct ProjectionJacobian {
  double u, v;
  double dudx, dvdx, dudy, dvdy, dudz, dvdz;
};

// v for the direct orientation, −v (an exact IEEE negation) for the mirrored one.
template <Orientation O>
constexpr double oriented(double v) {
  if constexpr (O == kDirect) {
    return v;
  } else {
    return -v;
  }
}

// The distortion test: exact comparisons, so −0.0 counts as zero and NaN not.
inline bool is_distortion_free(double k1, double k2, double p1, double p2) {
  return k1 == 0.0 && k2 == 0.0 && p1 == 0.0 && p2 == 0.0;
}

// Derived members: the entries of the inverse camera matrix that are not 0 or 1.
inline double plane_scale(double gamma) { return 1.0 / gamma; }
inline double plane_offset(double gamma, double c0) { return -c0 / gamma; }

// Displacement (dx, dy) at the undistorted point (mx, my):
//   r² = mx² + my²,  radial = k1·r² + (k2·r²)·r²,
//   dx = mx·radial + 2·p1·mx·my + p2·(r² + 2·mx²),
//   dy = my·radial + 2·p2·mx·my + p1·(r² + 2·my²).
// Does not look at distortion_free: zero coefficients give (0, 0) anyway.
template <class Model>
inline PlanePoint displacement(const Model& m, double mx, double my) {
  const double mx2 = mx * mx;
  const double my2 = my * my;
  const double r2 = mx2 + my2;
  const double radial = m.k1 * r2 + (m.k2 * r2) * r2;
  return {mx * radial + 2.0 * m.p1 * mx * my + m.p2 * (r2 + 2.0 * mx2),
          my * radial + 2.0 * m.p2 * mx * my + m.p1 * (r2 + 2.0 * my2)};
}

// Displacement and Jacobian of the distorted point from one evaluation:
//   dxdmx = 1 + radial + 2·k1·mx² + 4·k2·r²·mx² + 2·p1·my + 6·p2·mx,
//   dxdmy = dydmx = 2·k1·mx·my + 4·k2·r²·mx·my + 2·p1·mx + 2·p2·my,
//   dydmy = 1 + radial + 2·k1·my² + 4·k2·r²·my² + 6·p1·my + 2·p2·mx.
// The off-diagonal entry is computed once.
template <class Model>
inline DistortionJacobian displacement_jacobian(const Model& m, double mx, double my) {
  const double mx2 = mx * mx;
  const double my2 = my * my;
  const double r2 = mx2 + my2;
  const double radial = m.k1 * r2 + (m.k2 * r2) * r2;
  DistortionJacobian j;
  j.dx = mx * radial + 2.0 * m.p1 * mx * my + m.p2 * (r2 + 2.0 * mx2);
  j.dy = my * radial + 2.0 * m.p2 * mx * my + m.p1 * (r2 + 2.0 * my2);
  j.dxdmx = 1.0 + radial + 2.0 * m.k1 * mx2 + 4.0 * m.k2 * r2 * mx2 + 2.0 * m.p1 * my +
            6.0 * m.p2 * mx;
  j.dxdmy = 2.0 * m.k1 * mx * my + 4.0 * m.k2 * r2 * mx * my + 2.0 * m.p1 * mx +
            2.0 * m.p2 * my;
  j.dydmy = 1.0 + radial + 2.0 * m.k1 * my2 + 4.0 * m.k2 * r2 * my2 + 6.0 * m.p1 * my +
            2.0 * m.p2 * mx;
  return j;
}

// Distorted point of an undistorted one; the identity when distortion_free.
template <class Model>
inline PlanePoint distort(const Model& m, double mx, double my) {
  if (m.distortion_free) return {mx, my};
  const PlanePoint d = displacement(m, mx, my);
  return {mx + d.x, my + d.y};
}

// Normalised plane to pixels and back (the latter through the derived members).
template <class Model>
inline Pixel plane_to_pixel(const Model& m, double mx, double my) {
  return {m.gamma1 * mx + m.u0, m.gamma2 * my + m.v0};
}

template <class Model>
inline PlanePoint pixel_to_plane(const Model& m, double u, double v) {
  return {m.plane_scale_u * u + m.plane_offset_u, m.plane_scale_v * v + m.plane_offset_v};
}

// undist2plane: undistorted normalised point to pixel.
template <class Model>
inline Pixel undistorted_to_pixel(const Model& m, double mx, double my) {
  const PlanePoint d = distort(m, mx, my);
  return plane_to_pixel(m, d.x, d.y);
}

// Undistorted point of a distorted point (mx_d, my_d): exactly N steps of
// m_u = m_d − displacement(m_u), starting at m_u = m_d.
template <int N, class Model>
inline PlanePoint undistort_steps(const Model& m, PlanePoint distorted) {
  PlanePoint p = distorted;
  for (int i = 0; i < N; ++i) {
    const PlanePoint d = displacement(m, p.x, p.y);
    p.x = distorted.x - d.x;
    p.y = distorted.y - d.y;
  }
  return p;
}

template <int N, class Model>
inline PlanePoint undistort(const Model& m, PlanePoint distorted) {
  return m.distortion_free ? distorted : undistort_steps<N>(m, distorted);
}

// Sphere point over the undistorted point (mx, my), general xi:
//   λ = (xi + sqrt(1 + (1 − xi²)·ρ²)) / (1 + ρ²),  (X, Y, Z) = (λ·mx, λ·my, λ − xi),
// the positive root of (1 + ρ²)·λ² − 2·xi·λ + xi² − 1 = 0.  Mirrored:
// λ = −(xi + sqrt(…)) / (1 + ρ²) and Z = λ + xi, the exact negation except that
// a zero Z is +0 in both orientations.  A negative radicand (xi > 1 far from
// the centre) gives NaN.
template <Orientation O>
inline SpacePoint sphere_point_general(double xi, double mx, double my) {
  const double rho2 = mx * mx + my * my;
  const double lambda = oriented<O>(xi + std::sqrt(1.0 + (1.0 - xi * xi) * rho2)) / (1.0 + rho2);
  return {lambda * mx, lambda * my, lambda - oriented<O>(xi)};
}

// The same at xi == 1 without the square root: λ = 2 / (ρ² + 1), Z = λ − 1
// (mirrored: λ = −2 / (ρ² + 1), Z = λ + 1).
template <Orientation O>
inline SpacePoint sphere_point_unit_xi(double mx, double my) {
  const double rho2 = mx * mx + my * my;
  const double lambda = oriented<O>(2.0) / (rho2 + 1.0);
  return {lambda * mx, lambda * my, lambda - oriented<O>(1.0)};
}

// The branch on xi is an exact comparison; NaN takes the general formula.
template <Orientation O>
inline SpacePoint sphere_point(double xi, double mx, double my) {
  return xi == 1.0 ? sphere_point_unit_xi<O>(mx, my) : sphere_point_general<O>(xi, mx, my);
}

// Projective ray over the undistorted point: (mx, my, Z), the sphere point
// divided by its λ, with Z = 1 − xi·(ρ² + 1) / (xi + sqrt(1 + (1 − xi²)·ρ²)).
// The mirrored form 1 + xi·(ρ² + 1) / (−xi − sqrt(…)) is the same value to the
// last bit (negating a divisor and the quotient are exact), so both
// orientations share this kernel.
inline SpacePoint ray_general(double xi, double mx, double my) {
  const double rho2 = mx * mx + my * my;
  return {mx, my, 1.0 - xi * (rho2 + 1.0) / (xi + std::sqrt(1.0 + (1.0 - xi * xi) * rho2))};
}

// The same at xi == 1: Z = (1 − mx² − my²)·0.5.
inline SpacePoint ray_unit_xi(double mx, double my) {
  return {mx, my, (1.0 - mx * mx - my * my) * 0.5};
}

inline SpacePoint ray(double xi, double mx, double my) {
  return xi == 1.0 ? ray_unit_xi(mx, my) : ray_general(xi, mx, my);
}

// lift_sphere: pixel to the unit sphere.
template <Orientation O, class Model>
inline SpacePoint lift_sphere(const Model& m, double u, double v) {
  const PlanePoint p = undistort<kSphereSteps>(m, pixel_to_plane(m, u, v));
  return sphere_point<O>(m.xi, p.x, p.y);
}

// lift_projective: pixel to a ray; the same in both orientations.
template <class Model>
inline SpacePoint lift_projective(const Model& m, double u, double v) {
  const PlanePoint p = undistort<kProjectiveSteps>(m, pixel_to_plane(m, u, v));
  return ray(m.xi, p.x, p.y);
}

// Undistorted normalised point of a 3-D point: (x, y) / (z + xi·r), r = |P|
// (mirrored: z − xi·r).  The mirrored projection of P equals the direct one of
// −P except where the divisor is exactly zero: there both divisors are +0, so
// the infinities of the two have opposite signs.
template <Orientation O, class Model>
inline PlanePoint space_to_undistorted(const Model& m, double x, double y, double z) {
  const double r = std::sqrt(x * x + y * y + z * z);
  const double d = z + oriented<O>(m.xi * r);
  return {x / d, y / d};
}

// space2plane, pixel only.
template <Orientation O, class Model>
inline Pixel project(const Model& m, double x, double y, double z) {
  const PlanePoint p = space_to_undistorted<O>(m, x, y, z);
  return undistorted_to_pixel(m, p.x, p.y);
}

// The undistorted point of the direct orientation through the reciprocal, as
// every Jacobian of the projection computes it.
struct ReciprocalPoint {
  double r, s;    // |P| and 1 / (z + xi·r)
  double mx, my;  // the undistorted point
};

template <class Model>
inline ReciprocalPoint undistorted_by_reciprocal(const Model& m, double x, double y, double z) {
  ReciprocalPoint u;
  u.r = std::sqrt(x * x + y * y + z * z);
  u.s = 1.0 / (z + m.xi * u.r);
  u.mx = x * u.s;
  u.my = y * u.s;
  return u;
}

// The pixel of project_with_jacobian without its Jacobian, to the last bit.
template <class Model>
inline Pixel project_by_reciprocal(const Model& m, double x, double y, double z) {
  const ReciprocalPoint p = undistorted_by_reciprocal(m, x, y, z);
  return undistorted_to_pixel(m, p.mx, p.my);
}

// The same point with M, shared by every Jacobian of the projection.
struct UndistortedJacobian : ReciprocalPoint {
  double dmxdx, dmydx, dmydy, dmxdz, dmydz;  // ∂mx/∂y = ∂my/∂x
};

template <class Model>
inline UndistortedJacobian undistorted_with_jacobian(const Model& m, double x, double y,
                                                     double z) {
  UndistortedJacobian u;
  static_cast<ReciprocalPoint&>(u) = undistorted_by_reciprocal(m, x, y, z);
  const double t = u.s * u.s / u.r;
  const double r = u.r;
  u.dmxdx = t * (r * z + m.xi * (y * y + z * z));
  u.dmydx = -t * m.xi * x * y;
  u.dmydy = t * (r * z + m.xi * (x * x + z * z));
  u.dmxdz = -t * x * (r + m.xi * z);
  u.dmydz = -t * y * (r + m.xi * z);
  return u;
}

// The pixel of the distorted point (mxd, myd) with its Jacobian with respect
// to P, J = diag(gamma1, gamma2)·D·M: D = [dxdmx, dxdmy; dxdmy, dydmy] the
// distortion's Jacobian and M that of the undistorted point, from w.
template <class Model>
inline ProjectionJacobian chained_jacobian(const Model& m, const UndistortedJacobian& w, double mxd,
                                           double myd, double dxdmx, double dxdmy, double dydmy) {
  const double dmxdx = w.dmxdx, dmydx = w.dmydx, dmxdy = w.dmydx, dmydy = w.dmydy;
  const double dmxdz = w.dmxdz, dmydz = w.dmydz;
  const double dydmx = dxdmy;
  ProjectionJacobian j;
  j.u = m.gamma1 * mxd + m.u0;
  j.v = m.gamma2 * myd + m.v0;
  j.dudx = m.gamma1 * (dxdmx * dmxdx + dxdmy * dmydx);
  j.dvdx = m.gamma2 * (dydmx * dmxdx + dydmy * dmydx);
  j.dudy = m.gamma1 * (dxdmx * dmxdy + dxdmy * dmydy);
  j.dvdy = m.gamma2 * (dydmx * dmxdy + dydmy * dmydy);
  j.dudz = m.gamma1 * (dxdmx * dmxdz + dxdmy * dmydz);
  j.dvdz = m.gamma2 * (dydmx * dmxdz + dydmy * dmydz);
  return j;
}

// space2plane with the Jacobian, direct orientation: the pixel through the
// reciprocal s = 1 / (z + xi·r), and J = diag(gamma1, gamma2)·D·M with M the
// Jacobian of (mx, my) with respect to P (t = s² / r):
//   ∂mx/∂x = t·(r·z + xi·(y² + z²)),   ∂my/∂x = ∂mx/∂y = −t·xi·x·y,
//   ∂my/∂y = t·(r·z + xi·(x² + z²)),   ∂mx/∂z = −t·x·(r + xi·z),
//   ∂my/∂z = −t·y·(r + xi·z),
// and D the distortion Jacobian (the identity when distortion_free).  The
// distortion is evaluated once.  The origin gives NaN everywhere.
template <class Model>
inline ProjectionJacobian project_with_jacobian(const Model& m, double x, double y, double z) {
  const UndistortedJacobian w = undistorted_with_jacobian(m, x, y, z);
  if (m.distortion_free) return chained_jacobian(m, w, w.mx, w.my, 1.0, 0.0, 1.0);
  const DistortionJacobian d = displacement_jacobian(m, w.mx, w.my);
  return chained_jacobian(m, w, w.mx + d.dx, w.my + d.dy, d.dxdmx, d.dxdmy, d.dydmy);
}

// reprojectionDist: pixel distance between the projections of two points.
template <Orientation O, class Model>
inline double reprojection_distance(const Model& m, double x1, double y1, double z1, double x2,
                                    double y2, double z2) {
  const Pixel a = project<O>(m, x1, y1, z1);
  const Pixel b = project<O>(m, x2, y2, z2);
  const double du = a.u - b.u;
  const double dv = a.v - b.v;
  return std::sqrt(du * du + dv * dv);
}

// stepNormalisedPlane: a length in pixels over the mean focal length, made
// non-negative: |(step + step) / (gamma1 + gamma2)|.
template <class Model>
inline double step_on_normalised_plane(const Model& m, double step_pix) {
  return std::fabs((step_pix + step_pix) / (m.gamma1 + m.gamma2));
}

}  // namespace unified_sphere

#endif  // CAMERA_UNIFIED_SPHERE_H
