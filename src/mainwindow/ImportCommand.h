// Tools > Import dictionary file: another program's dictionary file becomes a new
// dictionary on the shelf.
#pragma once

namespace tudien {

inline constexpr int DefaultImportProgressDelay = 500;

// How long, in milliseconds, an import runs before its progress dialog shows. A short
// import finishes unseen; tests choose at once or never.
void SetImportProgressDelay(int milliseconds);

}  // namespace tudien
