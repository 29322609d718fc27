#pragma once

#include <QString>

#include <string>

namespace lexitally {

// A file name as the engine takes it: on Linux the bytes the file system
// holds, in the encoding of the user's locale (QFile::encodeName); on Windows
// UTF-8, which the engine turns into the UTF-16 name Windows holds, never
// through the ANSI code page.
std::string SystemFileName(const QString& path);

}  // namespace lexitally
