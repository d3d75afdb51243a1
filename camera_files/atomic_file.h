// Replacing a file whole: the new contents go to a temporary file in the
// target's folder, are read back, and the temporary file is renamed over the
// target. On any failure the temporary file is removed and the target is left
// as it was, whole or absent.
#ifndef CAMERA_FILES_ATOMIC_FILE_H
#define CAMERA_FILES_ATOMIC_FILE_H

#include <string>

namespace camera_files {

// Throws FileError naming `path` when it cannot be written.
void replace_file(const std::string& path, const std::string& contents);

// The whole file as bytes; throws FileError naming `path` when it cannot be read.
std::string file_contents(const std::string& path);

// A file name that the C library can open: not empty, no NUL character.
void check_file_name(const std::string& path);

}  // namespace camera_files

#endif
