// Module camera_files: a camera's numbers in and out of other tools' camera
// files, on the binding skeleton. Function IDs and arguments (after the ID):
//   0  [K, D, xi, image_size] = read_opencv (file)
//   1  write_opencv (file, K, D, xi, image_size)
//   2  [K, D, xi, image_size] = read_kalibr (file, name)
//   3  write_kalibr (file, name, K, D, xi, image_size)
// K is the 3 x 3 camera matrix as the file holds it, D = [k1 k2 p1 p2], xi
// the mirror parameter, image_size [rows cols] ([] when an OpenCV file gives
// none; on writing, [] writes none). The files are OpenCV's FileStorage
// (opencv_file.h) and Kalibr's camchain (kalibr_file.h); a file is replaced
// whole or not at all.
#include <algorithm>
#include <cmath>
#include <string>

#include "array_call.h"
#include "camera_files_ids.h"
#include "camera_numbers.h"
#include "gateway.h"
#include "kalibr_file.h"
#include "opencv_file.h"

namespace camera_files_module {
using namespace binding;
using camera_files::CameraNumbers;
namespace id = camera_files_ids;

void hand_out(const CameraNumbers& c, array_results& out) {
  double* K = out.make<double>({3, 3});
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) K[r + 3 * k] = c.K[3 * r + k];  // column-major
  std::copy(c.D.begin(), c.D.end(), out.make<double>({1, 4}));
  *out.make<double>({1, 1}) = c.xi;
  if (c.rows > 0) {
    double* size = out.make<double>({1, 2});
    size[0] = c.rows;
    size[1] = c.cols;
  } else {
    out.make<double>({0, 0});
  }
}

bool finite(const double* x, std::size_t n) {
  return std::all_of(x, x + n, [](double v) { return std::isfinite(v); });
}

bool image_side(double x) { return x >= 1 && x <= 1e9 && std::floor(x) == x; }

CameraNumbers camera_of(block<double> K, block<double> D, double xi,
                        block<double> image_size) {
  if (!finite(K.data, 9) || !finite(D.data, 4) || !std::isfinite(xi))
    fail("K, D and xi must be finite");
  CameraNumbers c;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) c.K[3 * r + k] = K.data[r + 3 * k];
  std::copy(D.data, D.data + 4, c.D.begin());
  c.xi = xi;
  if (image_size.rows * image_size.cols != 0) {
    const double* s = image_size.data;
    if (!image_side(s[0]) || !image_side(s[1]))
      fail("image_size must be [] or [rows cols], two positive whole numbers");
    c.rows = s[0];
    c.cols = s[1];
  }
  return c;
}

void read_opencv(const std::string& file, array_results& out) {
  hand_out(camera_files::read_opencv(file), out);
}

void write_opencv(const std::string& file, block<double> K, block<double> D, double xi,
                  block<double> image_size, array_results&) {
  camera_files::write_opencv(file, camera_of(K, D, xi, image_size));
}

void read_kalibr(const std::string& file, const std::string& name, array_results& out) {
  hand_out(camera_files::read_kalibr(file, name), out);
}

void write_kalibr(const std::string& file, const std::string& name, block<double> K,
                  block<double> D, double xi, block<double> image_size,
                  array_results&) {
  camera_files::write_kalibr(file, name, camera_of(K, D, xi, image_size));
}

constexpr auto _wrap_read_opencv = on_arrays("read_opencv", args(whole_text("file")), 4, &read_opencv);

constexpr auto _wrap_write_opencv = on_arrays(
    "write_opencv",
    args(whole_text("file"), matrix("K", 3, 3), matrix("D", 1, 4), number("xi"),
         values_or_none("image_size", 2)),
    0, &write_opencv);

constexpr auto _wrap_read_kalibr =
    on_arrays("read_kalibr", args(whole_text("file"), whole_text("name")), 4, &read_kalibr);

constexpr auto _wrap_write_kalibr = on_arrays(
    "write_kalibr",
    args(whole_text("file"), whole_text("name"), matrix("K", 3, 3), matrix("D", 1, 4),
         number("xi"), values_or_none("image_size", 2)),
    0, &write_kalibr);

constexpr Row wrappers[] = {
    {id::read_opencv, entry<_wrap_read_opencv>},
    {id::write_opencv, entry<_wrap_write_opencv>},
    {id::read_kalibr, entry<_wrap_read_kalibr>},
    {id::write_kalibr, entry<_wrap_write_kalibr>},
};
static_assert(rows_at_their_ids(wrappers, id::count), "row k of the table is function ID k");

}  // namespace camera_files_module

void binding::module_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateway<camera_files::FileError>("camera_files", camera_files_module::wrappers, nlhs, plhs, nrhs,
                                   prhs, binding::number_reading::by_value);
}
