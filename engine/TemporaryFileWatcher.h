#pragma once

#include <functional>
#include <string>

namespace lexitally {

// Told where a save's new file is for as long as it exists under its
// temporary name, so that a program ended by a signal can remove it: `name`
// in the open folder `folder` once the file exists, and an empty name once it
// is gone (in the target's place, or removed). The calls come with every
// signal held off in the saving thread from the file's creation or removal
// until the call has returned. On Windows `folder` is -1 and `name` the whole
// path, and the calls come from the saving thread while a console handler may
// run on another: the new file is opened so that such a handler can delete it.
// A watcher must not throw.
using TemporaryFileWatcher = std::function<void(int folder, const std::string& name)>;

}  // namespace lexitally
