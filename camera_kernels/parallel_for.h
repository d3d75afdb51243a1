// Loops of camera_kernels over several threads.  The work is cut into chunks
// of a fixed size, whatever the thread count, and each chunk is handled by one
// call of the body on one thread; since the body writes only its own chunk's
// elements, results do not depend on the thread count.  The calling thread
// takes part.  The body must not call the MEX host (mx*, mex*): the host is
// not safe off its own thread.  An exception of the body is caught on its
// thread and raised again on the calling thread once every thread is done.
#ifndef CAMERA_KERNELS_PARALLEL_FOR_H
#define CAMERA_KERNELS_PARALLEL_FOR_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kernels {

// Elements per chunk: large enough that taking a chunk costs nothing beside
// its work, small enough that the threads finish close together.
constexpr std::size_t kChunk = 1024;

// One thread per processor the system reports, at least one.
inline unsigned default_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

// Calls body(begin, end) for consecutive chunks [begin, end) covering [0, n),
// on up to `threads` threads (0 means default_threads()).
template <class Body>
void parallel_for(std::size_t n, unsigned threads, Body body) {
  if (n == 0) return;
  const std::size_t chunks = (n + kChunk - 1) / kChunk;
  if (threads == 0) threads = default_threads();
  const std::size_t workers = std::min<std::size_t>(threads, chunks);

  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&]() noexcept {
    try {
      for (std::size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
        const std::size_t begin = c * kChunk;
        body(begin, std::min(n, begin + kChunk));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      next.store(chunks, std::memory_order_relaxed);  // the others stop early
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(workers - 1);
  try {
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_PARALLEL_FOR_H
