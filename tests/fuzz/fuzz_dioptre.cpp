// Fuzz target: the gateway of module dioptre. CataCamera_new only ever sees
// the names of the fixtures made here, in a folder of their own, or leading
// parts of those names: the fuzzer opens no other file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "CataCamera.h"
#include "dioptre_ids.h"
#include "driver.h"
#include "handles.h"

using fuzz::Function;
using fuzz::Kind;
namespace id = dioptre_ids;

namespace {

// Empty until make_fixtures sets it. It is constructed before that function registers
// remove_fixtures with atexit, so the handler runs before this string is destroyed and can still
// read it.
std::string folder;

// Opening with "wb" creates the file even when size is 0, which is how empty.cal comes to exist
// without a byte in it.
void write_file(const std::string& name, const void* data, std::size_t size) {
  std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Fifteen doubles, little-endian on this host, padded or cut to `size` bytes.
void write_calibration(const std::string& name, const double (&v)[15], std::size_t size) {
  // v is a reference to an array, so sizeof v is 120, not the size of a pointer. The 80 bytes
  // after the doubles stay zero, and size may be at most 200: 119 drops the last byte of the
  // fifteenth double, 200 appends all the zeros.
  unsigned char bytes[200] = {};
  std::memcpy(bytes, v, sizeof v);
  write_file(name, bytes, size);
}

// rmdir only removes an empty folder, so the files and the subfolder go first. A fixture added to
// make_fixtures must be listed here too, or the folder outlives the process.
void remove_fixtures() {
  for (const char* name : {"valid.cal", "warnings.cal", "long.cal", "short.cal", "empty.cal", "nan.cal",
                           "free.cal"})
    std::remove((folder + "/" + name).c_str());
  rmdir((folder + "/folder").c_str());
  rmdir(folder.c_str());
}

std::vector<std::string> make_fixtures() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dioptre-fuzz-XXXXXX";
  // mkdtemp overwrites the six X's in the string itself, so folder can only be taken from pattern
  // afterwards.
  if (!mkdtemp(pattern.data())) std::abort();
  folder = pattern;
  std::atexit(remove_fixtures);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double valid[15] = {0.8, -0.3, 0.12, 0.002, -0.0013, 0, 400, 410, 320, 240, 0, 0, 0, 640, 480};
  const double warnings[15] = {0.8, -0.3, 0.12, 0.002, -0.0013, 0.25, 400, 410, 320, 240, 0.5, 0, 0, 640, 480};
  const double free[15] = {1.0, 0, -0.0, 0, 0, 0, 400, 400, 320, 240, 0, 0, 0, 640, 480};
  const double wild[15] = {nan, inf, -inf, nan, 0, nan, 0, -0.0, inf, nan, inf, nan, -inf, inf, nan};
  write_calibration("valid.cal", valid, 120);
  write_calibration("warnings.cal", warnings, 120);
  write_calibration("long.cal", valid, 200);
  write_calibration("short.cal", valid, 119);
  write_calibration("empty.cal", valid, 0);
  write_calibration("nan.cal", wild, 120);
  write_calibration("free.cal", free, 120);
  mkdir((folder + "/folder").c_str(), 0700);

  std::vector<std::string> names;
  // The last two names are never written, so they name no existing file; one of them also holds a
  // quote and printf conversions, which would garble a message that used the name as a format
  // string.
  for (const char* name : {"valid.cal", "warnings.cal", "long.cal", "short.cal", "empty.cal", "nan.cal",
                           "free.cal", "folder", "missing.cal", "it's %s%n.cal"})
    names.push_back(folder + "/" + name);
  names.push_back("");
  // Names that hold a NUL name no file, even when the part before it does.
  names.push_back(folder + "/valid.cal" + std::string("\0junk", 5));
  // The explicit length keeps the NUL: without it this string would be empty, a second copy of the
  // empty name added above.
  names.push_back(std::string("\0", 1));
  return names;
}

// Not const, because the texts can only be filled once the fixtures exist. The two lambdas ask the
// binding for the live CataCamera objects at each call, one for their count and one about a single
// word.
fuzz::ModuleSpec dioptre = {
    "dioptre",
    "CataCamera",
    249056,
    {481256, 301728},
    {
        {id::CataCamera_delete, "CataCamera_delete",
         {{"THIS", Kind::single_handle}}, 0, Function::destructor},
        {id::CataCamera_distortion, "CataCamera_distortion",
         {{"THIS", Kind::single_handle}, {"mx_u", Kind::scalar}, {"my_u", Kind::scalar},
          {"mx_d", Kind::scalar}, {"my_d", Kind::scalar}},
         0},
        {id::CataCamera_getV, "CataCamera_getV", {{"THIS", Kind::handles}}, 1},
        {id::CataCamera_lift_projective, "CataCamera_lift_projective",
         {{"THIS", Kind::handles}, {"u", Kind::matrix}, {"v", Kind::matrix}}, 3},
        {id::CataCamera_lift_sphere, "CataCamera_lift_sphere",
         {{"THIS", Kind::handles}, {"u", Kind::matrix}, {"v", Kind::matrix}}, 3},
        {id::CataCamera_new, "CataCamera_new",
         {{"fileName", Kind::string}}, 1, Function::file_constructor},
        {id::CataCamera_reprojectionDist, "CataCamera_reprojectionDist",
         {{"THIS", Kind::handles}, {"x1", Kind::matrix}, {"y1", Kind::matrix}, {"z1", Kind::matrix},
          {"x2", Kind::matrix}, {"y2", Kind::matrix}, {"z2", Kind::matrix}},
         1},
        {id::CataCamera_space2plane, "CataCamera_space2plane",
         {{"THIS", Kind::handles}, {"x", Kind::matrix}, {"y", Kind::matrix}, {"z", Kind::matrix}}, 8},
        {id::CataCamera_undist2plane, "CataCamera_undist2plane",
         {{"THIS", Kind::handles}, {"mx_u", Kind::matrix}, {"my_u", Kind::matrix}}, 2},
    },
    id::CataCamera_delete,
    [] { return binding::live_objects<CataCamera>().size(); },
    [](std::uint64_t word) { return binding::is_live<CataCamera>(word); },
    {},
    false,
};

}  // namespace

// libFuzzer calls this once before the first input, so each input finds the fixture names in
// place.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialise(dioptre);
  dioptre.texts = make_fixtures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_input(dioptre, data, size);
  return 0;
}
