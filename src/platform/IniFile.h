// Initialisation files of the Windows kind: "[Section]" lines open sections, "Key=Value"
// lines hold values, section and key names compare without regard to ASCII case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tudien {

// Reads the file once when created; every write replaces the file at once, durably. A
// missing or unreadable file reads as empty, and reads then give the caller's default.
// Lines the object does not understand (comments, junk) are kept as they are on writing.
// A file that is the user's symlink is written through to the file it points at.
class TIniFile {
 public:
  // A value longer than this reads as missing (the caller's default) and is kept as it
  // is on writing: no setting needs more, and a file grown by a fault or by hand must not
  // cost every reader its size again and again.
  static constexpr std::size_t MaxValueBytes = 1 << 20;

  explicit TIniFile(std::string fileName);
  // For reading only: an overlong line is passed over as it is read, not kept.
  struct TReadOnly {};
  TIniFile(std::string fileName, TReadOnly);

  // The file as it stands now, parsed once for as long as it stays unchanged (the same
  // file, size and time): for readers that ask for each of many dictionaries.
  static std::shared_ptr<const TIniFile> Current(const std::string& fileName);

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // Decimal, or hexadecimal after "0x" or "$"; anything else, and values out of range,
  // give the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // its keys

  // Create the file and the section when missing. False when the file cannot be written.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

 private:
  struct TLine {
    std::string Text;
    std::string Section;  // for a section line: its name
    std::string Key;      // for a value line: its key
    std::string Value;
    enum { Other, SectionLine, ValueLine } Kind = Other;
  };

  TIniFile(std::string fileName, bool keepOverlong);
  // Index of the first line of the first section of that name, or -1.
  int FindSection(std::string_view section) const;
  // Index of the key's line in the section starting at line s, or -1.
  int FindKey(int s, std::string_view key) const;
  // One past the last line of the section that starts at line s.
  int SectionEnd(int s) const;
  bool Save() const;

  std::string FFileName;
  std::vector<TLine> FLines;
};

}  // namespace tudien
