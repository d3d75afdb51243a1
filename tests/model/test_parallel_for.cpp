// kernels::parallel_for: every element in exactly one chunk, chunk boundaries
// that depend on the element count alone, and a body's exception raised on the
// calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "camera_kernels/parallel_for.h"

namespace {

// Checks kernels::parallel_for by recording the ranges its body receives and counting how often
// each index is visited. The helper runs one loop and returns its ranges as a set, which the tests
// compare across thread counts. The set hides a range handed out twice, so the visit counts are
// needed beside it. Further tests cover a throwing body, repeated loops and nested loops.
std::set<std::pair<std::size_t, std::size_t>> chunks_of(std::size_t n, unsigned threads,
                                                        std::vector<int>& visits) {
  std::set<std::pair<std::size_t, std::size_t>> chunks;
  std::mutex lock;
  visits.assign(n, 0);
  kernels::parallel_for(n, threads, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) ++visits[i];  // chunks do not overlap
    // Bodies may run at the same time and the set is shared, so insertion needs the lock.
    const std::lock_guard<std::mutex> hold(lock);
    chunks.emplace(begin, end);
  });
  return chunks;
}

TEST(ParallelFor, ChunksCoverEveryElementOnceWhateverTheThreadCount) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, kernels::kChunk - 1, kernels::kChunk,
                        kernels::kChunk + 1, 10 * kernels::kChunk + 7}) {
    std::vector<int> visits;
    const auto one = chunks_of(n, 1, visits);
    for (unsigned threads : {2u, 5u, 64u, 0u}) {
      EXPECT_EQ(chunks_of(n, threads, visits), one) << n << " elements, " << threads << " threads";
      for (int count : visits) ASSERT_EQ(count, 1);
    }
    // The set is ordered by begin, so each range must start where the previous one ended, from 0
    // up to n.
    std::size_t covered = 0;
    for (const auto& c : one) {
      EXPECT_EQ(c.first, covered);
      covered = c.second;
    }
    EXPECT_EQ(covered, n);
  }
}

TEST(ParallelFor, AnExceptionOfTheBodyReachesTheCaller) {
  std::atomic<int> calls{0};
  EXPECT_THROW(kernels::parallel_for(20 * kernels::kChunk, 4,
                                     [&](std::size_t begin, std::size_t) {
                                       // Counting before the throw includes the throwing chunk, so
                                       // chunks 0 to 3 give the four calls expected below.
                                       ++calls;
                                       if (begin == 3 * kernels::kChunk)
                                         throw std::runtime_error("chunk 3");
                                     }),
               std::runtime_error);
  EXPECT_GE(calls.load(), 4);
}

}  // namespace

namespace {

// The kept threads serve one loop after another, and a loop inside a loop
// (which finds them busy) still covers every element once.
TEST(ParallelFor, KeptThreadsServeLoopAfterLoopAndLoopsWithinLoops) {
  for (int round = 0; round < 50; ++round) {
    std::vector<std::atomic<int>> visits(5 * kernels::kChunk + 3);
    // Thread counts cycle through 1 to 9 from round to round.
    kernels::parallel_for(visits.size(), 1 + round % 9, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    for (auto& v : visits) ASSERT_EQ(v.load(), 1);
  }
  std::vector<std::atomic<int>> inner(4 * 3 * kernels::kChunk);
  kernels::parallel_for(4 * kernels::kChunk, 4, [&](std::size_t begin, std::size_t) {
    // The division comes first and gives the outer chunk's index: begin = 2 * kChunk gives base =
    // 6 * kChunk. Each outer chunk thus owns its own 3 * kChunk counters, provided it spans one
    // kChunk.
    const std::size_t base = begin / kernels::kChunk * 3 * kernels::kChunk;
    kernels::parallel_for(3 * kernels::kChunk, 3, [&](std::size_t b, std::size_t e) {
      for (std::size_t i = b; i < e; ++i) ++inner[base + i];
    });
  });
  for (auto& v : inner) ASSERT_EQ(v.load(), 1);
}

}  // namespace
