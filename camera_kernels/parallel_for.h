// Loops of camera_kernels over several threads.  The work is cut into chunks
// of a fixed size, whatever the thread count, and each chunk is handled by one
// call of the body on one thread; since the body writes only its own chunk's
// elements, results do not depend on the thread count.  The calling thread
// takes part.  The body must not call the MEX host (mx*, mex*): the host is
// not safe off its own thread.  An exception of the body is caught on its
// thread and raised again on the calling thread once every thread is done.
//
// The threads are kept between calls (a per-frame remap lasts about as long
// as starting fifteen threads would), and a call allocates nothing once they
// exist.  A loop that finds the threads busy (a body that loops itself, or a
// second caller) runs on threads of its own, as every loop once did.
#ifndef CAMERA_KERNELS_PARALLEL_FOR_H
#define CAMERA_KERNELS_PARALLEL_FOR_H

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kernels {

// Elements per chunk: large enough that taking a chunk costs nothing beside
// its work, small enough that the threads finish close together. A multiple
// of 64, so that chunks of bytes, and of anything wider, begin on a cache
// line of their own wherever the array begins on one.
constexpr std::size_t kChunk = 1024;

// One thread per processor the system reports, at least one.
inline unsigned default_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

// Threads kept waiting for work: run(helpers, job, context) has `helpers` of
// them call job(context) while the caller calls it too, and returns once all
// are done. Returns false, having done nothing, when the pool is in use.
class ThreadPool {
 public:
  using Job = void (*)(void*);

  static ThreadPool& shared() {
    static ThreadPool pool;
    return pool;
  }

  bool run(std::size_t helpers, Job job, void* context) {
    std::unique_lock<std::mutex> in_use(use_, std::try_to_lock);
    if (!in_use.owns_lock()) return false;
    std::unique_lock<std::mutex> hold(lock_);
    while (threads_.size() < helpers) {
      try {
        slots_.push_back(std::make_unique<Slot>());
        Slot* slot = slots_.back().get();
        slot->index = threads_.size(), slot->round = round_;
        threads_.emplace_back([this, slot, r = round_] { serve(*slot, r); });
      } catch (const std::exception&) {
        if (slots_.size() > threads_.size()) slots_.pop_back();
        break;  // no more threads to be had: those there do the work
      }
    }
    helpers = std::min(helpers, threads_.size());
    job_ = job, context_ = context, wanted_ = helpers, started_ = 0, finished_ = 0;
    open_ = true;
    const std::size_t round = ++round_;
    hold.unlock();
    // Each helper sleeps on its own and wakes two more once it is up: a
    // wake-up costs the waker several microseconds on a virtual machine,
    // and so the caller pays for two, not for all.
    wake(0, round, helpers);
    wake(1, round, helpers);
    job(context);
    // The caller's job returns once no work is left to take: a helper that
    // has not started by then has nothing to do, and is not waited for (on a
    // busy machine it may not run for a while). Those that started finish.
    hold.lock();
    open_ = false;
    done_.wait(hold, [this] { return finished_ == started_; });
    return true;
  }

  ~ThreadPool() {
    for (auto& slot : slots_) {
      {
        const std::lock_guard<std::mutex> hold(slot->lock);
        slot->stop = true;
      }
      slot->wake.notify_one();
    }
    for (std::thread& t : threads_) t.join();
  }

 private:
  ThreadPool() = default;

  // A helper's own wake-up call: the last round it was asked to join.
  struct Slot {
    std::mutex lock;
    std::condition_variable wake;
    std::size_t index = 0;  // the thread's place in slots_
    std::size_t round = 0;
    bool stop = false;
  };

  // Asks helper k, if the round wants that many, to join round `round`.
  void wake(std::size_t k, std::size_t round, std::size_t wanted) {
    if (k >= wanted) return;
    Slot& slot = *slots_[k];
    {
      const std::lock_guard<std::mutex> hold_slot(slot.lock);
      slot.round = round;
    }
    slot.wake.notify_one();
  }

  // A helper, made while round `seen` was the last.
  void serve(Slot& slot, std::size_t seen) {
    for (;;) {
      {
        std::unique_lock<std::mutex> hold_slot(slot.lock);
        slot.wake.wait(hold_slot, [&] { return slot.stop || slot.round != seen; });
        if (slot.stop) return;
        seen = slot.round;
      }
      std::unique_lock<std::mutex> hold(lock_);
      // A round over (or a later one) leaves this call alone: its context
      // may be gone.
      if (!open_ || round_ != seen) continue;
      ++started_;
      const Job job = job_;
      void* context = context_;
      const std::size_t wanted = wanted_;
      hold.unlock();
      wake(2 * slot.index + 2, seen, wanted);
      wake(2 * slot.index + 3, seen, wanted);
      job(context);
      hold.lock();
      if (++finished_ == started_ && !open_) done_.notify_one();
    }
  }

  std::mutex use_;   // held by the one caller of run
  std::mutex lock_;  // guards what follows
  std::condition_variable done_;
  std::vector<std::unique_ptr<Slot>> slots_;  // slot k is thread k's
  std::vector<std::thread> threads_;
  Job job_ = nullptr;
  void* context_ = nullptr;
  std::size_t wanted_ = 0, started_ = 0, finished_ = 0, round_ = 0;
  bool open_ = false;
};

// Calls body(begin, end) for consecutive chunks [begin, end) of `chunk`
// elements covering [0, n), on up to `threads` threads (0 means
// default_threads()).
template <class Body>
void parallel_for(std::size_t n, unsigned threads, Body body, std::size_t chunk = kChunk) {
  if (n == 0) return;
  const std::size_t chunks = (n + chunk - 1) / chunk;
  if (threads == 0) threads = default_threads();
  // More threads than twice the processors (or 64) add nothing but waiting.
  const std::size_t most = std::max<std::size_t>(64, 2 * std::size_t{default_threads()});
  const std::size_t workers = std::min<std::size_t>(std::min<std::size_t>(threads, most), chunks);

  // Each worker begins with a run of consecutive chunks of its own, so that
  // neighbouring chunks (which read neighbouring parts of a source image)
  // share one core's caches; done with it, it takes what is left of the
  // others' runs, chunk by chunk from their fronts, so that a worker the
  // system holds back delays nobody.
  struct alignas(64) Run {
    std::atomic<std::size_t> next;
    std::size_t end;
  };
  constexpr std::size_t kMostRuns = 64;
  Run runs[kMostRuns];
  const std::size_t run_count = std::min(workers, kMostRuns);
  for (std::size_t r = 0; r < run_count; ++r) {
    runs[r].next.store(r * chunks / run_count, std::memory_order_relaxed);
    runs[r].end = (r + 1) * chunks / run_count;
  }
  std::atomic<std::size_t> joined{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&]() noexcept {
    try {
      const std::size_t first = joined.fetch_add(1, std::memory_order_relaxed) % run_count;
      for (std::size_t k = 0; k < run_count; ++k) {
        Run& run = runs[(first + k) % run_count];
        for (std::size_t c; !stop.load(std::memory_order_relaxed) &&
                            (c = run.next.fetch_add(1, std::memory_order_relaxed)) < run.end;) {
          const std::size_t begin = c * chunk;
          body(begin, std::min(n, begin + chunk));
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      stop.store(true, std::memory_order_relaxed);  // the others stop early
    }
  };
  using Work = decltype(work);

  if (workers <= 1) {
    work();
  } else if (!ThreadPool::shared().run(workers - 1, [](void* w) { (*static_cast<Work*>(w))(); },
                                       &work)) {
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    try {
      for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one do the work.
    }
    work();
    for (std::thread& t : pool) t.join();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kernels

#endif  // CAMERA_KERNELS_PARALLEL_FOR_H
