// libFuzzer target of the camera files: the input's first byte picks the
// reader ('k': Kalibr's camchain, camera cam0; any other: OpenCV's
// FileStorage), the rest is the file. No input may crash; a file that reads must write
// and read back to the same numbers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <unistd.h>

#include "atomic_file.h"
#include "camera_numbers.h"
#include "kalibr_file.h"
#include "opencv_file.h"

namespace {

using camera_files::CameraNumbers;

bool same(const CameraNumbers& a, const CameraNumbers& b) {
  return a.K == b.K && a.D == b.D && a.xi == b.xi && a.rows == b.rows && a.cols == b.cols;
}

const std::string& scratch() {
  static const std::string name = "/tmp/fuzz_camera_files." + std::to_string(::getpid());
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool kalibr = data[0] == 'k';
  const std::string in = scratch() + ".in", out = scratch() + (kalibr ? ".yaml" : ".json");
  {
    FILE* f = std::fopen(in.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    const CameraNumbers read = kalibr ? camera_files::read_kalibr(in, "cam0")
                                      : camera_files::read_opencv(in);
    CameraNumbers back;
    if (kalibr) {
      camera_files::write_kalibr(out, "cam0", read);
      back = camera_files::read_kalibr(out, "cam0");
    } else {
      camera_files::write_opencv(out, read);
      back = camera_files::read_opencv(out);
    }
    if (!same(read, back)) std::abort();  // a round trip that changed a number
  } catch (const camera_files::FileError&) {
    // refused with a message: what a bad file must give
  } catch (const std::bad_alloc&) {
    // more memory than the target may have: the module's "Out of memory"
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  return 0;
}
