/*
 * Holds the layer a test installed, and falls back to the POSIX layer when none is set.
 */
#include "platform/FileSystem.h"

namespace tudien {

namespace {
TFileSystem* GFileSystem = nullptr;
}

TFileSystem& FileSystem() { return GFileSystem ? *GFileSystem : PosixFileSystem(); }

void SetFileSystem(TFileSystem* fs) { GFileSystem = fs; }

}  // namespace tudien
