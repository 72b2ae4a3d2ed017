// Builds the sample dictionary "Poetry" from its UTF-8 source (format described at the
// top of poetry.txt) and puts it beside the programs.
//
// Usage: tudien_make_sample SOURCE PROGRAM_FOLDER
//        tudien_make_sample --settings SETTINGS_FILE   (only the setting, for installing)
//
// The dictionary is made in a hidden folder and then moved into place, so a failed
// build never leaves a half-made "+Poetry". The settings file gets "Formated" only when
// the key is missing, so the user's own value survives a rebuild.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/IniFile.h"
#include "store/StoreConstants.h"
#include "store/dictools.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace fs = std::filesystem;
using namespace tudien;

namespace {

// DictionaryName serves as the dictionary's name, as the base of its folder name, and as the
// settings section that holds FormatedKey.
constexpr std::string_view DictionaryName = "Poetry";
constexpr std::string_view FormatedKey = "Formated";
constexpr std::string_view SettingsFile = "tudien.ini";
// Marked lines end in one byte that the renderer drops.
constexpr char TrailingByte = ' ';

enum class TKind { Marked, RichUnicode, RichVni };

// Parse fills the fields from Line to AttachmentLine; Encode fills EncodedWord and EncodedText.
// Sorting, import and the duplicate check use the encoded fields, and error messages use the line
// numbers.
struct TSourceEntry {
  int Line = 0;  // of its "@" line
  TKind Kind = TKind::Marked;
  std::string Word;                          // UTF-8, as written
  std::vector<std::pair<int, std::string>> Lines;  // line number, UTF-8 text
  std::string Attachment;
  int AttachmentLine = 0;
  std::string EncodedWord;
  std::string EncodedText;
};

struct TBuildError {
  int Line;
  std::string Message;
};

// Lists each character as its glyph and code. For example U+20AC gives "'€' (U+20AC)", and several
// characters are joined with ", ".
std::string Describe(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    if (!out.empty()) out += ", ";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    out += "'" + EncodeUtf8(std::u32string_view(&c, 1)) + "' (" + code + ")";
  }
  return out;
}

// One-byte VNI that decodes back to the same text: the code keeps some capitals on ASCII
// punctuation, so a typed '{' would come back as a letter.
std::string EncodeOneByte(int line, std::string_view utf8, std::string_view what) {
  // Any U+FFFD counts as a decoding failure, so a source that writes U+FFFD itself is refused too.
  std::u32string text = DecodeUtf8(utf8);
  if (text.find(U'\uFFFD') != std::u32string::npos) throw TBuildError{line, std::string(what) + " is not valid UTF-8"};
  TEncoded encoded = UnicodeToOneByte(text);
  if (!encoded.Ok())
    throw TBuildError{line, std::string(what) + " has characters the one-byte VNI code cannot hold: " +
                                Describe(encoded.Unencodable)};
  // The round trip catches text that encodes without error but reads back differently.
  if (OneByteToUnicode(encoded.Bytes) != text)
    throw TBuildError{line, std::string(what) + " has ASCII punctuation that the one-byte VNI code reads as a letter"};
  // Marked words and lines are refused a backslash as well.
  if (encoded.Bytes.find('\\') != std::string::npos)
    throw TBuildError{line, std::string(what) + " has a backslash, which rich text would take as a control word"};
  return encoded.Bytes;
}

// RTF stays 7-bit: letters outside ASCII become \uN escapes, or two-byte VNI bytes as
// \'hh escapes for a VNI font run.
std::string EncodeRtf(int line, std::string_view utf8, bool vni) {
  // ASCII passes through unchanged, so the source lines themselves carry the RTF control words and
  // braces.
  std::u32string text = DecodeUtf8(utf8);
  if (text.find(U'\uFFFD') != std::u32string::npos) throw TBuildError{line, "rich text is not valid UTF-8"};
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (vni) {
      // Each character is encoded on its own. Bytes below 0x80 are written raw and the others as
      // lowercase hex escapes, so byte 0xC1 becomes \'c1.
      TEncoded encoded = UnicodeToTwoByte(std::u32string_view(&c, 1));
      if (!encoded.Ok()) throw TBuildError{line, "rich text has a character the two-byte VNI code cannot hold: " + Describe(encoded.Unencodable)};
      for (unsigned char b : encoded.Bytes) {
        char hex[8];
        if (b < 0x80) {
          out += static_cast<char>(b);
        } else {
          std::snprintf(hex, sizeof hex, "\\'%02x", b);
          out += hex;
        }
      }
    } else {
      if (c > 0xFFFF) throw TBuildError{line, "rich text has a character outside the basic plane: " + Describe(std::u32string(1, c))};
      // RTF writes \uN as a signed 16-bit number; '?' is the one-character fallback.
      int n = c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c);
      out += "\\u" + std::to_string(n) + "?";
    }
  }
  return out;
}

// A document that begins with "{\rtf" and whose outermost group closes at its last byte.
void CheckRtf(const TSourceEntry& e, const std::string& rtf) {
  if (rtf.rfind("{\\rtf", 0) != 0) throw TBuildError{e.Line, "rich text does not begin with {\\rtf"};
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    char c = rtf[i];
    if (c == '\\') {
      ++i;  // an escaped brace or backslash is text
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Since the text starts with "{", the depth returns to 0 only when that first group closes,
      // and it must do so at the last byte.
      if (--depth == 0 && i + 1 != rtf.size()) throw TBuildError{e.Line, "rich text goes on after its closing brace"};
      if (depth < 0) throw TBuildError{e.Line, "rich text closes a group it never opened"};
    }
  }
  if (depth != 0) throw TBuildError{e.Line, "rich text does not close all its groups"};
}

void Encode(TSourceEntry& e) {
  e.EncodedWord = EncodeOneByte(e.Line, e.Word, "the word");
  // The encoded word must already be in the form NormalizeWordSpaces gives, so spacing is checked
  // after encoding.
  if (e.EncodedWord != NormalizeWordSpaces(e.EncodedWord))
    throw TBuildError{e.Line, "the word has leading, trailing or doubled spaces"};
  // The 1 to 255 limit counts one-byte VNI bytes, not UTF-8 bytes.
  if (e.EncodedWord.empty() || e.EncodedWord.size() > 255) throw TBuildError{e.Line, "the word must have 1 to 255 bytes"};
  if (e.Lines.empty()) throw TBuildError{e.Line, "the entry has no text"};

  std::string text;
  if (e.Kind == TKind::Marked) {
    if (e.Lines.front().second.rfind('*', 0) != 0) throw TBuildError{e.Lines.front().first, "marked text must begin with a '*' headword line"};
    for (const auto& [line, utf8] : e.Lines) {
      // Lines are joined with CRLF, and every line gets TrailingByte, including the last. For
      // example, "*a" and "b" become "*a \r\nb ".
      if (!text.empty()) text += "\r\n";
      text += EncodeOneByte(line, utf8, "the line");
      text += TrailingByte;
    }
  } else {
    for (const auto& [line, utf8] : e.Lines) {
      if (!text.empty()) text += "\r\n";
      // All lines are checked as one RTF document, so a group may open on one line and close on
      // another.
      text += EncodeRtf(line, utf8, e.Kind == TKind::RichVni);
    }
    CheckRtf(e, text);
    // "VNI-" may appear anywhere in the text to satisfy this check.
    if (e.Kind == TKind::RichVni && text.find("VNI-") == std::string::npos)
      throw TBuildError{e.Line, "two-byte VNI text needs a VNI font in the font table"};
  }
  e.EncodedText = std::move(text);
}

// Every physical line is counted, blank and '#' ones included, so line numbers match the source. A
// CR is stripped for CRLF files. Blank lines and lines starting with '#' never reach an entry's
// text.
std::vector<TSourceEntry> Parse(const std::string& source) {
  std::vector<TSourceEntry> entries;
  std::istringstream in(source);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    if (text[0] != '@') {
      if (entries.empty()) throw TBuildError{line, "text before the first entry"};
      entries.back().Lines.emplace_back(line, text);
      continue;
    }
    std::size_t space = text.find(' ');
    // "@word xin" gives keyword "word" and rest "xin". A bare "@word" gives an empty word, which
    // Encode refuses.
    std::string keyword = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    std::string rest = space == std::string::npos ? std::string() : text.substr(space + 1);
    if (keyword == "attach") {
      if (entries.empty()) throw TBuildError{line, "@attach before the first entry"};
      if (!entries.back().Attachment.empty()) throw TBuildError{line, "an entry holds one attachment"};
      entries.back().Attachment = rest;
      entries.back().AttachmentLine = line;
      continue;
    }
    TSourceEntry e;
    e.Line = line;
    e.Word = rest;
    if (keyword == "word") {
      e.Kind = TKind::Marked;
    } else if (keyword == "rtf") {
      e.Kind = TKind::RichUnicode;
    } else if (keyword == "vni") {
      e.Kind = TKind::RichVni;
    } else {
      throw TBuildError{line, "unknown directive @" + keyword};
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

bool ReadFile(const fs::path& path, std::string& contents) {
  // Binary mode keeps every byte. The function returns false when the file cannot be opened or a
  // read fails.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Makes the dictionary in folder; the entries are sorted and encoded.
bool BuildDictionary(const fs::path& folder, const std::vector<TSourceEntry>& entries, const fs::path& sourceFolder,
                     const std::string& sourceName) {
  if (!CreateDictionaryFiles(folder.string(), DictionaryName)) {
    std::fprintf(stderr, "%s: cannot create the dictionary files in %s\n", sourceName.c_str(), folder.c_str());
    return false;
  }
  // If opening fails, the steps below are skipped through ok, but CloseDictionary still runs.
  bool ok = OpenDictionaryFolder(folder.string(), DictionaryName);
  if (!ok) std::fprintf(stderr, "%s: cannot open the new dictionary in %s\n", sourceName.c_str(), folder.c_str());
  std::vector<TImportEntry> import;
  // The import keeps the order of entries, so s.Entry and the index passed to ImportAttachment
  // point back into entries. main has already sorted them.
  for (const TSourceEntry& e : entries) import.push_back({e.EncodedWord, e.EncodedText, true});
  std::vector<TImportSkipped> skipped;
  if (ok && !ImportEntries(import, skipped)) {
    std::fprintf(stderr, "%s: writing the entries failed\n", sourceName.c_str());
    ok = false;
  }
  for (const TImportSkipped& s : skipped) {
    const char* why = s.Reason == TImportSkip::Duplicate ? "a duplicate word"
                      : s.Reason == TImportSkip::BadWord ? "an unusable word"
                                                         : "a text too long";
    std::fprintf(stderr, "%s:%d: the store refused the entry: %s\n", sourceName.c_str(), entries[s.Entry].Line, why);
    ok = false;
  }
  // Attachments are imported only while everything before has succeeded, and their paths are
  // resolved against the source's folder.
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    const TSourceEntry& e = entries[i];
    if (e.Attachment.empty()) continue;
    fs::path file = sourceFolder / e.Attachment;
    if (!ImportAttachment(static_cast<int>(i), file.string())) {
      std::fprintf(stderr, "%s:%d: cannot attach %s\n", sourceName.c_str(), e.AttachmentLine, file.c_str());
      ok = false;
    }
  }
  CloseDictionary();
  return ok;
}

// The old folder steps aside before the new one takes its name, then goes.
bool MoveIntoPlace(const fs::path& built, const fs::path& target, const fs::path& old) {
  std::error_code ec;
  // The first error stops the move. A leftover ".old" folder that cannot be removed leaves ec set,
  // and then no rename is tried.
  fs::remove_all(old, ec);
  if (fs::exists(target)) fs::rename(target, old, ec);
  if (!ec) fs::rename(built, target, ec);
  if (ec) {
    std::fprintf(stderr, "cannot move %s to %s: %s\n", built.c_str(), target.c_str(), ec.message().c_str());
    return false;
  }
  // An error in this last cleanup is ignored; the new dictionary is already in place.
  fs::remove_all(old, ec);
  return true;
}

bool WriteFormated(const std::string& fileName) {
  TIniFile settings(fileName);
  // The value is written only when the key is missing.
  if (settings.ValueExists(DictionaryName, FormatedKey) || settings.WriteInteger(DictionaryName, FormatedKey, 1))
    return true;
  std::fprintf(stderr, "cannot write %s\n", fileName.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE PROGRAM_FOLDER\n       %s --settings SETTINGS_FILE\n", argv[0], argv[0]);
    return 2;
  }
  // This form touches only the settings file, and no dictionary is built.
  if (std::string_view(argv[1]) == "--settings") return WriteFormated(argv[2]) ? 0 : 1;
  const fs::path source = argv[1];
  const fs::path programFolder = argv[2];
  const std::string sourceName = source.string();

  std::vector<TSourceEntry> entries;
  try {
    std::string contents;
    if (!ReadFile(source, contents)) throw TBuildError{0, "cannot read the file"};
    entries = Parse(contents);
    // The first error in any entry stops the whole build, before anything is written.
    for (TSourceEntry& e : entries) Encode(e);
  } catch (const TBuildError& error) {
    std::fprintf(stderr, "%s:%d: %s\n", sourceName.c_str(), error.Line, error.Message.c_str());
    return 1;
  }

  // The stable sort keeps collation-equal words in source order, so each duplicate is reported
  // against the earlier line.
  std::stable_sort(entries.begin(), entries.end(), [](const TSourceEntry& a, const TSourceEntry& b) {
    return CompareVnText(a.EncodedWord, b.EncodedWord) == '<';
  });
  bool unique = true;
  // Every equal pair is reported, not just the first one.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (CompareVnText(entries[i - 1].EncodedWord, entries[i].EncodedWord) == '=') {
      std::fprintf(stderr, "%s:%d: the word equals the word of line %d under the collation\n", sourceName.c_str(),
                   entries[i].Line, entries[i - 1].Line);
      unique = false;
    }
  }
  if (!unique) return 1;

  std::error_code ec;
  fs::create_directories(programFolder, ec);
  const std::string folderName = DictionaryFolderPrefix + ToDigitForm(DictionaryName);
  const fs::path target = programFolder / folderName;
  const fs::path built = programFolder / ("." + folderName + ".new");
  const fs::path old = programFolder / ("." + folderName + ".old");
  // Clears a hidden build folder left by an earlier failed run, since create_directory returns
  // false for a folder that already exists.
  fs::remove_all(built, ec);
  if (!fs::create_directory(built, ec)) {
    std::fprintf(stderr, "cannot create %s: %s\n", built.c_str(), ec.message().c_str());
    return 1;
  }
  // On failure the half-made folder is removed, so the target is never touched.
  if (!BuildDictionary(built, entries, source.parent_path(), sourceName)) {
    fs::remove_all(built, ec);
    return 1;
  }
  if (!MoveIntoPlace(built, target, old)) return 1;

  // The settings are written only after the dictionary is in place.
  return WriteFormated((programFolder / SettingsFile).string()) ? 0 : 1;
}
