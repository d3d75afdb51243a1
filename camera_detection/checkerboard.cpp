#include "checkerboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "grey_image.h"
#include "subpixel.h"

namespace detection {
namespace {

// A relabelling of the grid: board corner (i, j) is grid corner map(i, j).
struct Relabelling {
  bool transpose, flip_i, flip_j;
};

cv::Point2d grid_point(const std::vector<cv::Point2f>& grid, int cols, int rows,
                       const Relabelling& r, int i, int j) {
  if (r.flip_i) i = cols - 1 - i;
  if (r.flip_j) j = rows - 1 - j;
  // Transposed only for square boards, where cols == rows.
  const int gi = r.transpose ? j : i, gj = r.transpose ? i : j;
  const cv::Point2f p = grid[static_cast<std::size_t>(gj * cols + gi)];
  return {p.x, p.y};
}

float sample(const cv::Mat& grey, cv::Point2d p) {
  cv::Mat patch;
  cv::getRectSubPix(grey, cv::Size(1, 1), cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)),
                    patch, CV_32F);
  return patch.at<float>(0, 0);
}

// Mean of the squares that should be light minus the mean of those that
// should be dark, each sampled at its centre.
double contrast(const std::vector<cv::Point2d>& board, const cv::Mat& grey, int cols, int rows) {
  double dark = 0.0, light = 0.0;
  int n_dark = 0, n_light = 0;
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * cols + i);
      const cv::Point2d centre = 0.25 * (board[k] + board[k + 1] + board[k + cols] + board[k + cols + 1]);
      const double value = sample(grey, centre);
      if ((i + j) % 2 == 0) dark += value, ++n_dark;
      else light += value, ++n_light;
    }
  return light / n_light - dark / n_dark;
}

// The turn from the board's first axis to its second, summed over the
// squares: positive when they turn as u to v.
double turn(const std::vector<cv::Point2d>& board, int cols, int rows) {
  double sum = 0.0;
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * cols + i);
      const cv::Point2d a = board[k + 1] - board[k], b = board[k + cols] - board[k];
      sum += a.x * b.y - a.y * b.x;
    }
  return sum;
}

// Every square of the grid turns the same way, and each step along a row or
// column differs from the one before by less than half of it: a grid with a
// row shifted or folded is no view of a board.
bool plausible(const std::vector<cv::Point2d>& board, int cols, int rows) {
  const double sign = turn(board, cols, rows) > 0 ? 1.0 : -1.0;
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i + 1 < cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * cols + i);
      const cv::Point2d a = board[k + 1] - board[k], b = board[k + cols] - board[k];
      if (sign * (a.x * b.y - a.y * b.x) <= 0) return false;
    }
  auto steady = [&](std::size_t k0, std::size_t k1, std::size_t k2) {
    const cv::Point2d s1 = board[k1] - board[k0], s2 = board[k2] - board[k1];
    return cv::norm(s2 - s1) < 0.5 * std::max(cv::norm(s1), cv::norm(s2));
  };
  for (int j = 0; j < rows; ++j)
    for (int i = 1; i + 1 < cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * cols + i);
      if (!steady(k - 1, k, k + 1)) return false;
    }
  for (int j = 1; j + 1 < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * cols + i);
      if (!steady(k - cols, k, k + cols)) return false;
    }
  return true;
}

}  // namespace

std::vector<cv::Point2d> label_grid(const std::vector<cv::Point2f>& grid, const cv::Mat& grey,
                                    int cols, int rows) {
  if (grid.size() != static_cast<std::size_t>(cols * rows)) return {};
  std::vector<cv::Point2d> best;
  double best_key[2] = {0, 0};
  for (int t = 0; t < (cols == rows ? 2 : 1); ++t)
    for (int f = 0; f < 4; ++f) {
      const Relabelling r{t == 1, (f & 1) != 0, (f & 2) != 0};
      std::vector<cv::Point2d> board(grid.size());
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
          board[static_cast<std::size_t>(j * cols + i)] = grid_point(grid, cols, rows, r, i, j);
      if (turn(board, cols, rows) <= 0 || contrast(board, grey, cols, rows) <= 0) continue;
      const double key[2] = {board[0].x + board[0].y, board[0].y};
      if (best.empty() || key[0] < best_key[0] || (key[0] == best_key[0] && key[1] < best_key[1])) {
        best = board;
        best_key[0] = key[0];
        best_key[1] = key[1];
      }
    }
  if (best.empty() || !plausible(best, cols, rows)) return {};
  return best;
}

std::vector<cv::Point2d> find_checkerboard(const cv::Mat& grey, int cols, int rows) {
  const cv::Mat bytes = bytes_of(grey);
  const cv::Size pattern(cols, rows);
  std::vector<cv::Point2f> grid;
  // The sector-based detector first, on the image upsampled for accuracy,
  // then as it is (it finds some strongly bent boards only so), the classic
  // one last (the exhaustive search of the first costs seconds a view and
  // found no more on bent boards). The corners are refined below anyway.
  bool found = cv::findChessboardCornersSB(bytes, pattern, grid, cv::CALIB_CB_ACCURACY);
  if (!found) {
    grid.clear();
    found = cv::findChessboardCornersSB(bytes, pattern, grid, 0);
  }
  if (!found) {
    grid.clear();
    found = cv::findChessboardCorners(bytes, pattern, grid,
                                      cv::CALIB_CB_ADAPTIVE_THRESH | cv::CALIB_CB_NORMALIZE_IMAGE |
                                          cv::CALIB_CB_FAST_CHECK);
  }
  if (!found) return {};
  refine_corners(grey, grid, cols, rows);
  return label_grid(grid, grey, cols, rows);
}

}  // namespace detection
