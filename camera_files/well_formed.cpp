/*
 * Parses a text only to learn whether it parses: the result is dropped, a normal return means it
 * passed, and each refusal is a FileError thrown through malformed.
 */
#include "well_formed.h"

#include <memory>

#include <expat.h>
#include <yaml-cpp/yaml.h>

#include "camera_numbers.h"

namespace camera_files {
namespace {

[[noreturn]] void malformed(const std::string& path, const std::string& why) {
  throw FileError("the file " + quoted(path) + " is not an OpenCV file: " + why);
}

void check_xml(const std::string& path, const std::string& text) {
  // The unique_ptr frees the parser also when malformed throws.
  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                       XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  // The final 1 marks the text as complete, so an element left open is an error. The size fits an
  // int because check_well_formed has capped it.
  if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
    malformed(path, std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " (line " +
                        std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")");
}

void check_yaml(const std::string& path, const std::string& text) {
  // OpenCV writes its directive with a colon, which YAML does not know.
  std::string body = text;
  // The newline stays, so the parser's line numbers still match the file's; without a newline the
  // whole text is erased.
  if (body.compare(0, 6, "%YAML:") == 0) body.erase(0, body.find('\n'));
  try {
    YAML::Load(body);
  } catch (const YAML::Exception& e) {
    // yaml-cpp counts lines from 0.
    malformed(path, e.msg + " (line " + std::to_string(e.mark.line + 1) + ")");
  }
}

}  // namespace

void check_well_formed(const std::string& path, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(1) << 30) malformed(path, "it is larger than 1 GiB");
  // FileStorage tells XML by the first character that is not white space.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // An empty or blank text has no first character and goes to check_yaml.
  if (first != std::string::npos && text[first] == '<')
    check_xml(path, text);
  else
    check_yaml(path, text);
}

}  // namespace camera_files
