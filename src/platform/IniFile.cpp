/*
 * Reads an INI file once into a list of lines that keeps each line's text, so that a write changes
 * single lines and saves every other line as it was. Lookups trim section and key names and match
 * them without regard to ASCII case. Each write method edits the line list and then rewrites the
 * whole file through ReplaceFile. ReplaceFile writes a temporary beside the target, syncs it,
 * renames it over the target and syncs the folder. Current shares one read-only parse of a file
 * and reads it again when its device, inode, size or modification time changes.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <tuple>

namespace tudien {

namespace {

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Only ASCII A to Z fold to lower case; any other byte, UTF-8 included, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}


// "a/b/c.ini" gives "a/b", "/c.ini" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A settings file kept as a symlink (dotfiles kept elsewhere) is written through to the
// file it points at, so the link stays. Only the user's own link is followed, as the
// system does in shared folders; any other link, and one that points nowhere, is
// replaced like a file.
std::string WriteTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::getuid()) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// A new file beside `path` under a name nobody can guess, so that nothing planted at a
// known name is followed or overwritten. -1 on failure.
int CreateTemporary(const std::string& path, std::string& temp) {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // Each try draws 12 characters from the 36 letters and digits. O_EXCL makes a name already taken
  // fail with EEXIST, the only error that leads to another try, for at most 100 tries.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + ".";
    for (int i = 0; i < 12; ++i) temp.push_back(Letters[random() % (sizeof Letters - 1)]);
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A short write goes on from where it stopped and EINTR retries. A write of zero bytes counts
    // as failure, so the loop cannot spin.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SyncFile(int fd) {
  // fsync is retried only when a signal interrupted it.
  while (::fsync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool SyncFolder(const std::string& folder) {
  // Syncing the directory makes the new name from the rename durable; a folder that cannot be
  // opened gives false.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = SyncFile(fd);
  ::close(fd);
  return ok;
}

// Written beside, synced and renamed over, then the folder synced: at every moment the
// file is whole, old or new, also after a power cut.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // The temporary goes beside the resolved target, not beside the link, so the rename stays within
  // the target's folder and replaces the target while the link stays.
  const std::string target = WriteTarget(path);
  std::string temp;
  int fd = CreateTemporary(target, temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  // The replacement keeps the permissions the user gave the old file.
  struct stat st {};
  // Only an existing regular file passes on its mode; a file that is new keeps the mode open gave
  // the temporary, 0666 less the umask.
  if (ok && ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && SyncFile(fd);
  // Close always runs, and an error from close also fails the save.
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary is removed and the old file is left as it was.
  if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // After a rename that succeeded, a failing folder sync still returns false even though the new
  // file is in place.
  return SyncFolder(FolderOf(target));
}

}  // namespace

// Instances that can be written keep overlong lines whole; the read-only form, which Current uses,
// drops lines longer than MaxValueBytes.
TIniFile::TIniFile(std::string fileName) : TIniFile(std::move(fileName), true) {}

TIniFile::TIniFile(std::string fileName, TReadOnly) : TIniFile(std::move(fileName), false) {}

// A missing or unreadable file gives an empty line list. Comments, blanks and malformed lines are
// kept in file order with Kind left at its default, so Save writes them back.
TIniFile::TIniFile(std::string fileName, bool keepOverlong) : FFileName(std::move(fileName)) {
  std::ifstream in(FFileName, std::ios::binary);
  std::string text;
  // Without keeping them, overlong lines are read a piece at a time and dropped.
  auto next = [&] {
    // getline into the 4096-byte piece sets failbit when 4095 characters fill it before a newline.
    // That is a cut piece: the error is cleared and reading goes on. gcount includes the newline
    // it consumed, so one character is taken off unless the piece was cut or ended at end of file.
    // Once text passes MaxValueBytes, later pieces are read but not appended, and the caller then
    // skips the line.
    if (keepOverlong) return static_cast<bool>(std::getline(in, text));
    text.clear();
    char piece[4096];
    for (;;) {
      in.getline(piece, sizeof piece);
      const std::streamsize got = in.gcount();
      const bool cut = in.fail() && !in.eof() && got == static_cast<std::streamsize>(sizeof piece) - 1;
      if (cut) in.clear();
      // Nothing read and the stream spent means the file ended: the last line counts only if
      // earlier pieces gave it text.
      if (got == 0 && !in) return !text.empty();
      if (text.size() <= MaxValueBytes) text.append(piece, static_cast<std::size_t>(got - (cut ? 0 : (in.eof() ? 0 : 1))));
      if (!cut) return true;
    }
  };
  while (next()) {
    if (!keepOverlong && text.size() > MaxValueBytes) continue;
    TLine line;
    // A CRLF line loses its carriage return before parsing, and Text keeps the line without it.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line.Text = text;
    std::string_view t = Trim(text);
    // A line that starts with '[' but has no ']' stays plain text, and anything after the ']' is
    // ignored.
    if (!t.empty() && t.front() == '[') {
      std::size_t close = t.find(']');
      if (close != std::string_view::npos) {
        line.Kind = TLine::SectionLine;
        line.Section = std::string(Trim(t.substr(1, close - 1)));
      }
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.size() <= MaxValueBytes) {
      std::size_t eq = t.find('=');
      // The split is at the first '=', so "Path = a=b" gives key "Path" and value "a=b". A line
      // starting with '=' has no key and is not a value.
      if (eq != std::string_view::npos && eq > 0) {
        line.Kind = TLine::ValueLine;
        line.Key = std::string(Trim(t.substr(0, eq)));
        std::string_view v = Trim(t.substr(eq + 1));
        // A value in matching quotes reads without them, as the Windows API does.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
          v = v.substr(1, v.size() - 2);
        line.Value = std::string(v);
      }
    }
    FLines.push_back(std::move(line));
  }
}

std::shared_ptr<const TIniFile> TIniFile::Current(const std::string& fileName) {
  using TStamp = std::tuple<dev_t, ino_t, off_t, long long, long>;
  static std::mutex mutex;
  static std::string cachedName;
  static TStamp cachedStamp;
  static std::shared_ptr<const TIniFile> cached;
  struct stat st {};
  TStamp stamp{};
  if (::stat(fileName.c_str(), &st) == 0)
    stamp = {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  std::lock_guard lock(mutex);
  if (!cached || cachedName != fileName || cachedStamp != stamp) {
    cached = std::make_shared<const TIniFile>(fileName, TReadOnly{});
    cachedName = fileName;
    cachedStamp = stamp;
  }
  return cached;
}

int TIniFile::FindSection(std::string_view section) const {
  // The first section of a name wins; a later section of the same name is never read or written by
  // name.
  for (std::size_t i = 0; i < FLines.size(); ++i)
    if (FLines[i].Kind == TLine::SectionLine && SameName(FLines[i].Section, Trim(section))) return static_cast<int>(i);
  return -1;
}

int TIniFile::SectionEnd(int s) const {
  // Returns the index of the next section header, or the line count, so the section's body runs
  // from s+1 to end-1.
  int i = s + 1;
  while (i < static_cast<int>(FLines.size()) && FLines[i].Kind != TLine::SectionLine) ++i;
  return i;
}

int TIniFile::FindKey(int s, std::string_view key) const {
  int end = SectionEnd(s);
  // Only the first matching key within the section counts.
  for (int i = s + 1; i < end; ++i)
    if (FLines[i].Kind == TLine::ValueLine && SameName(FLines[i].Key, Trim(key))) return i;
  return -1;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  int s = FindSection(section);
  int k = s < 0 ? -1 : FindKey(s, key);
  return k < 0 ? std::string(defaultValue) : FLines[k].Value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  // Takes an optional sign, then decimal digits, or hex digits after 0x, 0X or $. "$FF" gives 255
  // and "-0x10" gives -16. Any other character, a number with no digits ("+" or "0x"), or a value
  // beyond int gives the default.
  int s = FindSection(section);
  int k = s < 0 ? -1 : FindKey(s, key);
  if (k < 0) return defaultValue;
  std::string v = FLines[k].Value;
  int base = 10;
  std::size_t start = 0;
  bool negative = false;
  if (start < v.size() && (v[start] == '-' || v[start] == '+')) negative = v[start++] == '-';
  if (v.compare(start, 2, "0x") == 0 || v.compare(start, 2, "0X") == 0) {
    base = 16;
    start += 2;
  } else if (v.compare(start, 1, "$") == 0) {
    base = 16;
    start += 1;
  }
  if (start >= v.size()) return defaultValue;
  long long value = 0;
  for (std::size_t i = start; i < v.size(); ++i) {
    char c = v[i];
    int d = c >= '0' && c <= '9'                 ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) return defaultValue;
    value = value * base + d;
    // The running value is allowed just past INT_MAX so that "-2147483648" still reaches INT_MIN,
    // and the cut-off keeps long long from overflowing.
    if (value > static_cast<long long>(INT_MAX) + 1) return defaultValue;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return defaultValue;
  return static_cast<int>(value);
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TLine& l : FLines)
    if (l.Kind == TLine::SectionLine) names.push_back(l.Section);
  return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  int s = FindSection(section);
  if (s < 0) return keys;
  for (int i = s + 1, end = SectionEnd(s); i < end; ++i)
    if (FLines[i].Kind == TLine::ValueLine) keys.push_back(FLines[i].Key);
  return keys;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // The line is rebuilt from the trimmed key and the value as given, so the old line's spacing is
  // lost. The value is written without quotes, and reading trims it again.
  TLine line;
  line.Kind = TLine::ValueLine;
  line.Key = std::string(Trim(key));
  line.Value = std::string(value);
  line.Text = line.Key + "=" + line.Value;
  int s = FindSection(section);
  if (s < 0) {
    // A new section goes at the end of the file, after a blank line unless the file already ends
    // in one.
    if (!FLines.empty() && !Trim(FLines.back().Text).empty()) FLines.push_back(TLine{});
    TLine head;
    head.Kind = TLine::SectionLine;
    head.Section = std::string(Trim(section));
    head.Text = "[" + head.Section + "]";
    FLines.push_back(std::move(head));
    FLines.push_back(std::move(line));
    return Save();
  }
  int k = FindKey(s, key);
  if (k >= 0) {
    // Replacing the first matching key keeps its place in the section.
    FLines[k] = std::move(line);
    return Save();
  }
  // After the section's last non-blank line, so that blank separators stay below it.
  int at = SectionEnd(s);
  while (at > s + 1 && Trim(FLines[at - 1].Text).empty()) --at;
  // With "[A]", "x=1", a blank line and "[B]", a new key y lands right after x=1, and the blank
  // line stays before [B].
  FLines.insert(FLines.begin() + at, std::move(line));
  return Save();
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  int s = FindSection(section);
  int k = s < 0 ? -1 : FindKey(s, key);
  // Deleting a key that is not there succeeds without writing the file.
  if (k < 0) return true;
  FLines.erase(FLines.begin() + k);
  return Save();
}

bool TIniFile::EraseSection(std::string_view section) {
  int s = FindSection(section);
  if (s < 0) return true;
  // Removes the header and every line up to the next header, comments and blank lines included.
  FLines.erase(FLines.begin() + s, FLines.begin() + SectionEnd(s));
  return Save();
}

bool TIniFile::Save() const {
  std::string text;
  // Each line is written back from its Text plus '\n', so a saved file has LF endings and ends in
  // a newline.
  for (const TLine& l : FLines) text += l.Text + '\n';
  return ReplaceFile(FFileName, text);
}

}  // namespace tudien
