// Views handled on several threads, one view at a time per thread: each call
// of the body writes only its own view's results, so that results do not
// depend on the thread count. The body must not call the MEX host. An
// exception of the body is raised again on the calling thread once every
// thread is done.
#ifndef CAMERA_DETECTION_PARALLEL_VIEWS_H
#define CAMERA_DETECTION_PARALLEL_VIEWS_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace detection {

// body(view) for every view in [0, views), on up to `threads` threads (0:
// one per processor).
template <class Body>
void parallel_views(std::size_t views, unsigned threads, Body body) {
  if (views == 0) return;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(threads, views);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&]() noexcept {
    try {
      for (std::size_t v; (v = next.fetch_add(1)) < views;) body(v);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      next.store(views);
    }
  };
  std::vector<std::thread> pool;
  try {
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the work.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace detection

#endif
