/*
 * Keeps two lists of entries: the trail, whose current index Back and Forward move, and the
 * lookups, newest first and each held once. Note adds to both, and both lists are capped at
 * MaxEntries. SavedLookups writes the lookups as one settings line, and RestoreLookups reads such
 * a line back. The helpers above the class do the escaping and splitting for that line.
 */
#include "mainwindow/History.h"

#include <algorithm>

namespace tudien {
namespace {

// Fields and entries are separated by ',' and ';'; these, '%' and every byte that a
// settings line could take for something else (spaces at its ends, control bytes, bytes
// above ASCII) are written %XX.
void Escape(std::string& out, std::string_view field) {
  static const char Hex[] = "0123456789ABCDEF";
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    // Examples: a space (0x20) becomes "%20" and ';' (0x3B) becomes "%3B", so no separator is left
    // inside a field.
    if (b <= 0x20 || b >= 0x7F || c == '%' || c == ',' || c == ';') {
      out += '%';
      out += Hex[b >> 4];
      out += Hex[b & 15];
    } else {
      out += c;
    }
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // A '%' needs two more characters after it, so a field ending in "%4" is rejected whole.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexValue(field[i + 1]), low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Upper and lower case digits are both taken: "%3b" and "%3B" both give 3*16+11 = 59.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Keeps empty parts: "a;;b" gives three parts, and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

void THistory::Note(const THistoryEntry& entry) {
  if (entry.Word.empty()) return;
  // FAt is read only when the trail has entries, because it means nothing on an empty trail.
  if (!FTrail.empty() && FTrail[FAt] == entry) return;
  if (!FTrail.empty()) FTrail.resize(FAt + 1);
  FTrail.push_back(entry);
  // Dropping the oldest entry shifts every index down by one, so FAt is recomputed from the size.
  // Example: 100 entries with FAt 99 become 101, then 100 again, and FAt is 99.
  if (FTrail.size() > MaxEntries) FTrail.erase(FTrail.begin());
  FAt = FTrail.size() - 1;

  std::erase(FLookups, entry);
  FLookups.insert(FLookups.begin(), entry);
  if (FLookups.size() > MaxEntries) FLookups.resize(MaxEntries);
}

std::optional<THistoryEntry> THistory::Back() {
  if (!CanGoBack()) return std::nullopt;
  return FTrail[--FAt];
}

bool THistory::CanGoBackFrom(const std::optional<THistoryEntry>& shown) const {
  // When the shown entry is not the current one, or nothing is shown, Back goes to the current
  // entry without moving FAt.
  return !FTrail.empty() && (shown != FTrail[FAt] || CanGoBack());
}

std::optional<THistoryEntry> THistory::BackFrom(const std::optional<THistoryEntry>& shown) {
  if (!FTrail.empty() && shown != FTrail[FAt]) return FTrail[FAt];
  return Back();
}

std::optional<THistoryEntry> THistory::Forward() {
  if (!CanGoForward()) return std::nullopt;
  return FTrail[++FAt];
}

std::string THistory::SavedLookups() const {
  std::string line;
  for (const THistoryEntry& e : FLookups) {
    if (!line.empty()) line += ';';
    line += e.Everywhere ? "*," : "=,";
    Escape(line, e.Folder);
    line += ',';
    Escape(line, e.Word);
  }
  return line;
}

void THistory::RestoreLookups(std::string_view saved) {
  FLookups.clear();
  if (saved.empty()) return;
  for (std::string_view item : Split(saved, ';')) {
    // Items past the cap are ignored; a duplicate keeps its first place, which is the later
    // lookup.
    if (FLookups.size() == MaxEntries) break;
    const std::vector<std::string_view> fields = Split(item, ',');
    // A malformed item is skipped, and the rest of the line is still read.
    if (fields.size() != 3 || (fields[0] != "=" && fields[0] != "*")) continue;
    std::optional<std::string> folder = Unescape(fields[1]), word = Unescape(fields[2]);
    if (!folder || !word || word->empty()) continue;
    THistoryEntry entry{std::move(*folder), std::move(*word), fields[0] == "*"};
    if (std::find(FLookups.begin(), FLookups.end(), entry) == FLookups.end()) FLookups.push_back(std::move(entry));
  }
}

}  // namespace tudien
