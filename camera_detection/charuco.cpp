/*
 * Builds a ChArUco board from a checked layout and finds its corners in a grey image. make_charuco
 * turns a bad layout into std::invalid_argument before OpenCV is asked to create the board.
 * find_charuco takes that board, detects its markers, interpolates the chessboard corners from
 * them, refines these on the grey image and files each under its corner id. The result has one
 * entry per board corner whatever was seen, so callers can index it by id.
 */
#include "charuco.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <opencv2/aruco.hpp>

#include "grey_image.h"
#include "subpixel.h"

namespace detection {
namespace {

namespace ar = cv::aruco;

// Names are matched exactly, upper and lower case included; a dictionary must be listed here to be
// accepted.
const std::pair<const char*, ar::PREDEFINED_DICTIONARY_NAME> dictionaries[] = {
    {"DICT_4X4_50", ar::DICT_4X4_50},       {"DICT_4X4_100", ar::DICT_4X4_100},
    {"DICT_4X4_250", ar::DICT_4X4_250},     {"DICT_4X4_1000", ar::DICT_4X4_1000},
    {"DICT_5X5_50", ar::DICT_5X5_50},       {"DICT_5X5_100", ar::DICT_5X5_100},
    {"DICT_5X5_250", ar::DICT_5X5_250},     {"DICT_5X5_1000", ar::DICT_5X5_1000},
    {"DICT_6X6_50", ar::DICT_6X6_50},       {"DICT_6X6_100", ar::DICT_6X6_100},
    {"DICT_6X6_250", ar::DICT_6X6_250},     {"DICT_6X6_1000", ar::DICT_6X6_1000},
    {"DICT_7X7_50", ar::DICT_7X7_50},       {"DICT_7X7_100", ar::DICT_7X7_100},
    {"DICT_7X7_250", ar::DICT_7X7_250},     {"DICT_7X7_1000", ar::DICT_7X7_1000},
    {"DICT_ARUCO_ORIGINAL", ar::DICT_ARUCO_ORIGINAL},
    {"DICT_APRILTAG_16h5", ar::DICT_APRILTAG_16h5},
    {"DICT_APRILTAG_25h9", ar::DICT_APRILTAG_25h9},
    {"DICT_APRILTAG_36h10", ar::DICT_APRILTAG_36h10},
    {"DICT_APRILTAG_36h11", ar::DICT_APRILTAG_36h11},
};

}  // namespace

cv::Ptr<ar::CharucoBoard> make_charuco(const CharucoLayout& layout) {
  if (layout.squares_x < 2 || layout.squares_y < 2)
    throw std::invalid_argument("a ChArUco board has at least 2 x 2 squares");
  // Put as a negated conjunction so that NaN, which fails every comparison, is refused too; marker
  // needs no finiteness test because it must lie below a finite square.
  if (!(layout.square > 0 && std::isfinite(layout.square) && layout.marker > 0 && layout.marker < layout.square))
    throw std::invalid_argument("square must be positive and finite, marker between 0 and square");
  const auto* entry = std::find_if(std::begin(dictionaries), std::end(dictionaries),
                                   [&](const auto& d) { return layout.dictionary == d.first; });
  if (entry == std::end(dictionaries))
    throw std::invalid_argument("unknown dictionary '" + layout.dictionary +
                                "': expecting one of OpenCV's, e.g. DICT_4X4_50");
  const cv::Ptr<ar::Dictionary> dictionary = ar::getPredefinedDictionary(entry->second);
  // Markers sit on every other square, rounded down: a 5 x 7 board has 35 squares and needs 17
  // markers. The dictionary holds one marker per row of bytesList.
  const int markers = layout.squares_x * layout.squares_y / 2;
  if (markers > dictionary->bytesList.rows)
    throw std::invalid_argument("dictionary " + layout.dictionary + " has " +
                                std::to_string(dictionary->bytesList.rows) + " markers, the board needs " +
                                std::to_string(markers));
  return ar::CharucoBoard::create(layout.squares_x, layout.squares_y, static_cast<float>(layout.square),
                                  static_cast<float>(layout.marker), dictionary);
}

std::vector<cv::Point2d> find_charuco(const cv::Mat& grey, const cv::Ptr<ar::CharucoBoard>& board) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // All corners start as NaN, so those never filled in below read as not seen.
  std::vector<cv::Point2d> out(board->chessboardCorners.size(), cv::Point2d(nan, nan));
  // Marker detection and interpolation work on this byte version, while the final refinement goes
  // back to grey.
  const cv::Mat bytes = bytes_of(grey);
  std::vector<std::vector<cv::Point2f>> marker_corners, rejected;
  std::vector<int> marker_ids;
  const cv::Ptr<ar::DetectorParameters> parameters = ar::DetectorParameters::create();
  ar::detectMarkers(bytes, board->dictionary, marker_corners, marker_ids, parameters, rejected);
  // Without markers there is nothing to interpolate from, and the all-NaN result is returned.
  if (marker_ids.empty()) return out;
  std::vector<cv::Point2f> corners;
  std::vector<int> ids;
  ar::interpolateCornersCharuco(marker_corners, marker_ids, bytes, board, corners, ids);
  // OpenCV 4.6 leaves its corners half a pixel off along u and v (its
  // refinement counts pixels from their corners): moved back, then refined
  // again in windows that stay clear of the markers beside each corner.
  for (cv::Point2f& p : corners) p -= cv::Point2f(0.5f, 0.5f);
  // The gap between a marker's edge and its square's border, as a fraction of the square's side: a
  // marker of 0.03 in a square of 0.04 gives 0.5 * (1 - 0.75) = 0.125. The factor 0.9 below
  // shrinks it to 0.1125.
  const double margin = 0.5 * (1.0 - board->getMarkerLength() / board->getSquareLength());
  refine_points(grey, corners, 0.9 * margin);
  // corners[k] belongs to board corner ids[k], not k, since unseen corners are left out of both
  // lists; ids outside the board are dropped.
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (ids[k] >= 0 && static_cast<std::size_t>(ids[k]) < out.size())
      out[static_cast<std::size_t>(ids[k])] = cv::Point2d(corners[k].x, corners[k].y);
  return out;
}

}  // namespace detection
