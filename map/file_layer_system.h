#pragma once
// What each system's side of the file layer (file_layer_posix.cpp, file_layer_windows.cpp) gives
// the code the two share in file_layer.cpp, beside the seam and the calls file_layer.h declares.

#include "map/file_layer.h"

namespace mapedit {

// One attempt at the lock on `fd`, without waiting: Held, Busy while another holds it, or
// Unsupported where the file system takes no locks. flock() on Linux, LockFileEx() on Windows;
// a lock already held through `fd` is changed to the kind asked for, as flock() does.
TLockState TryLock(int fd, bool exclusive);

} // namespace mapedit
