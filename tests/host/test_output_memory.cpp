// The memory of a call's outputs, claimed before any is made: outputs that
// the system cannot give now, though the machine has that much, are
// exhausted memory with nothing made, through the whole-array form (outputs
// announced, and made without announcing) and the vectorised form (outputs
// of a few elements of many megabytes each). Nothing that size is
// allocated: each call is refused before its first output.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "array_call.h"
#include "gateway.h"
#include "memory.h"
#include "module_host.h"
#include "skeleton.h"

using namespace host;

namespace {

using namespace binding;

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(OutputMemory, AvailableMemoryIsReadOffTheSystemsText) {
  EXPECT_EQ(mem_available_of("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:   2048 kB\n"),
            std::size_t{2048} * 1024);
  EXPECT_EQ(mem_available_of("MemTotal: 100 kB\n"), std::size_t(-1));
  EXPECT_EQ(mem_available_of("MemAvailable: x kB\n"), std::size_t(-1));
  EXPECT_GT(available_memory(), std::size_t{0});
}

// The outputs, a sixteenth of them and 64 MB must fit.
TEST(OutputMemory, OutputsFitWithTheirMargin) {
  struct Case {
    std::size_t bytes, available;
    bool fits;
  };
  for (const Case& c : {Case{16 * kMB, 64 * kMB + 17 * kMB, true},
                        Case{16 * kMB + 1, 64 * kMB + 17 * kMB, false},
                        Case{0, 64 * kMB, true}, Case{0, 64 * kMB - 1, false},
                        Case{1600 * kMB, 1764 * kMB, true}, Case{1600 * kMB, 1763 * kMB, false},
                        Case{std::size_t(-1), std::size_t(-1), false}})
    EXPECT_EQ(outputs_fit(c.bytes, c.available), c.fits) << c.bytes << " " << c.available;
}

// Outputs of about what the system can still give: beyond it with their
// margin, within the machine's memory.
std::size_t beyond_available() {
  const std::size_t available = available_memory();
  return available < physical_memory() ? available : physical_memory();
}

// Two outputs announced, then made, of half that each; one made without
// being announced, of all of it.
void announced(block<double>, array_results& out) {
  const std::size_t half = beyond_available() / 2 / sizeof(double);
  out.will_make<double>(2, {half, 1});
  out.make<double>({half, 1});
  out.make<double>({half, 1});
}
void unannounced(block<double>, array_results& out) {
  out.make<std::uint8_t>({beyond_available(), 1});
}

constexpr auto announcing = on_arrays("announced", args(matrix("A")), 2, &announced);
constexpr auto making = on_arrays("unannounced", args(matrix("A")), 1, &unannounced);

// A block of 8 MB per element, as many elements as the caller gives.
constexpr std::size_t kBlockRows = kMB;
constexpr auto blocks_of = vectorised("blocks_of", args(number("n")),
                                      results(blocks<double>(kBlockRows, 1)),
                                      [](double, double*) { FAIL() << "an element was computed"; });

constexpr Row table[] = {
    {0, entry<announcing>}, {1, entry<making>}, {2, entry<blocks_of>}};
static_assert(rows_at_their_ids(table, 3), "row k of the table is function ID k");

struct Refusal {
  std::string error;
  long arrays_left = 0;  // arrays the call made, its outputs included
};

Refusal call(int id, int nlhs, const mxArray* arg) {
  Array id_array = scalar(id);
  const mxArray* prhs[2] = {id_array.get(), arg};
  mxArray* plhs[2] = {nullptr, nullptr};
  Refusal r;
  const long before = mxPlatformLiveArrays();
  try {
    gateway("probe", table, nlhs, plhs, 2, prhs);
  } catch (const MexError& e) {
    r.error = e.message;
  }
  for (mxArray* out : plhs) mxDestroyArray(out);
  r.arrays_left = mxPlatformLiveArrays() - before;
  return r;
}

TEST(OutputMemory, OutputsBeyondWhatTheSystemCanGiveAreRefusedBeforeAnyIsMade) {
  Array a = doubles({1, 1}, {0});
  const std::size_t elements = beyond_available() / (kBlockRows * sizeof(double)) + 1;
  Array n = doubles({1, elements}, std::vector<double>(elements, 1.0));
  for (const auto& [id, nlhs, arg] : {std::tuple{0, 2, a.get()}, std::tuple{1, 1, a.get()},
                                      std::tuple{2, 1, n.get()}}) {
    const Refusal r = call(id, nlhs, arg);
    EXPECT_EQ(r.error, "Out of memory") << id;
    EXPECT_EQ(r.arrays_left, 0) << id;
  }
}

}  // namespace
