#include "opencv_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "atomic_file.h"
#include "isolated_call.h"

namespace camera_files {
namespace {

// A camera file reads in milliseconds: a reader still busy after this long
// never returns.
constexpr int kReadSeconds = 5;

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void fail(const std::string& node, const std::string& what) const {
    throw FileError("the OpenCV file " + quoted(path_) + ": node " + quoted(node) + " " + what);
  }

  cv::FileNode node(const cv::FileStorage& fs, const std::string& name) const {
    const cv::FileNode n = fs[name];
    if (n.empty() || n.isNone()) fail(name, "is missing");
    return n;
  }

  // A matrix node (rows, cols, dt, data) of `count` finite numbers in the
  // allowed shapes, as doubles row by row.
  std::vector<double> matrix(const cv::FileStorage& fs, const std::string& name, int rows,
                             int cols, bool either_way) const {
    const cv::FileNode n = node(fs, name);
    const std::string shape = std::to_string(rows) + " x " + std::to_string(cols);
    if (!n.isMap()) fail(name, "is not a matrix (expecting " + shape + ")");
    // The shape first: a matrix is made at the size the node claims.
    const int claimed_rows = static_cast<int>(n["rows"]), claimed_cols = static_cast<int>(n["cols"]);
    const bool fits = (claimed_rows == rows && claimed_cols == cols) ||
                      (either_way && claimed_rows == cols && claimed_cols == rows);
    if (!fits)
      fail(name, "is " + std::to_string(claimed_rows) + " x " + std::to_string(claimed_cols) +
                     ", expecting " + shape);
    cv::Mat m;
    try {
      n >> m;
    } catch (const cv::Exception& e) {
      fail(name, "is not a matrix: " + e.err);
    }
    if (m.rows != claimed_rows || m.cols != claimed_cols || m.channels() != 1)
      fail(name, "is not a " + shape + " matrix of numbers");
    cv::Mat values;
    m.convertTo(values, CV_64F);
    std::vector<double> out(values.begin<double>(), values.end<double>());
    if (!std::all_of(out.begin(), out.end(), [](double x) { return std::isfinite(x); }))
      fail(name, "holds a value that is not finite");
    return out;
  }

  // A finite number, or a 1 x 1 matrix of one.
  double scalar(const cv::FileStorage& fs, const std::string& name) const {
    const cv::FileNode n = node(fs, name);
    if (n.isMap()) return matrix(fs, name, 1, 1, false)[0];
    if (!(n.isReal() || n.isInt())) fail(name, "is not a number");
    const double x = n.real();
    if (!std::isfinite(x)) fail(name, "is not finite");
    return x;
  }

  double image_side(const cv::FileStorage& fs, const std::string& name) const {
    const double x = scalar(fs, name);
    if (!(x >= 1 && x <= 1e9 && std::floor(x) == x)) fail(name, "is not a positive whole number");
    return x;
  }

 private:
  std::string path_;
};

// The FileStorage format of a file name's extension.
int format_of(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                        ? ""
                        : path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "yml" || ext == "yaml") return cv::FileStorage::FORMAT_YAML;
  if (ext == "xml") return cv::FileStorage::FORMAT_XML;
  if (ext == "json") return cv::FileStorage::FORMAT_JSON;
  throw FileError("cannot write the OpenCV file " + quoted(path) +
                  ": the name must end in .yml, .yaml, .xml or .json");
}

// The nodes of the camera, each checked.
CameraNumbers read_camera(const cv::FileStorage& fs, const Reader& read) {
  CameraNumbers camera;
  const std::vector<double> K = read.matrix(fs, "camera_matrix", 3, 3, false);
  std::copy(K.begin(), K.end(), camera.K.begin());
  const std::vector<double> D = read.matrix(fs, "distortion_coefficients", 1, 4, true);
  std::copy(D.begin(), D.end(), camera.D.begin());
  camera.xi = read.scalar(fs, "xi");
  const bool has_width = !fs["image_width"].empty(), has_height = !fs["image_height"].empty();
  if (has_width || has_height) {
    camera.cols = read.image_side(fs, "image_width");
    camera.rows = read.image_side(fs, "image_height");
  }
  return camera;
}

}  // namespace

CameraNumbers read_opencv(const std::string& path) {
  check_file_name(path);
  // FileStorage takes a text of the file's contents as well as a name: the
  // file is read here, so that a missing file is told from a malformed one.
  const std::string text = file_contents(path);
  const std::string not_opencv = "the file " + quoted(path) + " is not an OpenCV file";
  if (text.empty()) throw FileError(not_opencv);
  // OpenCV 4.6's parsers crash on some malformed XML and never return on
  // some malformed YAML: FileStorage reads in a child process.
  return isolated_call(
      [&] {
        try {
          cv::FileStorage fs;
          if (!fs.open(text, cv::FileStorage::READ | cv::FileStorage::MEMORY))
            throw FileError(not_opencv);
          return read_camera(fs, Reader(path));
        } catch (const cv::Exception& e) {
          throw FileError(not_opencv + ": " + e.err);
        } catch (const FileError&) {
          throw;
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception& e) {  // the parser's own (a length beyond a string's)
          throw FileError(not_opencv + ": " + e.what());
        }
      },
      not_opencv, kReadSeconds);
}

void write_opencv(const std::string& path, const CameraNumbers& camera) {
  check_file_name(path);
  const int format = format_of(path);
  std::string text;
  try {
    cv::FileStorage fs("", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | format);
    if (camera.rows > 0 && camera.cols > 0) {
      fs << "image_width" << static_cast<int>(camera.cols);
      fs << "image_height" << static_cast<int>(camera.rows);
    }
    fs << "camera_matrix" << cv::Mat(3, 3, CV_64F, const_cast<double*>(camera.K.data()));
    fs << "distortion_coefficients" << cv::Mat(1, 4, CV_64F, const_cast<double*>(camera.D.data()));
    fs << "xi" << camera.xi;
    text = fs.releaseAndGetString();
  } catch (const cv::Exception& e) {
    throw FileError("cannot write the OpenCV file " + quoted(path) + ": " + e.err);
  }
  replace_file(path, text);
}

}  // namespace camera_files
