// The import as tudien-tool runs it: by the full tool, which links the markup parser.
// tudien-tool itself does without it, so that the commands that only read start without
// loading that library and ICU with it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Tool.h"
#include "platform/ProgramFolder.h"

namespace tudien::tool {

namespace {

constexpr char FullToolName[] = TUDIEN_FULL_TOOL;

// Beside tudien-tool (the build, the portable folder), else where the system layout
// puts it: /usr/lib/tudien/ for /usr/bin/tudien-tool.
std::string FullToolPath() {
  const std::string folder = FolderOf(ExecutablePath());
  if (folder.empty()) return {};
  for (const std::string& path : {folder + FullToolName, folder + "../lib/tudien/" + FullToolName})
    if (access(path.c_str(), X_OK) == 0) return path;
  return {};
}

// Replaces this process by the full tool, so that the process id, the standard streams,
// the limits and the exit status are the caller's as before; returns only on failure.
int RunFullTool(const std::string& command, const TArgs& args) {
  const std::string path = FullToolPath();
  if (path.empty()) {
    Error(command + " needs " + FullToolName + ", which is not beside tudien-tool nor in ../lib/tudien/");
    return ExitFailure;
  }
  // The settings file that this process chose, so that the full tool, from its own
  // folder, reads the same BufferSize and Formated.
  const std::string settings = SettingsFileName();
  std::vector<std::string> words{path};
  if (!settings.empty()) words.insert(words.end(), {"--settings", settings});
  words.push_back(command);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  Error("cannot run " + path + ": " + std::strerror(errno));
  return ExitFailure;
}

}  // namespace

int ImportCommand(const TArgs& args) { return RunFullTool("import", args); }

}  // namespace tudien::tool
