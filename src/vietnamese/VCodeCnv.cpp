/*
 * Converts text from one legacy Vietnamese code to another using code tables read from files, one
 * letter per entry. SetSourceCode builds a trie of the source letters and SetDestCode a numbered
 * array of their replacements; entry numbers join the two. Each setter ends in BuildDirect, which
 * marks every byte as either a ready output or one that needs the trie walk. Convert works on the
 * member streams or on a string pair, and does nothing until a destination code is set.
 */
#include "vietnamese/VCodeCnv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tudien {
namespace {

constexpr unsigned char CR = '\r', LF = '\n', Space = ' ';

// Empty until SetCodeTableFolder is called; CodeTableFolder then falls back to a folder beside the
// executable.
std::filesystem::path& ConfiguredTableFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

void SetCodeTableFolder(std::filesystem::path folder) { ConfiguredTableFolder() = std::move(folder); }

std::filesystem::path CodeTableFolder() {
  if (!ConfiguredTableFolder().empty()) return ConfiguredTableFolder();
  std::error_code ec;
  // /proc/self/exe names the running program on Linux; when it cannot be read, the current
  // directory is used instead.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::current_path() : exe.parent_path()) / CodeTableFolderName;
}

TVnCodeConverter::TVnCodeConverter(std::filesystem::path tableFolder) : TableFolder(std::move(tableFolder)) {}

std::string TVnCodeConverter::ReadTable(std::string_view name) const {
  auto path = TableFolder / (std::string(name) + std::string(CodeTableExtension));
  std::ifstream f(path, std::ios::binary);
  // errno from the failed open supplies the reason in the message.
  if (!f) throw EFOpenError("Cannot open file " + Quoted(path) + ". " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EFOpenError("Cannot read file " + Quoted(path) + ".");
  return bytes;
}

// Every source structure is reset and Direct rebuilt before the file is read. An empty or unknown
// name therefore leaves a converter that passes bytes through, and a file that cannot be read or
// fails a check throws with the new name set but no source letters.
void TVnCodeConverter::SetSourceCode(std::string_view name) {
  FSourceCode = name;
  SourceTrie.clear();
  SourceBytes.reset();
  TopNode.fill(0);
  BuildDirect();
  if (name.empty() || name == CodeUnknown) return;

  const std::string file = ReadTable(name);
  const auto path = TableFolder / (std::string(name) + std::string(CodeTableExtension));
  auto refuse = [&](std::size_t entry, const std::string& what) {
    throw ECodeTableError("Code table " + Quoted(path) + ": entry " + std::to_string(entry) + " " + what);
  };

  // Split into entries first, so that a bad table is refused before anything is built.
  std::vector<std::string_view> entries;
  std::string_view rest = file;
  while (!rest.empty()) {
    // Runs of CR, LF and space separate entries, so blank lines add no number; entries are
    // numbered from 1 in file order.
    std::size_t start = rest.find_first_not_of("\r\n ");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::size_t end = std::min(rest.find_first_of("\r\n "), rest.size());
    std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end);
    const std::size_t number = entries.size() + 1;
    if (number > MaxCodeLetters) refuse(number, "is beyond the 146 letters a table may hold");
    if (entry.size() > MaxCodeLetterBytes) refuse(number, "is longer than 15 bytes");
    // An entry equal to, or a prefix of, an earlier one is refused, but an earlier entry may be a
    // prefix of this one. With "ab" listed after "a", both letters exist and the walk picks the
    // longer; "a" listed after "ab" is refused.
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].starts_with(entry))
        refuse(number, (entry.size() == entries[k].size() ? "repeats entry " : "begins entry ") + std::to_string(k + 1));
    }
    entries.push_back(entry);
  }

  // Nodes sit in a flat array: a node's first child is at the next index, siblings are chained
  // through Next, and index 0 doubles as the null link. Each letter ends in a CR node holding its
  // entry number; CR never occurs inside an entry, so it cannot be mistaken for a data byte.
  std::vector<TNode> trie(1);  // node 0 is unused
  std::bitset<256> bytes;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    std::string_view entry = entries[k];
    // The top level begins at node 1 once the first entry is in.
    std::size_t node = trie.size() > 1 ? 1 : 0;
    std::size_t i = 0;
    // Follow the letters already in the trie as far as this entry agrees with them.
    while (node != 0 && i < entry.size()) {
      auto b = static_cast<unsigned char>(entry[i]);
      std::size_t last = node;
      while (node != 0 && trie[node].Char != b) {
        last = node;
        node = trie[node].Next;
      }
      if (node == 0) {
        // No sibling matches this byte, so the last sibling is linked to the index where the rest
        // of the entry is about to be appended, one node per byte.
        trie[last].Next = static_cast<std::uint16_t>(trie.size());
        break;
      }
      bytes.set(b);
      // A matched node's children start right after it.
      node = node + 1;
      ++i;
    }
    for (; i < entry.size(); ++i) {
      auto b = static_cast<unsigned char>(entry[i]);
      bytes.set(b);
      trie.push_back({b, 0, 0});
    }
    trie.push_back({CR, 0, static_cast<std::uint8_t>(k + 1)});
  }

  SourceTrie = std::move(trie);
  SourceBytes = bytes;
  if (SourceTrie.size() > 1) {
    // TopNode maps each byte to its top-level node, so the walk's first step needs no sibling
    // scan.
    for (std::size_t n = 1; n != 0; n = SourceTrie[n].Next) TopNode[SourceTrie[n].Char] = static_cast<std::uint16_t>(n);
  }
  BuildDirect();
}

void TVnCodeConverter::SetDestCode(std::string_view name) {
  FDestCode = name;
  DestTable.fill({});
  BuildDirect();
  if (name.empty()) return;

  const std::string file = ReadTable(name);
  const auto path = TableFolder / (std::string(name) + std::string(CodeTableExtension));
  // Unlike the source, letters are counted by position: each CR or space starts the next letter
  // and LF is ignored. CR LF therefore counts once, and empty entries keep their number.
  std::array<TDestLetter, MaxCodeLetters + 1> table{};
  std::size_t letter = 1;
  for (char ch : file) {
    auto b = static_cast<unsigned char>(ch);
    if (b == LF) continue;
    if (b == CR || b == Space) {
      ++letter;
      continue;
    }
    if (letter > MaxCodeLetters)
      throw ECodeTableError("Code table " + Quoted(path) + ": entry " + std::to_string(letter) +
                            " is beyond the 146 letters a table may hold");
    TDestLetter& d = table[letter];
    if (d.Length == MaxCodeLetterBytes)
      throw ECodeTableError("Code table " + Quoted(path) + ": entry " + std::to_string(letter) +
                            " is longer than 15 bytes");
    d.Bytes[d.Length++] = ch;
  }
  // The table is assigned only after the whole file passes, so a refused file leaves the table
  // cleared.
  DestTable = table;
  BuildDirect();
}

// Each byte falls into one of three cases. It begins no source letter and copies itself; it is a
// one-byte letter that no longer letter extends and copies its destination letter, possibly empty;
// or it needs the walk (Length -1). DirectMaxLength, the longest such output, sizes the fast
// path's room.
void TVnCodeConverter::BuildDirect() {
  DirectMaxLength = 1;
  for (int b = 0; b < 256; ++b) {
    TDirect& d = Direct[b];
    d = {};
    std::uint16_t top = TopNode[b];
    if (top == 0) {
      d.Bytes[0] = static_cast<char>(b);
      d.Length = 1;
      continue;
    }
    const TNode& child = SourceTrie[top + 1];
    if (child.Char != CR || child.Next != 0) {
      d.Length = -1;
      continue;
    }
    std::string_view letter = DestTable[child.Letter].View();
    std::copy(letter.begin(), letter.end(), d.Bytes.begin());
    d.Length = static_cast<std::int8_t>(letter.size());
    DirectMaxLength = std::max(DirectMaxLength, letter.size());
  }
}

bool TVnCodeConverter::Convert() {
  // With no destination code set, nothing is converted and the streams stay as they are.
  if (FDestCode.empty()) return false;
  std::string out;
  std::string_view in = InStream.Data();
  // An unknown source, or one equal to the destination, is copied as it stands.
  if (FSourceCode == CodeUnknown || FSourceCode == FDestCode)
    out.assign(in);
  else
    ConvertBytes(in, out);
  // Both streams are left at position 0, so the caller reads the output from its start.
  InStream.Seek(0);
  OutStream.Clear();
  OutStream.Bytes() = std::move(out);
  OutStream.Seek(0);
  return true;
}

bool TVnCodeConverter::Convert(std::string_view in, std::string& out) const {
  if (FDestCode.empty()) return false;
  out.clear();
  if (FSourceCode == CodeUnknown || FSourceCode == FDestCode)
    out.assign(in);
  else
    ConvertBytes(in, out);
  return true;
}

// The walk: at each point the longest source letter wins. A letter whose terminator has
// siblings stays pending while a longer letter may follow; when none does, the letter is
// written and the bytes read after it are read again from the top level.
void TVnCodeConverter::ConvertBytes(std::string_view in, std::string& out) const {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();

  // The output string serves as a buffer with slack; `written` is its real length.
  std::size_t written = out.size();
  auto room = [&out, &written](std::size_t extra) {
    if (written + extra > out.size()) out.resize(std::max(out.size() * 2, written + extra));
  };
  auto append = [&](std::string_view bytes) {
    room(bytes.size());
    std::memcpy(out.data() + written, bytes.data(), bytes.size());
    written += bytes.size();
  };
  // A first estimate that includes one whole slot past the end; room() doubles the string whenever
  // more is needed.
  room(n + n / 2 + sizeof(TDirect::Bytes));

  std::size_t pos = 0;
  while (pos < n) {
    // Fast run over bytes that need no walk: each copies a whole 16-byte slot and
    // advances by its letter's length.
    while (pos < n) {
      const std::size_t end = std::min(n, pos + 4096);
      // Each copy writes all 16 bytes of a slot but advances only by the letter's length. A block
      // of up to 4096 bytes therefore needs its longest output per byte plus one slot of slack.
      room((end - pos) * DirectMaxLength + sizeof(TDirect::Bytes));
      char* w = out.data() + written;
      char* const start = w;
      while (pos < end) {
        const TDirect& d = Direct[p[pos]];
        if (d.Length < 0) break;
        std::memcpy(w, d.Bytes.data(), sizeof(d.Bytes));
        w += d.Length;
        ++pos;
      }
      written += static_cast<std::size_t>(w - start);
      if (pos < end) break;
    }
    if (pos == n) break;

    // The walk, from the top level with nothing pending, until it is back there.
    std::size_t mark = pos;  // first byte read since the last output
    std::size_t node = 1;
    // The entry number of the longest letter matched so far while a longer one may still follow;
    // mark then points just after it.
    int pending = 0;
    do {
      // At the end of input, a pending letter is written and the bytes read past it are walked
      // again from the top; with nothing pending, the unwritten rest goes out unchanged.
      if (pos == n) {
        if (pending == 0) {
          append(in.substr(mark));
          mark = pos;
          break;
        }
        append(DestTable[pending].View());
        pending = 0;
        pos = mark;
        node = 1;
        continue;
      }
      unsigned char b = p[pos];
      // A byte that appears in no source letter ends any match: the pending letter, if any, is
      // written, then the bytes from mark through this one go out as they are.
      if (!SourceBytes[b]) {
        if (pending) {
          append(DestTable[pending].View());
          pending = 0;
        }
        ++pos;
        append(in.substr(mark, pos - mark));
        mark = pos;
        node = 1;
        continue;
      }
      std::size_t found = 0;
      if (node == 1) {
        found = TopNode[b];
      } else {
        for (std::size_t k = node; k != 0; k = SourceTrie[k].Next) {
          if (SourceTrie[k].Char == b) {
            found = k;
            break;
          }
        }
      }
      // The path breaks off here. With a letter pending, that letter is written and reading
      // resumes at mark; otherwise the bytes of the broken path and this byte are copied
      // unchanged.
      if (found == 0) {
        if (pending) {
          append(DestTable[pending].View());
          pending = 0;
          pos = mark;
        } else {
          ++pos;
          append(in.substr(mark, pos - mark));
          mark = pos;
        }
        node = 1;
        continue;
      }
      ++pos;
      const TNode& child = SourceTrie[found + 1];
      node = found + 1;
      // With letters "a" (1) and "ab" (2), the CR after 'a' has the sibling 'b', so letter 1 only
      // pends. A following "b" reaches letter 2's lone CR and writes it at once, while a "c" first
      // writes letter 1.
      if (child.Char == CR) {
        pending = child.Letter;
        mark = pos;
        if (child.Next == 0) {
          append(DestTable[pending].View());
          pending = 0;
          node = 1;
        }
      }
    } while (!(node == 1 && pending == 0 && mark == pos));
  }
  // The slack past the real length is cut off.
  out.resize(written);
}

}  // namespace tudien
