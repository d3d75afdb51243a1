// Helpers shared by the camera model's tests: capture of the three output
// channels, calibration files, central differences and bit comparisons.
#ifndef TESTS_MODEL_MODEL_TEST_SUPPORT_H
#define TESTS_MODEL_MODEL_TEST_SUPPORT_H

#include <array>
#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

namespace model_test {

// ---- output channels -------------------------------------------------------

// Everything command_window_print received since the last clear.
const std::string& command_window_text();
void clear_command_window();

// Records what std::cout receives while it lives, cut into the pieces that
// ended with a flush.  std::endl gives one piece per line.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  const std::vector<std::string>& flushed() const;  // pieces ended by a flush
  const std::string& pending() const;               // written but not flushed

 private:
  class Buffer;
  Buffer* buffer_;
  std::streambuf* previous_;
};

// Records what is written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string finish();  // restores standard error and returns the text

 private:
  int saved_fd_ = -1;
  std::FILE* file_ = nullptr;
  std::string text_;
};

// ---- calibration files -----------------------------------------------------

// A fresh directory, removed with its files at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string path(const std::string& name) const;

 private:
  std::string dir_;
};

// The fifteen values in file order, each as eight little-endian bytes.
std::vector<unsigned char> calibration_bytes(const std::array<double, 15>& values);
void write_file(const std::string& path, const std::vector<unsigned char>& bytes);

// ---- numbers -----------------------------------------------------------------

std::uint64_t bits(double v);
bool same_bits(double a, double b);
// Distance in units in the last place between two finite doubles.
std::uint64_t ulp_distance(double a, double b);

using Vec = std::vector<double>;
// Jacobian J[row][col] of f at x by central differences with steps h[col].
std::vector<Vec> central_jacobian(const std::function<Vec(const Vec&)>& f, const Vec& x,
                                  const Vec& h);

}  // namespace model_test

#endif  // TESTS_MODEL_MODEL_TEST_SUPPORT_H
