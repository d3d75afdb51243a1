/*
 * Converts between one named camera of a YAML chain and a CameraNumbers. Reading loads the whole
 * text, picks the camera's map and takes its nodes through a Reader, which throws at the first bad
 * one; the parser's exceptions leave as FileError too. Writing makes its checks first, builds the
 * text in memory and hands it to replace_file as the last step, so a refusal leaves the file as it
 * was.
 */
#include "kalibr_file.h"

#include <cmath>
#include <exception>
#include <new>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "atomic_file.h"

namespace camera_files {
namespace {

class Reader {
 public:
  Reader(const std::string& path, const std::string& camera) : path_(path), camera_(camera) {}

  [[noreturn]] void fail(const std::string& node, const std::string& what) const {
    throw FileError("the Kalibr file " + quoted(path_) + ": node " + quoted(camera_ + "." + node) +
                    " " + what);
  }

  YAML::Node node(const YAML::Node& camera, const std::string& name) const {
    // A const lookup adds no key. IsDefined must come first, since IsNull throws on the undefined
    // node a missing key gives; a key with no value counts as missing too.
    const YAML::Node n = camera[name];
    if (!n.IsDefined() || n.IsNull()) fail(name, "is missing");
    return n;
  }

  std::string text(const YAML::Node& camera, const std::string& name) const {
    const YAML::Node n = node(camera, name);
    if (!n.IsScalar()) fail(name, "is not a name");
    return n.Scalar();
  }

  // A sequence of `count` finite numbers.
  std::vector<double> numbers(const YAML::Node& camera, const std::string& name,
                              std::size_t count) const {
    const YAML::Node n = node(camera, name);
    if (!n.IsSequence() || n.size() != count)
      fail(name, "is not a list of " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (const YAML::Node& item : n) {
      double x = 0;
      if (!item.IsScalar() || !YAML::convert<double>::decode(item, x))
        fail(name, "holds " + quoted(item.IsScalar() ? item.Scalar() : "a list or map") +
                       ", not a number");
      // yaml-cpp decodes .inf and .nan as doubles, so a successful decode does not yet mean a
      // finite number.
      if (!std::isfinite(x)) fail(name, "holds a value that is not finite");
      out.push_back(x);
    }
    return out;
  }

 private:
  // References, not copies: both strings must outlive the Reader, as read_camera's parameters do.
  const std::string& path_;
  const std::string& camera_;
};

// Camera `name` of the chain, each node checked.
CameraNumbers read_camera(const std::string& path, const YAML::Node& chain,
                          const std::string& name) {
  // An empty file loads as a null node and is refused here as well.
  if (!chain.IsMap())
    throw FileError("the Kalibr file " + quoted(path) + " holds no map of cameras");
  const YAML::Node camera = static_cast<const YAML::Node&>(chain)[name];
  if (!camera.IsDefined() || !camera.IsMap())
    throw FileError("the Kalibr file " + quoted(path) + " has no camera " + quoted(name));

  const Reader read(path, name);
  const std::string model = read.text(camera, "camera_model");
  if (model != "omni")
    read.fail("camera_model", "is " + quoted(model) + ": only the omni model is read");
  const std::string distortion = read.text(camera, "distortion_model");
  if (distortion != "radtan")
    read.fail("distortion_model", "is " + quoted(distortion) + ": only radtan is read");
  const std::vector<double> p = read.numbers(camera, "intrinsics", 5);
  const std::vector<double> d = read.numbers(camera, "distortion_coeffs", 4);
  const std::vector<double> size = read.numbers(camera, "resolution", 2);
  // 1280.5 fails the floor test and 0 the lower bound; the upper bound keeps the sizes within a
  // 32-bit integer.
  for (double x : size)
    if (!(x >= 1 && x <= 1e9 && std::floor(x) == x))
      read.fail("resolution", "is not two positive whole numbers");

  CameraNumbers c;
  c.xi = p[0];
  // K is row by row while the node lists both focal numbers first: [0.9, 700, 710, 640, 480] gives
  // xi 0.9 and K = 700 0 640, 0 710 480, 0 0 1.
  c.K = {p[1], 0, p[3], 0, p[2], p[4], 0, 0, 1};
  c.D = {d[0], d[1], d[2], d[3]};
  // The node gives the width first, so cols comes before rows.
  c.cols = size[0];
  c.rows = size[1];
  return c;
}

}  // namespace

CameraNumbers read_kalibr(const std::string& path, const std::string& name) {
  check_file_name(path);
  const std::string text = file_contents(path);
  // Handlers are tried in order, so the general one stays last: a FileError keeps its message
  // about the node, and exhausted memory is not reported as bad YAML.
  try {
    return read_camera(path, YAML::Load(text), name);
  } catch (const YAML::Exception& e) {
    throw FileError("the Kalibr file " + quoted(path) + " is not YAML: " + e.msg);
  } catch (const FileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {  // the parser's own failures
    throw FileError("the Kalibr file " + quoted(path) + " is not YAML: " + e.what());
  }
}

void write_kalibr(const std::string& path, const std::string& name, const CameraNumbers& c) {
  check_file_name(path);
  // Throws on every call, so the code after a failed check is not reached.
  const auto refuse = [&](const std::string& why) {
    throw FileError("cannot write the Kalibr file " + quoted(path) + ": " + why);
  };
  if (name.empty()) refuse("the camera's name is empty");
  // K[1] is the skew entry, which the five intrinsics have no place for; read_camera sets it to 0.
  if (c.K[1] != 0) refuse("Kalibr's omni model has no skew");
  if (!(c.rows > 0 && c.cols > 0)) refuse("Kalibr's resolution needs the image size");

  YAML::Emitter out;
  out.SetDoublePrecision(17);
  out << YAML::BeginMap << YAML::Key << name << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "camera_model" << YAML::Value << "omni";
  // The order read_camera undoes: xi, the two diagonal entries, then the last column of K.
  out << YAML::Key << "intrinsics" << YAML::Value << YAML::Flow << YAML::BeginSeq << c.xi << c.K[0]
      << c.K[4] << c.K[2] << c.K[5] << YAML::EndSeq;
  out << YAML::Key << "distortion_model" << YAML::Value << "radtan";
  out << YAML::Key << "distortion_coeffs" << YAML::Value << YAML::Flow << YAML::BeginSeq;
  for (double x : c.D) out << x;
  out << YAML::EndSeq;
  out << YAML::Key << "resolution" << YAML::Value << YAML::Flow << YAML::BeginSeq
      << static_cast<long>(c.cols) << static_cast<long>(c.rows) << YAML::EndSeq;
  out << YAML::EndMap << YAML::EndMap;
  // The emitter records an error instead of throwing, so one test after the last node covers all
  // the output above.
  if (!out.good()) refuse(out.GetLastError());
  replace_file(path, std::string(out.c_str()) + "\n");
}

}  // namespace camera_files
