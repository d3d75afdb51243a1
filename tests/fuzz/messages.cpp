/*
 * Decides whether an error text is one that a module's spec allows, by rebuilding each permitted
 * text from the spec and comparing. is_call_message tries the texts of the arguments, then the
 * function's own patterns, then the two file texts, and stops at the first hit. Only the
 * function's own messages go through matches; the rest need equality, so a star in a file name
 * stands for itself there. Nothing is kept between calls.
 */
#include "messages.h"

namespace fuzz {

std::string bad_call_message(const ModuleSpec& module) {
  return "Illegal call to mex functions in " + module.name;
}

std::string bad_id_message() { return "Illegal function ID parameter"; }

std::string arity_message(const Function& function) {
  return "Wrong number of arguments to function " + function.name;
}

bool matches(const std::string& pattern, const std::string& text) {
  // Each star takes as little as it can, and one more character on a mismatch.
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    // The star is tested before the literal comparison, so a pattern cannot ask for a literal
    // star. Only the latest star is remembered: earlier ones took the least they could, which
    // leaves the most text for the rest.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p, ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      // With "view * has no corner seen" and "view 3 has no corner seen", the star first takes
      // nothing, the blank after it fails against 3, and resume moves from 5 to 6, where the rest
      // fits.
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so anything but stars left in the pattern means no match.
  return p == pattern.size();
}

namespace {

bool is_class_message(const ModuleSpec& module, const Argument& a, const std::string& message) {
  switch (a.kind) {
    case Kind::single_handle:
    case Kind::handles:
      return message == "Wrong pointer type, expecting " + module.class_name + " * for argument " + a.name ||
             message == "Invalid or deleted " + module.class_name + " object for argument " + a.name;
    case Kind::scalar:
      return message == "Expecting numeric scalar for argument " + a.name;
    case Kind::matrix:
      return message == "Expecting numeric matrix for argument " + a.name;
    case Kind::string:
    case Kind::characters:
      return message == "Expecting string for argument " + a.name;
    case Kind::whole_array:
      return message == "Expecting a real array of class " + a.classes + " for argument " + a.name ||
             message == "Expecting an array of at most " + std::to_string(a.max_dims) +
                            " dimensions for argument " + a.name;
    case Kind::sized_matrix:
      return message == "Expecting a " + std::to_string(a.rows) + " x " + std::to_string(a.cols) +
                            " matrix for argument " + a.name ||
             message == "Expecting real double matrix for argument " + a.name;
    case Kind::double_matrix:
      return message == "Expecting real double matrix for argument " + a.name;
  }
  // Reached only by a kind without a case above; a new kind needs its wording there, or its class
  // messages are refused.
  return false;
}

// Texts have no shape test; whole arrays and sized matrices have messages
// of their own for their shapes.
bool has_shape_test(Kind kind) {
  // Kind::characters does count as having a shape test, although it shares its class message with
  // Kind::string.
  return kind != Kind::string && kind != Kind::whole_array && kind != Kind::sized_matrix;
}

}  // namespace

bool is_call_message(const ModuleSpec& module, const Function& function, const std::string& message,
                     const std::string& file_name) {
  if (message == "Out of memory") return true;
  for (const Argument& a : function.arguments) {
    if (has_shape_test(a.kind) && message == "Error in dimension of argument " + a.name) return true;
    if (is_class_message(module, a, message)) return true;
  }
  for (const std::string& own : function.messages)
    if (matches(own, message)) return true;
  // file_name is read for this role only, and must be the very text passed to the constructor,
  // since quotes and percent signs in it are compared as they are.
  if (function.role == Function::file_constructor)
    return message == "Cannot open file '" + file_name + "'." ||
           message == "Calibration file '" + file_name + "' is shorter than 120 bytes";
  return false;
}

}  // namespace fuzz
