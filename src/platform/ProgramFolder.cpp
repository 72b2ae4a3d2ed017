/*
 * Finds the running executable through /proc/self/exe and derives from it the default shelf folder
 * and settings file name. Each setter stores an override in a file-local string, and each getter
 * returns that string when it is not empty; otherwise it reads the executable's path again.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <vector>

namespace tudien {

namespace {

std::string GProgramFolder;
std::string GSettingsFileName;

}  // namespace

std::string ExecutablePath() {
  // The link's target can be any length; grow until readlink no longer fills the buffer.
  std::vector<char> buf(256);
  for (;;) {
    // readlink writes no terminating NUL and silently truncates, so a result that fills the buffer
    // may be cut and is read again into a buffer twice the size.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramFolder() {
  if (!GProgramFolder.empty()) return GProgramFolder;
  return FolderOf(ExecutablePath());
}

void SetProgramFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  GProgramFolder = std::move(folder);
}

std::string SettingsFileName() {
  if (!GSettingsFileName.empty()) return GSettingsFileName;
  std::string exe = ExecutablePath();
  if (exe.empty()) return {};
  std::size_t slash = exe.rfind('/');
  std::size_t dot = exe.rfind('.');
  // "/opt/td/app.bin" gives "/opt/td/app.ini". A dot in a folder name ("/a.b/app") or at the start
  // of the name ("/opt/.app") is kept, giving "/a.b/app.ini" and "/opt/.app.ini".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) exe.resize(dot);
  return exe + ".ini";
}

void SetSettingsFileName(std::string fileName) { GSettingsFileName = std::move(fileName); }

}  // namespace tudien
