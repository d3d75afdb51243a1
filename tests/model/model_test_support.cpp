/*
 * Redirects the output channels for the tests, writes their temporary files and compares and
 * differentiates their numbers. The standard output capture swaps the stream buffer of std::cout,
 * while the standard error capture swaps the file behind descriptor 2. Each remembers what it
 * found and puts that back, so captures of one channel that overlap have to end in the reverse
 * order of their start.
 */
#include "model_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace model_test {

// ---- standard output ---------------------------------------------------------

class StdoutCapture::Buffer : public std::streambuf {
 public:
  std::vector<std::string> flushed;
  std::string pending;

 protected:
  // No put area is ever set, so single characters arrive here one at a time and longer runs go to
  // xsputn.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending.append(s, static_cast<std::size_t>(n));
    return n;
  }
  // Called by std::flush and std::endl. Writing "a", std::endl and "b" leaves "a\n" in flushed and
  // "b" in pending; a flush with nothing pending adds an empty piece.
  int sync() override {
    flushed.push_back(pending);
    pending.clear();
    return 0;
  }
};

StdoutCapture::StdoutCapture() : buffer_(new Buffer), previous_(std::cout.rdbuf(buffer_)) {}
StdoutCapture::~StdoutCapture() {
  // The old buffer goes back first, so std::cout never points at a deleted one.
  std::cout.rdbuf(previous_);
  delete buffer_;
}
const std::vector<std::string>& StdoutCapture::flushed() const { return buffer_->flushed; }
const std::string& StdoutCapture::pending() const { return buffer_->pending; }

namespace {

// The cameras print whenever they are built or destroyed; outside a capture
// that text is dropped so that the test log stays readable.  (The test
// framework itself writes through stdio, not through std::cout.)
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The buffer is declared before original, so it exists by the time the constructor hands it to
// std::cout.
struct QuietCout {
  NullBuffer buffer;
  std::streambuf* original;
  QuietCout() : original(std::cout.rdbuf(&buffer)) {}
  ~QuietCout() { std::cout.rdbuf(original); }  // before the final flush of std::cout
} quiet_cout;

}  // namespace

// ---- standard error ------------------------------------------------------------

StderrCapture::StderrCapture() {
  // Text buffered before the capture still goes to the old destination.
  std::fflush(stderr);
  file_ = std::tmpfile();
  if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  saved_fd_ = dup(2);
  dup2(fileno(file_), 2);
}

std::string StderrCapture::finish() {
  // A descriptor of -1 marks a finished capture, so the destructor can call this again after the
  // test did.
  if (saved_fd_ >= 0) {
    std::fflush(stderr);
    dup2(saved_fd_, 2);
    close(saved_fd_);
    saved_fd_ = -1;
    // Descriptor 2 shared this file's offset, which stands at the end of what was written.
    std::rewind(file_);
    char chunk[256];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text_.append(chunk, n);
    std::fclose(file_);
    file_ = nullptr;
  }
  return text_;
}

StderrCapture::~StderrCapture() { finish(); }

// ---- files -----------------------------------------------------------------------

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the string has to be writable.
  std::string templ = (std::filesystem::temp_directory_path() / "cata_model_XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}
std::string TempDir::path(const std::string& name) const { return dir_ + "/" + name; }

std::vector<unsigned char> calibration_bytes(const std::array<double, 15>& values) {
  std::vector<unsigned char> out;
  for (double v : values) {
    // Shifting the integer gives the same order on any host: 1.0 becomes six zero bytes, then 0xf0
    // and 0x3f.
    std::uint64_t b = bits(v);
    for (int i = 0; i < 8; ++i, b >>= 8) out.push_back(static_cast<unsigned char>(b & 0xffu));
  }
  return out;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a failed open, which leaves the stream in a failed state.
  if (!f) throw std::runtime_error("cannot write " + path);
}

// ---- numbers -----------------------------------------------------------------------

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

bool same_bits(double a, double b) { return bits(a) == bits(b); }

std::uint64_t ulp_distance(double a, double b) {
  // Sign and magnitude onto one monotonic integer line (+0 and -0 meet at 0).
  const auto ordered = [](double v) -> std::int64_t {
    const std::uint64_t u = bits(v);
    // Clearing the sign bit leaves an integer that grows with the absolute value. The smallest
    // positive and negative doubles map to 1 and -1, a distance of 2.
    const std::int64_t magnitude = static_cast<std::int64_t>(u & ~(std::uint64_t{1} << 63));
    return (u >> 63) ? -magnitude : magnitude;
  };
  const std::int64_t x = ordered(a), y = ordered(b);
  return x > y ? static_cast<std::uint64_t>(x - y) : static_cast<std::uint64_t>(y - x);
}

std::vector<Vec> central_jacobian(const std::function<Vec(const Vec&)>& f, const Vec& x,
                                  const Vec& h) {
  // This extra call of f only finds the number of rows.
  const std::size_t rows = f(x).size();
  std::vector<Vec> jac(rows, Vec(x.size()));
  for (std::size_t c = 0; c < x.size(); ++c) {
    Vec plus = x, minus = x;
    plus[c] += h[c];
    minus[c] -= h[c];
    const Vec fp = f(plus), fm = f(minus);
    const double step = plus[c] - minus[c];  // the step actually taken
    for (std::size_t r = 0; r < rows; ++r) jac[r][c] = (fp[r] - fm[r]) / step;
  }
  return jac;
}

}  // namespace model_test
