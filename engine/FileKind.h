#pragma once

namespace lexitally {

// What a file is, as far as reading text from it goes: only a regular file
// holds a text that can be read whole; the others are named for the user
// when refused.
enum class FileKind {
    Regular,
    Folder,
    NamedPipe,
    Socket,
    Device,  // a character or block device, or anything else the system has
};

}  // namespace lexitally
