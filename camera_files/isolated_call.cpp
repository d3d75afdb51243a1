#include "isolated_call.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>
#include <type_traits>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace camera_files {
namespace {

static_assert(std::is_trivially_copyable_v<CameraNumbers>, "the numbers cross the pipe as bytes");

// What the child writes: one byte of outcome, then the numbers or a message.
constexpr char kNumbers = 'N', kError = 'E', kNoMemory = 'M';

void write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
}

[[noreturn]] void run_child(int fd, const std::function<CameraNumbers()>& read) {
  // A fault ends the child at once: no handler of the host's (a crash
  // report, a saved workspace) runs in its copy, and no core file of the
  // host's size is left behind.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, SIG_DFL);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  std::string reply;
  try {
    const CameraNumbers c = read();
    reply.assign(1, kNumbers);
    reply.append(reinterpret_cast<const char*>(&c), sizeof c);
  } catch (const FileError& e) {
    reply = std::string(1, kError) + e.what();
  } catch (const std::bad_alloc&) {
    reply.assign(1, kNoMemory);
  } catch (...) {
    reply = std::string(1, kError) + "an unexpected failure";
  }
  write_all(fd, reply.data(), reply.size());
  ::_exit(0);  // no exit handlers of the parent's program run in the child
}

// Everything the child writes until it closes the pipe, or until the time
// is up (then `finished` is false).
std::string reply_of(int fd, int seconds, bool& finished) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string reply;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      return reply;
    }
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  finished = false;
  return reply;
}

}  // namespace

CameraNumbers isolated_call(const std::function<CameraNumbers()>& read, const std::string& what,
                            int seconds) {
  int fds[2];
  if (::pipe(fds) != 0) throw FileError(what + ": cannot make a pipe: " + std::strerror(errno));
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw FileError(what + ": cannot start a process: " + std::strerror(errno));
  }
  if (child == 0) {
    ::close(fds[0]);
    run_child(fds[1], read);
  }
  ::close(fds[1]);
  bool finished = false;
  const std::string reply = reply_of(fds[0], seconds, finished);
  ::close(fds[0]);
  if (!finished) ::kill(child, SIGKILL);
  // The host may reap children itself: the reply, not the status, decides.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  if (!finished) throw FileError(what + ": the reader did not finish within " +
                                 std::to_string(seconds) + " s");
  if (!reply.empty() && reply[0] == kNumbers && reply.size() == 1 + sizeof(CameraNumbers)) {
    CameraNumbers c;
    std::memcpy(&c, reply.data() + 1, sizeof c);
    return c;
  }
  if (!reply.empty() && reply[0] == kError) throw FileError(reply.substr(1));
  if (!reply.empty() && reply[0] == kNoMemory) throw std::bad_alloc();
  throw FileError(what + ": the reader failed on it");
}

}  // namespace camera_files
