// The fixed forms of the messages a module raises, independent of the
// binding code that builds them.
#ifndef TESTS_FUZZ_MESSAGES_H
#define TESTS_FUZZ_MESSAGES_H

#include <string>

#include "driver.h"

namespace fuzz {

// Raised by the gateway: no ID, or an ID that is not a 1 x 1 double...
std::string bad_call_message(const ModuleSpec& module);
// ...or one outside the table.
std::string bad_id_message();
// Raised by the arity test of `function`.
std::string arity_message(const Function& function);

// True when `message` is one that a call of `function` may raise once past
// the gateway and its arity test: an argument's shape or class message
// (naming one of the function's arguments, with the wording of its kind),
// a stale handle, exhausted memory, one of the function's own messages, or
// for the file constructor the two calibration messages naming `file_name`,
// the text it was given.
bool is_call_message(const ModuleSpec& module, const Function& function, const std::string& message,
                     const std::string& file_name);

// True when `text` is `pattern` with each '*' standing for any text.
bool matches(const std::string& pattern, const std::string& text);

}  // namespace fuzz

#endif
