/*
 * Answers OmniLines' per-point calls through the shared unified sphere functions, passing the
 * object itself as the set of parameters. Where the sphere matters (space2plane, reprojectionDist,
 * lift_sphere) the call names the mirrored orientation; the other calls name none. The methods are
 * const and keep nothing between calls.
 */
#include "meridian/OmniLines.h"

#include <iostream>

#include "camera/parameter_line.h"
#include "camera/result_pointers.h"
#include "camera/unified_sphere.h"

namespace us = unified_sphere;

OmniLines::OmniLines(double xi, double k1, double k2, double p1, double p2, double gamma1,
                     double gamma2, double u0, double v0)
    : Parameters(xi, k1, k2, p1, p2, gamma1, gamma2, u0, v0) {
  // The base is complete by now, so the line shows the stored parameters.
  us::print_parameters(*this);
}

OmniLines::~OmniLines() { std::cout << "Destroying class OmniLines!" << std::endl; }

void OmniLines::distortion(double mx_u, double my_u, double* mx_d, double* my_d) const {
  us::store(us::displacement(*this, mx_u, my_u), mx_d, my_d);
}

void OmniLines::undist2plane(double mx_u, double my_u, double* u, double* v) const {
  us::store(us::undistorted_to_pixel(*this, mx_u, my_u), u, v);
}

// For P = (0, 3, 4) and xi = 1 the divisor is 4 − 5 = −1 and the undistorted point (0, −3); the
// direct orientation would divide by 9.
void OmniLines::space2plane(double x, double y, double z, double* u, double* v) const {
  us::store(us::project<us::kMirrored>(*this, x, y, z), u, v);
}

void OmniLines::reprojectionDist(double x1, double y1, double z1, double x2, double y2,
                                 double z2, double* dist) const {
  *dist = us::reprojection_distance<us::kMirrored>(*this, x1, y1, z1, x2, y2, z2);
}

// Must use space2plane's orientation, or its points would not project back to their pixels.
void OmniLines::lift_sphere(double u, double v, double* X, double* Y, double* Z) const {
  us::store(us::lift_sphere<us::kMirrored>(*this, u, v), X, Y, Z);
}

void OmniLines::lift_projective(double u, double v, double* X, double* Y, double* Z) const {
  us::store(us::lift_projective(*this, u, v), X, Y, Z);
}

// With gamma1 = 300, gamma2 = 500 and step_pix = 4 the step is |8 / 800| = 0.01; a step of −4
// gives the same.
void OmniLines::stepNormalisedPlane(double step_pix, double* step) const {
  *step = us::step_on_normalised_plane(*this, step_pix);
}
