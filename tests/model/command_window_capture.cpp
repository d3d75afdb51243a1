// The command window as the tests see it: the text is kept for inspection.
#include "camera/command_window.h"
#include "model_test_support.h"

namespace {
std::string& text() {
  static std::string t;
  return t;
}
}  // namespace

void command_window_print(const char* s) { text() += s; }

namespace model_test {
const std::string& command_window_text() { return text(); }
void clear_command_window() { text().clear(); }
}  // namespace model_test
