// Module camera_console through the gateway: silence and restore nest, a
// restore without a silence is refused, and the module stays loaded (one
// lock) exactly while it holds a descriptor. The host captures descriptor 1
// around every call itself, so what the silence does to the process's
// output is tested in the Octave suite (test_quiet).
#include <gtest/gtest.h>

#include <string>

#include "../../camera_console/camera_console_ids.h"
#include "module_host.h"

using namespace host;
using namespace camera_console_ids;

namespace {

void expect_ok(const Result& r) {
  EXPECT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.arrays_left, 0);
}

TEST(CameraConsole, SilenceAndRestoreNestAndHoldOneLock) {
  Module m("camera_console");
  const long before = mexPlatformLocks();
  expect_ok(m.call(0, silence, {}));
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_ok(m.call(0, silence, {}));
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_ok(m.call(0, restore, {}));
  EXPECT_EQ(mexPlatformLocks(), before + 1);
  expect_ok(m.call(0, restore, {}));
  EXPECT_EQ(mexPlatformLocks(), before);
  const Result extra = m.call(0, restore, {});
  EXPECT_EQ(extra.error, "Standard output is not silenced");
  EXPECT_EQ(mexPlatformLocks(), before);
}

TEST(CameraConsole, RefusesArgumentsAndOutputs) {
  Module m("camera_console");
  Array one = scalar(1);
  EXPECT_EQ(m.call(0, silence, {one.get()}).error,
            "Wrong number of arguments to function silence");
  EXPECT_EQ(m.call(0, restore, {one.get()}).error,
            "Wrong number of arguments to function restore");
  EXPECT_EQ(m.call(0, 2, {}).error, "Illegal function ID parameter");
  EXPECT_EQ(m.call(0, restore, {}).error, "Standard output is not silenced");
}

}  // namespace
