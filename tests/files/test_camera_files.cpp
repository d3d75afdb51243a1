// The camera files against the libraries' own reading: a camera written to
// an OpenCV file is read back by cv::FileStorage and projected by OpenCV's
// omnidir module as the camera core projects it; both formats read back bit
// for bit; bad files are refused with the file and the node named, and a
// failed write leaves the old file whole.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/ccalib/omnidir.hpp>
#include <opencv2/core.hpp>

#include "atomic_file.h"
#include "camera/parameters.h"
#include "camera/unified_sphere.h"
#include "kalibr_file.h"
#include "opencv_file.h"

namespace {

using camera_files::CameraNumbers;
using camera_files::FileError;
using ::testing::HasSubstr;

// A strongly distorted camera with numbers that no short decimal holds.
CameraNumbers sample_camera() {
  CameraNumbers c;
  c.xi = 0.9 + 1.0 / 3.0 * 1e-3;
  c.K = {301.0 / 3.0 * 3.1, 0, 319.5 + 1e-7 / 7, 0, 299.0 * std::sqrt(1.01), 239.5 - 1.0 / 9, 0, 0, 1};
  c.D = {-0.3 / 7, 0.1 / 3, 1e-3 * M_PI, -2e-4 * M_E};
  c.rows = 480;
  c.cols = 640;
  return c;
}

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/camera_files_test.XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, to see that no temporary file is left.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* d = ::opendir(path_.c_str());
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(d);
    return out;
  }

 private:
  std::string path_;
};

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void expect_same(const CameraNumbers& a, const CameraNumbers& b) {
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a.K[k], b.K[k]) << "K " << k;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(a.D[k], b.D[k]) << "D " << k;
  EXPECT_EQ(a.xi, b.xi);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(a.cols, b.cols);
}

// The message of the FileError that `f` throws.
template <class F>
std::string error_of(F f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(OpenCVFile, OmnidirProjectsTheWrittenCameraAsTheCoreDoes) {
  const Folder folder;
  const CameraNumbers c = sample_camera();
  for (const char* name : {"camera.yaml", "camera.xml", "camera.json"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.file(name);
    camera_files::write_opencv(path, c);

    cv::FileStorage fs(path, cv::FileStorage::READ);
    ASSERT_TRUE(fs.isOpened());
    cv::Mat K, D;
    double xi = 0;
    fs["camera_matrix"] >> K;
    fs["distortion_coefficients"] >> D;
    fs["xi"] >> xi;
    EXPECT_EQ(static_cast<int>(fs["image_width"]), 640);
    EXPECT_EQ(static_cast<int>(fs["image_height"]), 480);

    std::mt19937 random(27);
    std::uniform_real_distribution<double> spread(-1.0, 1.0);
    std::vector<cv::Vec3d> points;
    while (points.size() < 200) {
      const cv::Vec3d p(spread(random), spread(random), 0.2 + spread(random));
      if (p[2] / cv::norm(p) > -0.5) points.push_back(p);  // in front of the mirror
    }
    std::vector<cv::Vec2d> pixels;
    cv::omnidir::projectPoints(points, pixels, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), K, xi, D);

    const double nine[9] = {c.xi, c.D[0], c.D[1], c.D[2], c.D[3], c.K[0], c.K[4], c.K[2], c.K[5]};
    const unified_sphere::Parameters camera = unified_sphere::parameters_from_numbers(nine);
    double worst = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const unified_sphere::Pixel q = unified_sphere::project<unified_sphere::kDirect>(
          camera, points[i][0], points[i][1], points[i][2]);
      worst = std::max(worst, std::hypot(q.u - pixels[i][0], q.v - pixels[i][1]));
    }
    EXPECT_LE(worst, 1e-9);
    std::printf("%s: omnidir against the core over 200 points: %.3g px at most\n", name, worst);
  }
}

TEST(OpenCVFile, RoundTripsBitForBit) {
  const Folder folder;
  CameraNumbers c = sample_camera();
  c.K[1] = 1.0 / 3;  // the file keeps a skew; the classes refuse it
  for (const char* name : {"a.yml", "a.YAML", "a.xml", "a.json"}) {
    camera_files::write_opencv(folder.file(name), c);
    expect_same(camera_files::read_opencv(folder.file(name)), c);
  }
  c.rows = c.cols = 0;  // no image size: none written, none read
  camera_files::write_opencv(folder.file("b.json"), c);
  expect_same(camera_files::read_opencv(folder.file("b.json")), c);
}

// The fuzz target's seeds, as OpenCV writes the forms the reader takes: XML,
// JSON with D as 4 x 1 and xi as a 1 x 1 matrix, YAML; and a chain of two
// cameras with keys Kalibr adds. The first byte picks the reader.
TEST(CameraFiles, ReadsTheSeedFiles) {
  CameraNumbers expected;
  expected.K = {300, 0, 319.5, 0, 301, 239.5, 0, 0, 1};
  expected.D = {-0.1, 0.02, 1e-3, -2e-4};
  expected.xi = 0.9;
  expected.rows = 480;
  expected.cols = 640;
  const Folder folder;
  for (const char* seed : {"opencv.yaml", "opencv.xml", "opencv.json", "kalibr.yaml"}) {
    SCOPED_TRACE(seed);
    const std::string text =
        camera_files::file_contents(std::string(SOURCE_DIR "/tests/files/corpus/") + seed);
    const std::string path = folder.file(seed);
    write_text(path, text.substr(1));
    CameraNumbers c = text[0] == 'k' ? camera_files::read_kalibr(path, "cam0")
                                     : camera_files::read_opencv(path);
    if (std::string(seed) == "opencv.json") {  // no image size
      EXPECT_EQ(c.rows, 0);
      c.rows = 480;
      c.cols = 640;
    }
    expect_same(c, expected);
  }
}

TEST(KalibrFile, RoundTripsBitForBit) {
  const Folder folder;
  const CameraNumbers c = sample_camera();
  camera_files::write_kalibr(folder.file("camchain.yaml"), "cam1", c);
  expect_same(camera_files::read_kalibr(folder.file("camchain.yaml"), "cam1"), c);
}

// Bad files: what each one's message must say.
TEST(CameraFiles, BadFilesNameTheFileAndTheNode) {
  const Folder folder;
  const std::string K = "camera_matrix: !!opencv-matrix\n  rows: 3\n  cols: 3\n  dt: d\n"
                        "  data: [300., 0., 320., 0., 300., 240., 0., 0., 1.]\n";
  const std::string D = "distortion_coefficients: !!opencv-matrix\n  rows: 1\n  cols: 4\n"
                        "  dt: d\n  data: [0., 0., 0., 0.]\n";
  const std::string head = "%YAML:1.0\n---\n";
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> opencv = {
      {head + D + "xi: 0.9\n", "node 'camera_matrix' is missing"},
      {head + K + "xi: 0.9\n", "node 'distortion_coefficients' is missing"},
      {head + K + D, "node 'xi' is missing"},
      {head + K + D + "xi: abc\n", "node 'xi' is not a number"},
      {head + "camera_matrix: 3\n" + D + "xi: 1\n", "node 'camera_matrix' is not a matrix"},
      {head + K + D + "xi: 1\nimage_width: 640\n", "node 'image_height' is missing"},
      {head + K + D + "xi: 1\nimage_width: 640\nimage_height: -4\n",
       "node 'image_height' is not a positive whole number"},
      {head + "camera_matrix: !!opencv-matrix\n  rows: 2\n  cols: 3\n  dt: d\n"
              "  data: [1., 2., 3., 4., 5., 6.]\n" + D + "xi: 1\n",
       "node 'camera_matrix' is 2 x 3, expecting 3 x 3"},
      {head + "camera_matrix: [1, 2\n", "is not an OpenCV file"},
      {"", "is not an OpenCV file"},
      // Texts on which OpenCV 4.6's own parsers crash and never return:
      // refused before FileStorage sees them.
      {"<?xml vn=", "is not an OpenCV file"},
      {"%YAML:1._rnx: !!opencv%YArtion_model: radtan\n  disto rtion_coeffs :0\n m  -mx\n"
       "   row+: 1\n   :oa :0\n m  ",
       "is not an OpenCV file"},
  };
  for (const Case& c : opencv) {
    const std::string path = folder.file("bad.yaml");
    write_text(path, c.text);
    const std::string message = error_of([&] { camera_files::read_opencv(path); });
    EXPECT_THAT(message, HasSubstr(c.expected)) << c.text;
    EXPECT_THAT(message, HasSubstr("'" + path + "'"));
  }

  const std::string cam = "cam0:\n  camera_model: omni\n  intrinsics: [0.9, 300, 300, 320, 240]\n"
                          "  distortion_model: radtan\n  distortion_coeffs: [0, 0, 0, 0]\n";
  const std::vector<Case> kalibr = {
      {cam, "node 'cam0.resolution' is missing"},
      {cam + "  resolution: [640]\n", "node 'cam0.resolution' is not a list of 2 numbers"},
      {cam + "  resolution: [640, x]\n", "holds 'x', not a number"},
      {"cam0:\n  camera_model: pinhole\n", "node 'cam0.camera_model' is 'pinhole'"},
      {"cam0:\n  camera_model: omni\n  distortion_model: equidistant\n",
       "node 'cam0.distortion_model' is 'equidistant'"},
      {"cam1:\n  camera_model: omni\n", "has no camera 'cam0'"},
      {"cam0: [1, 2\n", "is not YAML"},
      {"- 1\n", "holds no map of cameras"},
  };
  for (const Case& c : kalibr) {
    const std::string path = folder.file("camchain.yaml");
    write_text(path, c.text);
    const std::string message = error_of([&] { camera_files::read_kalibr(path, "cam0"); });
    EXPECT_THAT(message, HasSubstr(c.expected)) << c.text;
    EXPECT_THAT(message, HasSubstr("'" + path + "'"));
  }

  const std::string missing = folder.file("none.yaml");
  EXPECT_THAT(error_of([&] { camera_files::read_opencv(missing); }),
              HasSubstr("cannot open the file '" + missing + "'"));
  EXPECT_THAT(error_of([&] { camera_files::read_kalibr(missing, "cam0"); }),
              HasSubstr("cannot open the file '" + missing + "'"));
}

TEST(CameraFiles, AFailedWriteLeavesTheOldFileWhole) {
  const Folder folder;
  const CameraNumbers c = sample_camera();
  const std::string path = folder.file("old.yaml");
  write_text(path, "old contents\n");
  // A folder where the file should be: the rename fails, nothing is left.
  const std::string taken = folder.file("taken.yaml");
  ::mkdir(taken.c_str(), 0700);
  EXPECT_THAT(error_of([&] { camera_files::write_opencv(taken, c); }),
              HasSubstr("cannot write the file '" + taken + "'"));
  EXPECT_THAT(error_of([&] { camera_files::write_kalibr(taken, "cam0", c); }),
              HasSubstr("cannot write the file '" + taken + "'"));
  EXPECT_THAT(error_of([&] { camera_files::write_opencv(folder.file("old.txt"), c); }),
              HasSubstr("must end in .yml, .yaml, .xml or .json"));
  EXPECT_THAT(error_of([&] { camera_files::write_opencv(folder.file("no/such/a.yaml"), c); }),
              HasSubstr("cannot write the file"));
  EXPECT_EQ(camera_files::file_contents(path), "old contents\n");
  EXPECT_THAT(folder.names(), ::testing::UnorderedElementsAre("old.yaml", "taken.yaml"));

  // A write that succeeds replaces the old file.
  camera_files::write_opencv(path, c);
  expect_same(camera_files::read_opencv(path), c);
  EXPECT_THAT(folder.names(), ::testing::UnorderedElementsAre("old.yaml", "taken.yaml"));
}

}  // namespace
