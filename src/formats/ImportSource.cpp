#include "formats/ImportSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <numeric>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "formats/DictdReader.h"
#include "formats/FormatTexts.h"
#include "formats/MarkupText.h"
#include "formats/ReaderSupport.h"
#include "formats/StarDictReader.h"
#include "formats/TsvFormat.h"
#include "formats/TsvReader.h"
#include "formats/WordLinks.h"
#include "platform/WorkerPool.h"
#include "rtf/RtfDocument.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {

namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string StemOf(const std::string& path) {
  if (path == "-") return {};
  std::string name = FileNameOf(path);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// A reader as OpenSource gives it: it knows its format, and the file's stem names the
// dictionary when the file itself does not.
class TOpenedSource : public TSourceReader {
 public:
  TOpenedSource(std::unique_ptr<TSourceReader> inner, TSourceFormat format, std::string stem)
      : FInner(std::move(inner)), FFormat(format), FStem(std::move(stem)) {
    FInner->OnProblem = [this](const TReadProblem& p) { Problem(p.Place, p.What); };
  }
  bool Next(TSourceEntry& entry) override {
    if (FInner->Next(entry)) return true;
    if (!FInner->Error().empty()) return Fail(FInner->Error());
    return false;
  }
  std::string SuggestedName() const override {
    std::string own = FInner->SuggestedName();
    return own.empty() ? FStem : own;
  }
  std::size_t ExpectedCount() const override { return FInner->ExpectedCount(); }
  TSourceFormat Format() const { return FFormat; }

 private:
  std::unique_ptr<TSourceReader> FInner;
  TSourceFormat FFormat;
  std::string FStem;
};

// TSV is the tool's own export: a word that comes twice is a mistake in the file, and
// the first line wins, as it always has.
bool KeepsFirstOfEqualWords(const TSourceReader& reader) {
  if (dynamic_cast<const TTsvReader*>(&reader)) return true;
  const auto* opened = dynamic_cast<const TOpenedSource*>(&reader);
  return opened && opened->Format() == TSourceFormat::Tsv;
}

// Text of a plain field: composed letters, LF line breaks, no other control character,
// no whitespace at the end.
std::u32string PlainOf(std::string_view utf8) {
  std::u32string chars = ComposeLatin(DecodeUtf8(utf8));
  // Filtered in place: what is kept never runs ahead of what is read.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '\r') {
      if (i + 1 < chars.size() && chars[i + 1] == '\n') continue;
      c = '\n';
    }
    if (c < 0x20 && c != '\n' && c != '\t') continue;
    if (c == 0x7F) continue;
    chars[kept++] = c;
  }
  chars.resize(kept);
  return chars;
}

void TrimEnd(std::u32string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == 0xA0)) s.pop_back();
}

bool IsPlainType(char t) { return t == 'm' || t == 't' || t == 'y' || t == DictdTextType; }
bool IsMarkupType(char t) { return t == 'h' || t == 'g' || t == 'x'; }

std::string PlainBytes(const std::string& oneByte) {
  std::string bytes;
  bytes.reserve(oneByte.size() + oneByte.size() / 16);
  for (char c : oneByte) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// Plain text that the one-byte code cannot hold, as rich text of one paragraph whose
// lines end in line breaks: a paragraph costs some thirty bytes of rich text, a line
// break six, and a whole dictionary of such texts is written and compressed.
std::string StoreOfPlain(std::u32string text) {
  TrimEnd(text);
  TEncoded encoded = UnicodeToOneByte(text);
  if (encoded.Ok()) return PlainBytes(encoded.Bytes);
  std::replace(text.begin(), text.end(), U'\n', U'\u2028');
  rtf::TDocument doc;
  doc.Paragraphs.emplace_back();
  doc.Paragraphs.back().Runs.push_back({std::move(text), ImportTextFormat()});
  return rtf::WriteCompactRtf(doc);
}

// A {word} reference of a dictd text: a word inside one pair of braces, which may go on
// the next line, as WordNet's "{give\n     chase}" does.
constexpr std::size_t MaxReferenceLength = 256;

// A dictd text as one paragraph whose lines end in line breaks, each {word} reference a
// link to its word, the braces left out; nothing when the text holds no reference. A
// reference across lines shows as it stands and names its word with one space for the
// break and the indent.
std::optional<rtf::TDocument> DictdDocument(const std::u32string& text) {
  rtf::TParagraph p;
  std::size_t plainFrom = 0;
  auto lines = [](std::u32string part) {
    std::replace(part.begin(), part.end(), U'\n', U'\u2028');
    return part;
  };
  auto plainUpTo = [&](std::size_t end) {
    if (end <= plainFrom) return;
    p.Runs.push_back({lines(text.substr(plainFrom, end - plainFrom)), ImportTextFormat()});
  };
  for (std::size_t open = text.find(U'{'); open != std::u32string::npos; open = text.find(U'{', open + 1)) {
    const std::size_t close = text.find_first_of(U"{}", open + 1);
    if (close == std::u32string::npos || text[close] != U'}' || close - open - 1 > MaxReferenceLength) continue;
    const std::u32string shown = text.substr(open + 1, close - open - 1);
    const std::string word = ReferencedWord(shown);
    if (word.empty()) continue;
    plainUpTo(open);
    rtf::TRun link{lines(shown), ImportTextFormat()};
    link.Format.Link = WordLink(word);
    p.Runs.push_back(std::move(link));
    plainFrom = close + 1;
    open = close;
  }
  if (plainFrom == 0) return std::nullopt;
  plainUpTo(text.size());
  rtf::TDocument doc;
  doc.Paragraphs.push_back(std::move(p));
  return doc;
}

void AppendDocument(rtf::TDocument& to, rtf::TDocument&& from) {
  for (rtf::TParagraph& p : from.Paragraphs) to.Paragraphs.push_back(std::move(p));
  to.Truncated = to.Truncated || from.Truncated;
}

// The fields of one entry as one text: a phonetic line first, then each field on lines
// of its own. False when no field holds text; cut when the markup gave more than the
// rich text budget holds, and the text is then not whole.
bool ConvertFields(const std::vector<TSourceField>& fields, std::string& bytes, std::size_t& resources, bool& cut) {
  cut = false;
  std::vector<const TSourceField*> order;
  for (const TSourceField& f : fields)
    if (f.Type == 't') order.push_back(&f);
  bool rich = false;
  for (const TSourceField& f : fields) {
    if (f.Type == 't') continue;
    if (IsPlainType(f.Type) || IsMarkupType(f.Type)) {
      order.push_back(&f);
      rich |= IsMarkupType(f.Type);
    } else {
      ++resources;
    }
  }
  if (order.empty()) return false;
  auto plainOf = [](const TSourceField& f) {
    std::u32string text = PlainOf(f.Data);
    TrimEnd(text);
    if (f.Type == 't') text = U"[" + text + U"]";
    return text;
  };
  // A dictd text with references is rich: the references become links.
  std::vector<std::optional<rtf::TDocument>> linked(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i]->Type == DictdTextType && (linked[i] = DictdDocument(plainOf(*order[i])))) rich = true;
  if (!rich) {
    std::u32string text;
    for (const TSourceField* f : order) {
      if (!text.empty()) text += '\n';
      text += plainOf(*f);
    }
    bytes = StoreOfPlain(std::move(text));
    return true;
  }
  rtf::TDocument doc;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TSourceField* f = order[i];
    if (linked[i]) {
      AppendDocument(doc, std::move(*linked[i]));
      continue;
    }
    switch (f->Type) {
      case 'h': AppendDocument(doc, HtmlToDocument(f->Data)); break;
      case 'g': AppendDocument(doc, PangoToDocument(f->Data)); break;
      case 'x': AppendDocument(doc, XdxfToDocument(f->Data)); break;
      default: AppendDocument(doc, PlainToDocument(plainOf(*f))); break;
    }
  }
  cut = doc.Truncated;
  bytes = rtf::WriteCompactRtf(doc);
  return true;
}

// Store bytes of a text as a document, for joining it with rich text: plain text as one
// paragraph whose lines end in line breaks, as plain text that the one-byte code cannot
// hold is stored.
rtf::TDocument DocumentOf(const std::string& bytes) {
  if (IsRichText(bytes)) return rtf::ReadRtf(bytes);
  std::string oneByte;
  oneByte.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) oneByte += bytes[i];
  std::u32string text = OneByteToUnicode(oneByte);
  rtf::TDocument doc;
  if (text.empty()) return doc;
  std::replace(text.begin(), text.end(), U'\n', U'\u2028');
  doc.Paragraphs.emplace_back();
  doc.Paragraphs.back().Runs.push_back({std::move(text), ImportTextFormat()});
  return doc;
}

// Parts of one plain paragraph each, as plain and dictd texts are imported, joined into
// one such paragraph a blank line apart: the very text that one dictd text holding them
// all gives, so that an export and a new import give it back. Nothing for other parts.
std::optional<rtf::TDocument> JoinedInOneParagraph(std::vector<rtf::TDocument>& parts) {
  rtf::TParagraph joined;
  for (rtf::TDocument& part : parts) {
    if (part.Paragraphs.size() != 1) return std::nullopt;
    rtf::TParagraph& p = part.Paragraphs.front();
    std::vector<rtf::TRun> runs = std::move(p.Runs);
    p.Runs.clear();
    if (!(p == rtf::TParagraph())) return std::nullopt;
    if (!joined.Runs.empty()) runs.insert(runs.begin(), rtf::TRun{U"\u2028\u2028", ImportTextFormat()});
    for (rtf::TRun& run : runs) {
      if (!joined.Runs.empty() && joined.Runs.back().Format == run.Format)
        joined.Runs.back().Text += run.Text;
      else
        joined.Runs.push_back(std::move(run));
    }
  }
  rtf::TDocument doc;
  doc.Paragraphs.push_back(std::move(joined));
  return doc;
}

rtf::TParagraph HeadwordParagraph(const std::string& word) {
  rtf::TParagraph p;
  rtf::TRun run{OneByteToUnicode(word), ImportTextFormat()};
  run.Format.Bold = true;
  p.Runs.push_back(std::move(run));
  return p;
}

// One of the entries of a word, as the merger sees it: its text read from the stage,
// packed or as it stands.
struct TJoinPart {
  const TStagedEntry* Entry;
  std::string Block;
  bool Raw = false;  // the block is the text
};

// What joining the entries of one word gave: the first's word and place, and either a
// part's own block or a new one to stage. Parts left out for the size, in the order they
// were left out.
struct TJoined {
  TStagedEntry Entry;
  std::string Block;
  std::size_t Merged = 0;
  std::vector<const TStagedEntry*> Rejected;
};

class TMerger {
 public:
  TMerger(const TTextStage& stage, std::size_t maxTextBytes) : FStage(stage), FMax(maxTextBytes) {}

  // Joins the parts, all of one word; touches nothing else, so that many words are
  // joined at once on every core.
  TJoined Join(const std::vector<TJoinPart>& all) const {
    TJoined out;
    const TStagedEntry& first = *all.front().Entry;
    bool headed = false, rich = false;
    for (const TJoinPart& part : all) {
      headed |= part.Entry->Word != first.Word;
      rich |= part.Entry->Rich;
    }
    std::vector<const TJoinPart*> parts;
    std::size_t size = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const TJoinPart& e = all[i];
      if (i > 0) ++out.Merged;
      if (e.Entry->Block == 0 && !headed) continue;
      // The same word with the same text again, as indexes that list a line twice give
      // it: one copy.
      if (std::any_of(parts.begin(), parts.end(),
                      [&](const TJoinPart* k) { return k->Entry->Word == e.Entry->Word && SameText(*k, e); }))
        continue;
      std::size_t more = Estimate(*e.Entry, headed, rich) + (parts.empty() ? 0 : 4);
      if (i > 0 && size + more > FMax) {
        Reject(out, *e.Entry);
        continue;
      }
      size += more;
      parts.push_back(&e);
    }
    TStagedEntry& result = out.Entry;
    result = first;
    result.Raw = false;
    if (parts.size() == 1) {
      // A text alone needs no headword: it is the entry's own, and so is its block, once
      // packed.
      result.Offset = parts[0]->Entry->Offset;
      result.Block = parts[0]->Entry->Block;
      result.TextSize = parts[0]->Entry->TextSize;
      result.Rich = parts[0]->Entry->Rich;
      if (parts[0]->Entry->Raw) {
        result.Block = 0;
        out.Block = FStage.Pack(parts[0]->Block);
      }
    } else if (parts.empty()) {
      result.Block = result.TextSize = 0;
      result.Rich = false;
    } else {
      std::vector<std::string> texts;
      texts.reserve(parts.size());
      for (const TJoinPart* part : parts) texts.push_back(TextOf(*part));
      auto join = [&] { return rich ? JoinRich(parts, texts, headed) : JoinPlain(parts, texts, headed); };
      std::string joined = join();
      // The estimate of rich text may fall short by a little: the last parts give way.
      while (joined.size() > FMax && parts.size() > 1) {
        Reject(out, *parts.back()->Entry);
        parts.pop_back();
        texts.pop_back();
        joined = parts.size() == 1 ? texts[0] : join();
      }
      result.TextSize = joined.size();
      result.Rich = IsRichText(joined);
      result.Block = 0;
      if (!joined.empty()) out.Block = FStage.Pack(joined);
    }
    return out;
  }

 private:
  std::string TextOf(const TJoinPart& part) const {
    return part.Raw ? part.Block : FStage.Unpack(part.Block, part.Entry->TextSize);
  }

  // Blocks packed alike are the same text when they are the same bytes.
  bool SameText(const TJoinPart& a, const TJoinPart& b) const {
    if (a.Raw == b.Raw) return a.Block == b.Block;
    return a.Entry->TextSize == b.Entry->TextSize && TextOf(a) == TextOf(b);
  }

  static void Reject(TJoined& out, const TStagedEntry& e) {
    --out.Merged;
    out.Rejected.push_back(&e);
  }

  // Plain parts are exact; a rich part costs at most its own rich text, and a plain part
  // turned rich about eight bytes a character (\'xx of the two-byte code).
  static std::size_t Estimate(const TStagedEntry& e, bool headed, bool rich) {
    std::size_t head = headed ? e.Word.size() + 2 : 0;
    if (!rich) return head + e.TextSize;
    std::size_t text = e.Rich ? e.TextSize : 8 * e.TextSize + 64;
    return (headed ? 8 * head + 64 : 0) + text;
  }

  static std::string JoinPlain(const std::vector<const TJoinPart*>& parts, const std::vector<std::string>& texts,
                               bool headed) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!joined.empty()) joined += "\r\n\r\n";
      if (headed) {
        joined += parts[i]->Entry->Word;
        if (!texts[i].empty()) joined += "\r\n";
      }
      joined += texts[i];
    }
    return joined;
  }

  static std::string JoinRich(const std::vector<const TJoinPart*>& parts, const std::vector<std::string>& texts,
                              bool headed) {
    if (!headed) {
      std::vector<rtf::TDocument> documents;
      for (const std::string& text : texts) documents.push_back(DocumentOf(text));
      if (std::optional<rtf::TDocument> one = JoinedInOneParagraph(documents)) return rtf::WriteCompactRtf(*one);
    }
    rtf::TDocument doc;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!doc.Paragraphs.empty()) doc.Paragraphs.emplace_back();
      if (headed) doc.Paragraphs.push_back(HeadwordParagraph(parts[i]->Entry->Word));
      AppendDocument(doc, DocumentOf(texts[i]));
    }
    return rtf::WriteCompactRtf(doc);
  }

  const TTextStage& FStage;
  std::size_t FMax;
};

// Texts smaller than this are not worth looking up: the entry's own copy costs less.
constexpr std::size_t MinSharedBytes = 1024;

// Where an entry stands and its word, quoted, as messages name it: the word cut short
// at a character and its control characters shown as '?'.
std::string PlaceWithWord(const std::string& place, std::string_view word) {
  constexpr std::size_t MaxShown = 80;
  std::string shown;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (shown.size() >= MaxShown && (c & 0xC0) != 0x80) {
      shown += "...";
      break;
    }
    shown += c < 0x20 || c == 0x7F ? '?' : word[i];
  }
  return place + " \"" + shown + "\"";
}

// Sorted by the collation, entries of one word in the file's order; the order is applied
// in place, so that no second array of entries is ever held.
void SortEntries(std::vector<TStagedEntry>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    char c = CompareVnText(entries[a].Word, entries[b].Word);
    return c == '<' || (c == '=' && a < b);
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    TStagedEntry held = std::move(entries[i]);
    std::size_t j = i;
    while (order[j] != i) {
      std::size_t from = order[j];
      entries[j] = std::move(entries[from]);
      order[j] = static_cast<std::uint32_t>(j);
      j = from;
    }
    entries[j] = std::move(held);
    order[j] = static_cast<std::uint32_t>(j);
  }
}

}  // namespace

TSourceFormat FormatOfFileName(const std::string& path) {
  std::string name = LowerAscii(FileNameOf(path));
  if (name.ends_with(".ifo")) return TSourceFormat::StarDict;
  if (name.ends_with(".index")) return TSourceFormat::Dictd;
  return TSourceFormat::Tsv;
}

std::optional<TSourceFormat> ParseFormatName(std::string_view name) {
  std::string n = LowerAscii(name);
  if (n == "tsv") return TSourceFormat::Tsv;
  if (n == "stardict") return TSourceFormat::StarDict;
  if (n == "dictd") return TSourceFormat::Dictd;
  return std::nullopt;
}

std::string_view FormatName(TSourceFormat format) {
  switch (format) {
    case TSourceFormat::Tsv: return "tsv";
    case TSourceFormat::StarDict: return "stardict";
    case TSourceFormat::Dictd: return "dictd";
  }
  return "tsv";
}

std::unique_ptr<TSourceReader> OpenSource(const std::string& path, TSourceFormat format, std::string& error) {
  std::unique_ptr<TSourceReader> inner;
  switch (format) {
    case TSourceFormat::Tsv: {
      auto tsv = std::make_unique<TTsvReader>(path);
      if (!tsv->Open()) {
        error = path + ": cannot be read";
        return nullptr;
      }
      inner = std::move(tsv);
      break;
    }
    case TSourceFormat::StarDict: inner = OpenStarDict(path, error); break;
    case TSourceFormat::Dictd: inner = OpenDictd(path, error); break;
  }
  if (!inner) return nullptr;
  return std::make_unique<TOpenedSource>(std::move(inner), format, StemOf(path));
}

std::string SynonymText(std::string_view headwordUtf8) {
  rtf::TParagraph p;
  p.Runs.push_back({DecodeUtf8(SynonymArrow), ImportTextFormat()});
  rtf::TRun word{ComposeLatin(DecodeUtf8(headwordUtf8)), ImportTextFormat()};
  word.Format.Bold = true;
  word.Format.Link = WordLink(EncodeUtf8(word.Text));
  p.Runs.push_back(std::move(word));
  rtf::TDocument doc;
  doc.Paragraphs.push_back(std::move(p));
  return rtf::WriteCompactRtf(doc);
}

bool TMemoryStage::Append(std::string_view block, std::uint64_t& offset, std::string&) {
  offset = FBytes.size();
  FBytes.append(block);
  return true;
}

bool TMemoryStage::Read(std::uint64_t offset, std::size_t size, std::string& block, std::string&) {
  block.assign(FBytes, static_cast<std::size_t>(offset), size);
  return true;
}

TFileStage::~TFileStage() {
  if (FHandle != InvalidHandle) FileSystem().Close(FHandle);
}

bool TFileStage::Failed(std::string& error) {
  FErrno = errno;
  error = FPath + ": " + std::strerror(FErrno);
  return false;
}

bool TFileStage::Open(const std::string& folder, std::string& error) {
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // Without a name where the system allows: a process killed at any moment, even
  // between making a named one and removing it, then leaves nothing in the folder. The
  // pattern of the names stands for it in messages.
  FHandle = FileSystem().CreateUnnamed(dir);
  if (FHandle != InvalidHandle) {
    FPath = dir + ".import-*.tmp";
    return true;
  }
  FHandle = FileSystem().CreateTemp(dir, ".import-", ".tmp", FPath);
  if (FHandle == InvalidHandle) {
    if (FPath.empty()) FPath = dir + ".import-*.tmp";
    return Failed(error);
  }
  // Only the handle keeps it from here on.
  if (!FileSystem().Remove(FPath)) {
    Failed(error);
    FileSystem().Close(FHandle);
    FHandle = InvalidHandle;
    return false;
  }
  return true;
}

bool TFileStage::Flush(std::string& error) {
  if (FPending.empty()) return true;
  if (!FileSystem().Write(FHandle, static_cast<std::int64_t>(FWritten), FPending.data(), FPending.size()))
    return Failed(error);
  FWritten += FPending.size();
  FPending.clear();
  return true;
}

bool TFileStage::Append(std::string_view block, std::uint64_t& offset, std::string& error) {
  // Blocks are written a few at a time, in large writes.
  constexpr std::size_t WriteBytes = 1 << 20;
  offset = FWritten + FPending.size();
  FPending.append(block);
  return FPending.size() < WriteBytes || Flush(error);
}

bool TFileStage::Read(std::uint64_t offset, std::size_t size, std::string& block, std::string& error) {
  // Blocks are mostly read back in the order they were staged, the source's order being
  // its words' order: a read that starts where the last one ended takes what follows it
  // too, so that a block costs no call of its own.
  constexpr std::size_t AheadBytes = 256 << 10;
  const bool next = offset == FLastEnd;
  FLastEnd = offset + size;
  if (offset >= FAheadAt && offset - FAheadAt <= FAhead.size() && size <= FAhead.size() - (offset - FAheadAt)) {
    block.assign(FAhead, static_cast<std::size_t>(offset - FAheadAt), size);
    return true;
  }
  if (offset + size > FWritten && !Flush(error)) return false;
  const std::size_t want = next && size < AheadBytes
                               ? std::max<std::size_t>(size, std::min<std::uint64_t>(AheadBytes, FWritten - offset))
                               : size;
  std::string& into = want > size ? FAhead : block;
  into.resize(want);
  const std::int64_t got = FileSystem().Read(FHandle, static_cast<std::int64_t>(offset), into.data(), want);
  if (got != static_cast<std::int64_t>(want)) {
    FAhead.clear();
    if (got >= 0) errno = EIO;
    return Failed(error);
  }
  if (want > size) {
    FAheadAt = offset;
    block.assign(FAhead, 0, size);
  }
  return true;
}

namespace {

// An entry read and not yet staged. Entries are read a batch at a time, converted and
// packed on every core, and then staged and reported in the file's order.
struct TReadItem {
  enum TKind { Problem, Entry } Kind = Entry;
  std::string Place;
  std::string What;  // a problem's text
  std::string Word;  // in one-byte VNI
  // What is converted: a synonym's headword, a TSV definition or the fields.
  std::string Synonym;
  bool Tsv = false;
  std::vector<TSourceField> Fields;
  std::string Key;  // of a text that entries share, else empty
  // Another item of the batch has the text: it is converted once.
  std::size_t SameAs = SIZE_MAX;
  // An earlier batch staged the text.
  bool Earlier = false;
  std::size_t Bytes = 0;  // of the fields
  // Converted and packed, or left as it stands when it is to be joined.
  bool Raw = false;
  std::string Block;
  std::size_t TextSize = 0;
  bool Rich = false;
  std::string Reason;  // why the entry is left out
  std::size_t Resources = 0;
  std::uint64_t Offset = 0;
  // A text that others share, also as it stands, for those to be joined.
  std::string RawText;
  std::uint64_t RawOffset = TStagedEntry::NoRawCopy;
};

// A text that many entries of the file point at, staged once.
struct TShared {
  std::uint64_t Offset = 0;
  std::size_t Block = 0, TextSize = 0;
  bool Rich = false;
  std::string Skip;  // why the entries of this text are left out
  std::size_t Resources = 0;
  std::uint64_t RawCopy = TStagedEntry::NoRawCopy;
};

void Convert(TReadItem& item, std::size_t maxTextBytes, const TTextStage& stage) {
  std::string text, why;
  if (!item.Synonym.empty()) {
    text = SynonymText(item.Synonym);
  } else if (item.Tsv) {
    if (!TextToStore(item.Fields.empty() ? std::string_view() : item.Fields[0].Data, text, why)) item.Reason = why;
  } else {
    bool cut = false;
    if (!ConvertFields(item.Fields, text, item.Resources, cut) && !item.Fields.empty())
      item.Reason = OnlyResourcesReason;
    else if (cut)
      item.Reason = MarkupTooLargeReason;
  }
  if (item.Reason.empty() && text.size() > maxTextBytes) item.Reason = TooLongReason + std::to_string(maxTextBytes);
  std::vector<TSourceField>().swap(item.Fields);
  if (!item.Reason.empty() || text.empty()) return;
  item.TextSize = text.size();
  item.Rich = IsRichText(text);
  if (!item.Key.empty()) item.RawText = text;
  item.Block = item.Raw ? std::move(text) : stage.Pack(text);
}

}  // namespace

bool StageImport(TSourceReader& reader, std::size_t maxTextBytes, TTextStage& stage, TStagedImport& out,
                 std::string& error, const std::function<bool(std::size_t, std::size_t)>& progress,
                 const std::function<void(const TReadProblem&)>& onSkip, bool shareTexts) {
  out = TStagedImport();
  const bool keepFirst = KeepsFirstOfEqualWords(reader);
  const std::function<void(std::string, std::string)> skip = [&](std::string place, std::string what) {
    ++out.Skipped;
    if (onSkip) onSkip({std::move(place), std::move(what)});
  };
  // A batch bounds what is held of the file: a few megabytes, or one large entry.
  constexpr std::size_t BatchEntries = 256;
  constexpr std::size_t BatchBytes = 4 << 20;
  std::vector<TReadItem> batch;
  std::size_t batchBytes = 0;
  // The reader's own skipped entries count and are reported with the others, in order.
  std::function<void(const TReadProblem&)> readerProblem = std::move(reader.OnProblem);
  reader.OnProblem = [&](const TReadProblem& p) {
    // A place within a file has a position after a colon; a file's name alone is a
    // remark on the whole file.
    if (p.Place.find(':') == std::string::npos) {
      out.Notes.push_back(p);
    } else {
      TReadItem item;
      item.Kind = TReadItem::Problem;
      item.Place = p.Place;
      item.What = p.What;
      batch.push_back(std::move(item));
    }
    if (readerProblem) readerProblem(p);
  };
  struct TRestore {
    TSourceReader& Reader;
    std::function<void(const TReadProblem&)>& Handler;
    ~TRestore() { Reader.OnProblem = std::move(Handler); }
  } restore{reader, readerProblem};

  // The texts of the file's data staged once, by where they are in the file.
  std::unordered_map<std::string, TShared> shared;
  std::vector<TStagedEntry>& entries = out.Entries;
  // Entries of one word mostly stand side by side in a file, and their texts are read
  // back only to be joined: such a text is staged as it stands, and only the joined text
  // is packed. A text that many entries share is packed, as some of them may stand
  // alone; it waits also as it stands for the others. A text of a word given over and
  // over is packed once the run holds more than a text may: it would not be joined, and
  // the run is read back whole. So is a text larger than a text may be: it is to be
  // left out.
  std::optional<std::string> lastWord;  // of the batch before
  std::size_t runBytes = 0;             // of the fields of the run of equal words it ended with
  auto markRaw = [&](const std::string* nextWord) {
    if (keepFirst) return;
    auto equal = [](const std::string& a, const std::string& b) { return CompareVnText(a, b) == '='; };
    const std::string* before = lastWord ? &*lastWord : nullptr;
    TReadItem* previous = nullptr;  // of this batch
    for (TReadItem& item : batch) {
      if (item.Kind != TReadItem::Entry) continue;
      item.Bytes = item.Synonym.size();
      for (const TSourceField& f : item.Fields) item.Bytes += f.Data.size();
      const std::size_t bytes = item.Bytes > maxTextBytes ? 0 : item.Bytes;
      if (before && equal(*before, item.Word)) {
        if (runBytes <= maxTextBytes) {
          item.Raw = true;
          if (previous) previous->Raw = true;
        }
        runBytes += bytes;
      } else {
        runBytes = bytes;
      }
      before = &item.Word;
      previous = &item;
    }
    if (!previous) return;
    if (nextWord && runBytes <= maxTextBytes && equal(previous->Word, *nextWord)) previous->Raw = true;
    lastWord = previous->Word;
    for (TReadItem& item : batch)
      if (!item.Key.empty() || item.Bytes > maxTextBytes) item.Raw = false;
  };
  // A full batch is converted and packed by the workers while the next one is read, and
  // staged, in the file's order, while that one is converted in turn.
  std::vector<TReadItem> converting;  // handed to the workers
  std::vector<TReadItem> converted;   // back from them, to be staged
  TWorkerPool::TJob conversion;
  // Keys of the texts of the batch being converted: an entry read meanwhile that shares
  // one is staged with it, as with a text staged earlier.
  std::unordered_set<std::string> convertingKeys;
  // Declared after what its threads work on: they finish with it before it goes.
  TWorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
  auto stageItems = [&](std::vector<TReadItem>& items) -> bool {
    for (TReadItem& item : items) {
      if (item.Kind == TReadItem::Problem) {
        skip(std::move(item.Place), std::move(item.What));
        continue;
      }
      TStagedEntry e;
      if (item.SameAs != SIZE_MAX) {
        const TReadItem& first = items[item.SameAs];
        out.Resources += first.Resources;
        item.Reason = first.Reason;
        e.Offset = first.Offset;
        e.Block = first.Block.size();
        e.TextSize = first.TextSize;
        e.Rich = first.Rich;
        e.RawCopy = first.RawOffset;
      } else if (item.Earlier) {
        const TShared& same = shared.at(item.Key);
        out.Resources += same.Resources;
        item.Reason = same.Skip;
        e.Offset = same.Offset;
        e.Block = same.Block;
        e.TextSize = same.TextSize;
        e.Rich = same.Rich;
        e.RawCopy = same.RawCopy;
      } else {
        out.Resources += item.Resources;
        if (item.Reason.empty() && !item.Block.empty() && !stage.Append(item.Block, item.Offset, error)) return false;
        e.Offset = item.Offset;
        e.Block = item.Block.size();
        e.TextSize = item.TextSize;
        e.Rich = item.Rich;
        e.Raw = item.Raw && !item.Block.empty();
        if (item.Reason.empty() && !item.RawText.empty() && !stage.Append(item.RawText, item.RawOffset, error))
          return false;
        std::string().swap(item.RawText);
        e.RawCopy = item.RawOffset;
        if (!item.Key.empty()) {
          TShared& same = shared[item.Key];
          same = {e.Offset, e.Block, e.TextSize, e.Rich, item.Reason, item.Resources, e.RawCopy};
        }
      }
      if (!item.Reason.empty()) {
        skip(std::move(item.Place), item.Reason);  // others of the batch may share it
        continue;
      }
      e.Word = std::move(item.Word);
      e.Place = out.Places.size();
      out.Places += item.Place;
      out.Places += '\0';
      entries.push_back(std::move(e));
    }
    // Blocks of the items that others point at stay until the batch has gone.
    items.clear();
    return true;
  };
  // Waits for the batch being converted; its keys are staged before any entry read
  // after this looks for them.
  auto takeConverted = [&] {
    if (!converting.empty()) pool.Wait(conversion);
    converted.swap(converting);
    convertingKeys.clear();
  };
  // nextWord: of the entry that follows the batch in the file, when there is one.
  auto stageBatch = [&](const std::string* nextWord) -> bool {
    markRaw(nextWord);
    takeConverted();
    converting.swap(batch);
    batch.clear();
    batchBytes = 0;
    for (const TReadItem& item : converting)
      if (!item.Key.empty()) convertingKeys.insert(item.Key);
    conversion.Reset(converting.size(), [&](std::size_t i) {
      TReadItem& item = converting[i];
      if (item.Kind == TReadItem::Entry && !item.Earlier && item.SameAs == SIZE_MAX) Convert(item, maxTextBytes, stage);
    });
    pool.Submit(conversion);
    return stageItems(converted);
  };

  const std::size_t expected = reader.ExpectedCount();
  // A count the file announces is no promise: a false one costs only address space.
  entries.reserve(std::min<std::size_t>(expected, 1u << 21));
  TSourceEntry source;
  std::string why;
  while (reader.Next(source)) {
    // A TSV line is found by its number; an entry of another format by its word.
    if (!keepFirst) source.Place = PlaceWithWord(source.Place, source.Word);
    ++out.Read;
    // Every entry: one entry may take long, and a Cancel must not wait for many.
    if (progress && !progress(out.Read, expected)) {
      error = CancelledError;
      return false;
    }
    TReadItem item;
    item.Place = std::move(source.Place);
    if (!WordToStore(source.Word, item.Word, why)) {
      item.Kind = TReadItem::Problem;
      item.What = why;
    } else if (!source.SynonymOf.empty()) {
      std::string target;
      if (WordToStore(source.SynonymOf, target, why) && CompareVnText(target, item.Word) == '=') {
        ++out.Merged;  // a synonym that is its own headword adds nothing
        continue;
      }
      item.Synonym = source.SynonymOf;
    }
    // A full batch is staged once the word after it is known: its last entry may be
    // joined to this one.
    if ((batch.size() >= BatchEntries || batchBytes >= BatchBytes) &&
        !stageBatch(item.Kind == TReadItem::Entry ? &item.Word : nullptr))
      return false;
    if (item.Kind == TReadItem::Problem || !item.Synonym.empty()) {
      batch.push_back(std::move(item));
    } else {
      std::size_t fieldBytes = 0;
      for (const TSourceField& f : source.Fields) fieldBytes += f.Data.size();
      item.Tsv = keepFirst;
      // A text that many entries point at is converted, checked and staged once.
      if (!keepFirst && shareTexts && !source.DataKey.empty() && fieldBytes >= MinSharedBytes) {
        item.Key = source.DataKey;
        item.Earlier = shared.contains(item.Key) || convertingKeys.contains(item.Key);
        for (std::size_t k = 0; !item.Earlier && k < batch.size(); ++k)
          if (batch[k].Key == item.Key && batch[k].SameAs == SIZE_MAX) {
            item.SameAs = k;
            break;
          }
      }
      if (!item.Earlier && item.SameAs == SIZE_MAX) {
        item.Fields = std::move(source.Fields);
        source.Fields.clear();
        batchBytes += fieldBytes;
      }
      batch.push_back(std::move(item));
    }
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return false;
  }
  if (!stageBatch(nullptr)) return false;
  takeConverted();
  if (!stageItems(converted)) return false;
  if (progress && !progress(out.Read, expected)) {
    error = CancelledError;
    return false;
  }

  SortEntries(entries);
  // Words of many entries are joined a batch of words at a time, on every core; the
  // blocks are read and the results staged in order.
  const TMerger merger(stage, maxTextBytes);
  struct TGroup {
    std::size_t First;
    std::vector<TJoinPart> Parts;
    TJoined Result;
  };
  std::vector<TGroup> groups;
  std::size_t groupBytes = 0;
  auto joinGroups = [&]() -> bool {
    TWorkerPool::TJob joining;
    joining.Reset(groups.size(), [&](std::size_t g) {
      groups[g].Result = merger.Join(groups[g].Parts);
      std::vector<TJoinPart>().swap(groups[g].Parts);
    });
    pool.Submit(joining);
    pool.Wait(joining);
    for (TGroup& g : groups) {
      TJoined& r = g.Result;
      out.Merged += r.Merged;
      for (const TStagedEntry* e : r.Rejected)
        skip(out.PlaceOf(*e), JoinedTooLongReason + std::to_string(maxTextBytes));
      if (!r.Block.empty()) {
        if (!stage.Append(r.Block, r.Entry.Offset, error)) return false;
        r.Entry.Block = r.Block.size();
      }
      entries[g.First] = std::move(r.Entry);
    }
    groups.clear();
    groupBytes = 0;
    return true;
  };
  std::vector<bool> joinedAway(entries.size(), false);
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && CompareVnText(entries[i].Word, entries[j].Word) == '=') ++j;
    for (std::size_t k = i + 1; k < j; ++k) joinedAway[k] = true;
    if (keepFirst) {
      std::string line = std::to_string(TTsvReader::LineOfPlace(out.PlaceOf(entries[i])));
      for (std::size_t k = i + 1; k < j; ++k) skip(out.PlaceOf(entries[k]), DuplicateOfLineReason + line);
    } else if (j - i > 1 || entries[i].Raw) {
      // A text staged as it stands and not joined after all is packed as a group of one.
      TGroup& g = groups.emplace_back();
      g.First = i;
      for (std::size_t k = i; k < j; ++k) {
        const TStagedEntry& e = entries[k];
        const bool copy = !e.Raw && e.RawCopy != TStagedEntry::NoRawCopy;
        TJoinPart& part = g.Parts.emplace_back(TJoinPart{&e, {}, e.Raw || copy});
        const std::uint64_t offset = copy ? e.RawCopy : e.Offset;
        const std::size_t size = copy ? e.TextSize : e.Block;
        if (size && !stage.Read(offset, size, part.Block, error)) return false;
        groupBytes += size;
      }
      if ((groups.size() >= BatchEntries || groupBytes >= BatchBytes) && !joinGroups()) return false;
    }
    i = j;
  }
  if (!joinGroups()) return false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (joinedAway[i]) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
  entries.shrink_to_fit();
  out.SuggestedName = reader.SuggestedName();
  return true;
}

bool PrepareImport(TSourceReader& reader, std::size_t maxTextBytes, TPreparedImport& out, std::string& error,
                   const std::function<bool(std::size_t, std::size_t)>& progress,
                   const std::function<void(const TReadProblem&)>& onSkip, bool shareTexts) {
  out = TPreparedImport();
  TMemoryStage stage;
  TStagedImport staged;
  if (!StageImport(reader, maxTextBytes, stage, staged, error, progress, onSkip, shareTexts)) return false;
  out.Entries.reserve(staged.Entries.size());
  for (const TStagedEntry& e : staged.Entries) {
    TPreparedEntry p;
    p.Word = e.Word;
    if (e.Block) stage.Read(e.Offset, e.Block, p.Text, error);
    p.HasText = !p.Text.empty();
    p.Place = staged.PlaceOf(e);
    out.Entries.push_back(std::move(p));
  }
  out.Read = staged.Read;
  out.Merged = staged.Merged;
  out.Skipped = staged.Skipped;
  out.Resources = staged.Resources;
  out.SuggestedName = std::move(staged.SuggestedName);
  out.Notes = std::move(staged.Notes);
  return true;
}

}  // namespace tudien::formats
