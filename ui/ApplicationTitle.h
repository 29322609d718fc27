#pragma once

#include <QString>

namespace lexitally {

// The title both message boxes carry: the running program file's name without
// its folder and without the extension after its last ".", so that renaming
// the program renames the title.
QString ApplicationTitle();

// The title for a program file at `path`: "/opt/my.tool.bin" gives "my.tool".
QString ApplicationTitleOf(const QString& path);

}  // namespace lexitally
