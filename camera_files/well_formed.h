// The text of an OpenCV file checked by a strict parser before FileStorage
// reads it: expat for XML, yaml-cpp for YAML and JSON. The FileStorage
// parsers of OpenCV 4.6 (Debian 12) crash on some malformed XML and never
// return on some malformed YAML; on well-formed text they are safe.
#ifndef CAMERA_FILES_WELL_FORMED_H
#define CAMERA_FILES_WELL_FORMED_H

#include <string>

namespace camera_files {

// Throws FileError naming `path` and the parser's complaint when `text` is
// not well-formed XML (a text that begins with "<"), or else YAML (JSON
// included) after OpenCV's own first line "%YAML:1.0".
void check_well_formed(const std::string& path, const std::string& text);

}  // namespace camera_files

#endif
