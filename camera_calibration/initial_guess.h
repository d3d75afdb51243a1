// Starting values for the solver: the board's geometry, a closed-form focal
// length from the images of the board's lines, and each view's pose from the
// directions of its corners.
#ifndef CAMERA_CALIBRATION_INITIAL_GUESS_H
#define CAMERA_CALIBRATION_INITIAL_GUESS_H

#include <array>
#include <vector>

#include "calibration.h"

namespace calibration {

// The board in a frame of its own: centroid, axes (a rotation, columns
// ordered by spread) and its size.  Planar boards have their corners in the
// plane of the first two axes.
struct BoardGeometry {
  Point3 centre;
  std::array<double, 9> axes;  // column-major rotation
  double extent;               // largest spread, the board's unit of length
  bool planar;
  std::vector<std::array<double, 2>> in_plane;  // first two coordinates in the board's frame
};

// Refuses a board whose corners are all on one line (or one point).
BoardGeometry board_geometry(const std::vector<Point3>& board);

// Groups of at least four corners on one line of a grid board: the rows and
// columns along the direction from the first corner to its nearest neighbour
// and across it.  Empty for boards that are not grids.
std::vector<std::vector<int>> board_lines(const BoardGeometry& geometry);

// The focal length that makes the pixels of one board line the image of a
// line for a camera with xi = 1 centred at (u0, v0), in closed form; NaN
// when the pixels do not determine one.  `scale` is the image's size in
// pixels, for conditioning.
double line_focal_length(const std::vector<std::array<double, 2>>& pixels, double u0, double v0,
                         double scale);

// The pose (angle-axis, translation) that points the board's corners along
// the given unit directions, by a linear fit followed by the nearest
// rotation.  False when fewer corners than the fit needs are given or the
// fit is degenerate.
bool pose_from_directions(const std::vector<Point3>& board, const BoardGeometry& geometry,
                          const std::vector<int>& corners, const std::vector<Point3>& directions,
                          std::array<double, 6>& pose);

}  // namespace calibration

#endif
