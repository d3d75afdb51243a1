// The projection of the direct orientation with its Jacobian with respect to
// the nine camera parameters as well as the 3-D point: what a calibration
// needs to move the camera and the poses of its views together.
//
// The distortion is evaluated whatever `distortion_free` says: at k1 = k2 =
// p1 = p2 = 0 the displacement is exactly zero and its Jacobian the identity,
// but the derivatives with respect to the coefficients are not zero there, and
// a calibration starts from that point.
#ifndef CAMERA_PARAMETER_JACOBIAN_H
#define CAMERA_PARAMETER_JACOBIAN_H

#include <cmath>

#include "unified_sphere.h"

namespace unified_sphere {

// Positions of the parameters in every list of nine, the calibration file's
// order without its two ignored fields.
enum ParameterIndex : int { kXi, kK1, kK2, kP1, kP2, kGamma1, kGamma2, kU0, kV0, kParameterCount };

struct ParameterJacobian {
  double u, v;
  double du_dparameter[kParameterCount], dv_dparameter[kParameterCount];
  double du_dpoint[3], dv_dpoint[3];  // x, y, z
};

// With r = |P|, s = 1 / (z + xi·r) and m = (x, y)·s the undistorted point,
//   ∂m/∂xi = −m·r·s,
// and with D the distortion Jacobian at m, the pixel's derivatives are
//   ∂u/∂xi = gamma1·(D·∂m/∂xi)_x,      ∂v/∂xi = gamma2·(D·∂m/∂xi)_y,
//   ∂u/∂k1 = gamma1·mx·r²,  ∂u/∂k2 = gamma1·mx·r⁴  (v: my instead of mx),
//   ∂u/∂p1 = gamma1·2·mx·my,  ∂v/∂p1 = gamma2·(r² + 2·my²),
//   ∂u/∂p2 = gamma1·(r² + 2·mx²),  ∂v/∂p2 = gamma2·2·mx·my,
//   ∂u/∂gamma1 = distorted mx,  ∂v/∂gamma2 = distorted my,  ∂u/∂u0 = ∂v/∂v0 = 1,
// where r² = mx² + my² here is the squared radius on the plane.  The pixel
// and the point part are project_with_jacobian's (chained_jacobian).
template <class Model>
inline ParameterJacobian project_with_parameter_jacobian(const Model& m, double x, double y,
                                                         double z) {
  const UndistortedJacobian w = undistorted_with_jacobian(m, x, y, z);
  const double mx = w.mx, my = w.my;
  const double dmxdxi = -mx * w.r * w.s;
  const double dmydxi = -my * w.r * w.s;

  const DistortionJacobian d = displacement_jacobian(m, mx, my);
  const double mxd = mx + d.dx;
  const double myd = my + d.dy;
  const double rho2 = mx * mx + my * my;
  const double cross = 2.0 * mx * my;

  const ProjectionJacobian p = chained_jacobian(m, w, mxd, myd, d.dxdmx, d.dxdmy, d.dydmy);
  ParameterJacobian j;
  j.u = p.u;
  j.v = p.v;

  double* du = j.du_dparameter;
  double* dv = j.dv_dparameter;
  du[kXi] = m.gamma1 * (d.dxdmx * dmxdxi + d.dxdmy * dmydxi);
  dv[kXi] = m.gamma2 * (d.dxdmy * dmxdxi + d.dydmy * dmydxi);
  du[kK1] = m.gamma1 * mx * rho2;
  dv[kK1] = m.gamma2 * my * rho2;
  du[kK2] = m.gamma1 * mx * rho2 * rho2;
  dv[kK2] = m.gamma2 * my * rho2 * rho2;
  du[kP1] = m.gamma1 * cross;
  dv[kP1] = m.gamma2 * (rho2 + 2.0 * my * my);
  du[kP2] = m.gamma1 * (rho2 + 2.0 * mx * mx);
  dv[kP2] = m.gamma2 * cross;
  du[kGamma1] = mxd;
  dv[kGamma1] = 0.0;
  du[kGamma2] = 0.0;
  dv[kGamma2] = myd;
  du[kU0] = 1.0;
  dv[kU0] = 0.0;
  du[kV0] = 0.0;
  dv[kV0] = 1.0;

  j.du_dpoint[0] = p.dudx, j.du_dpoint[1] = p.dudy, j.du_dpoint[2] = p.dudz;
  j.dv_dpoint[0] = p.dvdx, j.dv_dpoint[1] = p.dvdy, j.dv_dpoint[2] = p.dvdz;
  return j;
}

}  // namespace unified_sphere

#endif  // CAMERA_PARAMETER_JACOBIAN_H
