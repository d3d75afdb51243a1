#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_numbers.h"

namespace camera_files {
namespace {

[[noreturn]] void cannot_write(const std::string& path, const std::string& reason) {
  throw FileError("cannot write the file " + quoted(path) + ": " + reason);
}

// Writes all of `contents` to the open descriptor, or reports why not.
bool write_all(int fd, const std::string& contents, std::string& reason) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason = std::strerror(errno);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

void check_file_name(const std::string& path) {
  if (path.empty()) throw FileError("the file name is empty");
  if (path.find('\0') != std::string::npos)
    throw FileError("the file name " + quoted(path.c_str()) + "... holds a NUL character");
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("cannot open the file " + quoted(path));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw FileError("cannot read the file " + quoted(path));
  return text.str();
}

void replace_file(const std::string& path, const std::string& contents) {
  check_file_name(path);
  // The temporary file lies beside the target, so that the rename stays on
  // one file system and either leaves the old file or puts the new one.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) cannot_write(path, "the name ends in a folder separator");
  std::string name = folder + "." + base + ".XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) cannot_write(path, std::strerror(errno));
  name = buffer.data();

  std::string reason;
  bool ok = write_all(fd, contents, reason);
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok) {
    // Read back before the target is touched: what is renamed is what was meant.
    std::ifstream in(name, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || back != contents) {
      ok = false;
      reason = "the temporary file did not read back as written";
    }
  }
  if (ok) {
    // mkstemp makes the file private; the target gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.c_str(), 0666 & ~mask);
    if (std::rename(name.c_str(), path.c_str()) != 0) {
      ok = false;
      reason = std::strerror(errno);
    }
  }
  if (!ok) {
    std::remove(name.c_str());
    cannot_write(path, reason);
  }
}

}  // namespace camera_files
