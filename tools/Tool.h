// tudien-tool: the command-line companion. Each command is one function taking the
// arguments after its name; it returns the process's exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/Dictionary.h"

namespace tudien::tool {

using TArgs = std::vector<std::string>;

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;  // the command could not do its work, or found problems
inline constexpr int ExitUsage = 2;

int CreateCommand(const TArgs& args);
int ImportCommand(const TArgs& args);
int ExportCommand(const TArgs& args);
int LookupCommand(const TArgs& args);
int CheckCommand(const TArgs& args);
int SearchCommand(const TArgs& args);

// "tudien-tool: " + message, on stderr.
void Error(const std::string& message);
// True when args ask for help (-h, --help).
bool WantsHelp(const TArgs& args);

// Opens the dictionary in folder for the store; on failure says on stderr which file is
// missing or unusable. The settings section of its "BufferSize" is the folder's name
// without its leading "+". Commands that only read open it read-only, so that they work
// on a read-only medium. Changing commands wait for another writer with a message.
// nullptr on failure.
std::shared_ptr<TDictionary> OpenFolder(const std::string& folder, TOpenMode mode = TOpenMode::ReadWrite);
// Why the dictionary's last change failed, with the folder.
std::string StoreFailureText(const std::string& folder, const TStoreError& error);
// Writes to stdout; false (after saying so once) when the output cannot be written.
bool WriteOut(const std::string& bytes);
bool FlushOut();
// folder + "/" + file, for messages.
std::string InFolder(const std::string& folder, std::string_view file);

}  // namespace tudien::tool
