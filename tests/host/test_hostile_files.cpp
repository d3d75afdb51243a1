// CataCamera_new (dioptre) on hostile calibration files and names:
// every one is answered with a camera or with one of the two calibration
// messages, and never hangs or crashes the session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../../dioptre/dioptre_ids.h"
#include "../fixtures/camera_host.h"
#include "module_host.h"

using namespace host;
using fixtures::calibration_values;
using fixtures::little_endian;
using namespace dioptre_ids;

namespace {

const fixtures::Params kCamera = {0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240};
const char kCameraLine[] =
    "xi = 0.8, k1 = -0.3, k2 = 0.12, p1 = 0.002, p2 = -0.0013, gamma1 = 400, gamma2 = 410, "
    "u0 = 320, v0 = 240, roi_min = (0,0), roi_max = (640,480)\n";
const std::string kCameraFile = little_endian(calibration_values(kCamera));

// A fresh folder, removed with everything in it.
class Folder {
 public:
  Folder() {
    std::string pattern = "/tmp/hostile_files_XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string path(const std::string& name) const { return path_ + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(path(name).c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path(name));
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path(name);
  }

 private:
  std::string path_;
};

// The name as the module receives it: a 1 x n character array of its bytes,
// NULs included.
Result create(const Module& m, const std::string& name) {
  Array id = scalar(CataCamera_new);
  Array text = chars({1, name.size()}, name);
  return m.call(1, {id.get(), text.get()});
}

void expect_cannot_open(const Result& r, const std::string& name) {
  EXPECT_EQ(r.error, "Cannot open file '" + name + "'.");
  EXPECT_EQ(r.err, "Cannot open file '" + name + "'.\n");
  EXPECT_EQ(r.out + r.window, "");
  EXPECT_EQ(r[0], nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

void expect_too_short(const Result& r, const std::string& name) {
  EXPECT_EQ(r.error, "Calibration file '" + name + "' is shorter than 120 bytes");
  EXPECT_EQ(r.out + r.err + r.window, "");
  EXPECT_EQ(r[0], nullptr);
  EXPECT_EQ(r.arrays_left, 0);
}

// ---- files and names -----------------------------------------------------

enum class Outcome { camera, cannot_open, too_short };

struct Hostile {
  const char* label;
  // Makes what the name refers to; returns the name passed to the module.
  std::function<std::string(const Folder&)> make;
  Outcome outcome;
  // The name in the messages, when not the one passed (a name with a NUL).
  std::function<std::string(const Folder&)> reported = nullptr;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.label; }

std::string camera_at(const Folder& f, const std::string& name) { return f.write(name, kCameraFile); }

const Hostile hostile[] = {
    {"empty", [](const Folder& f) { return f.write("empty.dat", ""); }, Outcome::too_short},
    {"one_byte_short",
     [](const Folder& f) { return f.write("short.dat", kCameraFile.substr(0, 119)); },
     Outcome::too_short},
    {"missing", [](const Folder& f) { return f.path("missing.dat"); }, Outcome::cannot_open},
    {"missing_folder", [](const Folder& f) { return f.path("no/such/folder.dat"); },
     Outcome::cannot_open},
    {"through_a_file",  // a regular file used as a folder
     [](const Folder& f) { return camera_at(f, "file.dat") + "/x.dat"; }, Outcome::cannot_open},
    {"empty_name", [](const Folder&) { return std::string(); }, Outcome::cannot_open},
    {"name_too_long", [](const Folder& f) { return f.path(std::string(300, 'n')); },
     Outcome::cannot_open},
    {"spaces", [](const Folder& f) { return camera_at(f, " calib file .dat"); }, Outcome::camera},
    {"quotes", [](const Folder& f) { return camera_at(f, "it's \"the\" `file`.dat"); },
     Outcome::camera},
    {"format_directives", [](const Folder& f) { return camera_at(f, "%s%n%x%%.dat"); },
     Outcome::camera},
    {"format_directives_missing", [](const Folder& f) { return f.path("%s%n%x%%.dat"); },
     Outcome::cannot_open},
    {"utf8", [](const Folder& f) { return camera_at(f, "cam\xC3\xA9ra \xE2\x88\x9A.dat"); },
     Outcome::camera},
    {"latin1_byte", [](const Folder& f) { return camera_at(f, "cam\xE9ra.dat"); }, Outcome::camera},
    {"newline_and_tab", [](const Folder& f) { return camera_at(f, "a\nb\tc.dat"); },
     Outcome::camera},
    {"leading_dash", [](const Folder& f) { return camera_at(f, "-rf.dat"); }, Outcome::camera},
    // No file has a name with a NUL in it, even when the part before the NUL
    // names one; the message shows each NUL as \0.
    {"nul_after_a_good_name",
     [](const Folder& f) { return camera_at(f, "nul.dat") + std::string("\0junk", 5); },
     Outcome::cannot_open, [](const Folder& f) { return f.path("nul.dat") + "\\0junk"; }},
    {"nul_at_the_end", [](const Folder& f) { return camera_at(f, "end.dat") + std::string("\0", 1); },
     Outcome::cannot_open, [](const Folder& f) { return f.path("end.dat") + "\\0"; }},
    {"nul_first", [](const Folder&) { return std::string("\0\0x", 3); }, Outcome::cannot_open,
     [](const Folder&) { return std::string("\\0\\0x"); }},
    {"nul_between_missing_names",
     [](const Folder& f) { return f.path("gone.dat") + std::string("\0", 1) + f.path("x"); },
     Outcome::cannot_open, [](const Folder& f) { return f.path("gone.dat") + "\\0" + f.path("x"); }},
};

class HostileFiles : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileFiles, AnswerWithACameraOrACalibrationMessage) {
  const Hostile& h = GetParam();
  Module m("dioptre");
  Folder folder;
  const std::string name = h.make(folder);
  const std::string reported = h.reported ? h.reported(folder) : name;
  Result r = create(m, name);
  switch (h.outcome) {
    case Outcome::cannot_open:
      expect_cannot_open(r, reported);
      break;
    case Outcome::too_short:
      expect_too_short(r, reported);
      break;
    case Outcome::camera: {
      ASSERT_EQ(r.error, std::nullopt);
      EXPECT_EQ(r.out, kCameraLine);
      EXPECT_EQ(r.err + r.window, "");
      ASSERT_TRUE(r[0] && mxIsComplex(r[0]));
      Array id = scalar(CataCamera_delete);
      Result gone = m.call(0, {id.get(), r[0]});
      EXPECT_EQ(gone.error, std::nullopt);
      EXPECT_EQ(gone.out, "Destroying class CataCamera!\n");
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NamesAndSizes, HostileFiles, ::testing::ValuesIn(hostile),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HostileFile, OneThatCannotBeReadIsRefused) {
  // Permissions do not stop root, who reads every file.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a mode of 000 does not stop reading";
  Module m("dioptre");
  Folder folder;
  const std::string name = camera_at(folder, "locked.dat");
  ASSERT_EQ(chmod(name.c_str(), 0), 0);
  expect_cannot_open(create(m, name), name);
}

// Fifteen values that are none of them finite: taken as they are, printed as
// the stream writes them, and every result of a lifted pixel or a projected
// point is NaN, since each goes through xi.
TEST(HostileFile, NaNAndInfinitiesMakeACameraOfNaNResults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {nan, inf, -inf, nan, -inf, nan, inf, -inf,
                                      nan, inf, inf, nan, -inf, inf, nan};
  Module m("dioptre");
  Folder folder;
  const std::string name = folder.write("wild.dat", little_endian(values));
  Result r = create(m, name);
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.out,
            "xi = nan, k1 = inf, k2 = -inf, p1 = nan, p2 = -inf, gamma1 = inf, gamma2 = -inf, "
            "u0 = nan, v0 = inf, roi_min = (nan,-inf), roi_max = (inf,nan)\n");
  EXPECT_EQ(r.window,  // k5 is NaN and alpha_c infinite: neither compares equal to 0
            "WARNING : we do not currently take into account the 'k5' parameter in this C++ "
            "class.\nAssuming 'k5=0'.\n"
            "WARNING : we do not currently take into account the 'alpha_c' (skew : 's') "
            "parameter in this C++ class.\nAssuming 'alpha_c=0'.\n");
  const mxArray* camera = r[0];

  Array getv = scalar(CataCamera_getV);
  Result v = m.call(1, {getv.get(), camera});
  ASSERT_EQ(v.error, std::nullopt);
  const std::vector<double> expected = {values[0], values[1], values[2], values[3], values[4], 0, 0,
                                        values[6], values[7], values[8], values[9]};
  const std::vector<double> got = reals(v[0]);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(fixtures::same_bits(got[i], expected[i])) << i;

  Array lift = scalar(CataCamera_lift_sphere), project = scalar(CataCamera_space2plane);
  Array pixels = doubles({1, 3}, {0, 320, 1e300});
  Array one = scalar(1);
  Result lifted = m.call(3, {lift.get(), camera, pixels.get(), one.get()});
  Result projected = m.call(8, {project.get(), camera, pixels.get(), one.get(), one.get()});
  for (const Result* res : {&lifted, &projected}) {
    ASSERT_EQ(res->error, std::nullopt);
    for (const Array& out : res->outputs)
      for (double x : reals(out.get())) EXPECT_TRUE(std::isnan(x));
  }

  Array id = scalar(CataCamera_delete);
  EXPECT_EQ(m.call(0, {id.get(), camera}).error, std::nullopt);
}

// ---- what is not a regular file ------------------------------------------
//
// Folders, devices and FIFOs are refused as files that cannot be opened,
// without reading from them: a FIFO with no writer would block the session
// in the open, a terminal in the read, and /dev/zero would give a camera of
// zeros. Each case below is made so that it could not block even if the
// module opened it: the FIFO has a writer (this test) and holds a whole
// calibration.

struct Special {
  const char* label;
  std::function<std::string(const Folder&, int& fd)> make;
};

void PrintTo(const Special& s, std::ostream* os) { *os << s.label; }

const Special specials[] = {
    {"folder",
     [](const Folder& f, int&) {
       mkdir(f.path("folder.dat").c_str(), 0700);
       return f.path("folder.dat");
     }},
    {"fifo",
     [](const Folder& f, int& fd) {
       const std::string name = f.path("fifo.dat");
       if (mkfifo(name.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
       fd = open(name.c_str(), O_RDWR | O_NONBLOCK);
       if (fd < 0 || write(fd, kCameraFile.data(), kCameraFile.size()) != 120)
         throw std::runtime_error("cannot fill the FIFO");
       return name;
     }},
    {"dev_null", [](const Folder&, int&) { return std::string("/dev/null"); }},
    {"dev_zero", [](const Folder&, int&) { return std::string("/dev/zero"); }},
};

class NotARegularFile : public ::testing::TestWithParam<Special> {};

TEST_P(NotARegularFile, IsACalibrationFileThatCannotBeOpened) {
  Module m("dioptre");
  Folder folder;
  int fd = -1;
  const std::string name = GetParam().make(folder, fd);
  Result r = create(m, name);
  if (fd >= 0) close(fd);
  expect_cannot_open(r, name);
  if (r[0]) {
    Array id = scalar(CataCamera_delete);
    m.call(0, {id.get(), r[0]});
  }
}

INSTANTIATE_TEST_SUITE_P(Specials, NotARegularFile, ::testing::ValuesIn(specials),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
