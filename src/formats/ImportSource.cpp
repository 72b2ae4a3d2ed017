#include "formats/ImportSource.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "formats/DictdReader.h"
#include "formats/FormatTexts.h"
#include "formats/MarkupText.h"
#include "formats/ReaderSupport.h"
#include "formats/StarDictReader.h"
#include "formats/TsvFormat.h"
#include "formats/TsvReader.h"
#include "formats/WordLinks.h"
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
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '\r') {
      if (i + 1 < chars.size() && chars[i + 1] == '\n') continue;
      c = '\n';
    }
    if (c < 0x20 && c != '\n' && c != '\t') continue;
    if (c == 0x7F) continue;
    out += c;
  }
  return out;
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
// break six, and a whole dictionary of such texts is held at once.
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

// A {word} reference of a dictd text: a word on one line, inside one pair of braces.
constexpr std::size_t MaxReferenceLength = 256;

// A dictd text as one paragraph whose lines end in line breaks, each {word} reference a
// link to its word, the braces left out; nothing when the text holds no reference.
std::optional<rtf::TDocument> DictdDocument(const std::u32string& text) {
  rtf::TParagraph p;
  std::size_t plainFrom = 0;
  auto plainUpTo = [&](std::size_t end) {
    if (end <= plainFrom) return;
    std::u32string part = text.substr(plainFrom, end - plainFrom);
    std::replace(part.begin(), part.end(), U'\n', U'\u2028');
    p.Runs.push_back({std::move(part), ImportTextFormat()});
  };
  for (std::size_t open = text.find(U'{'); open != std::u32string::npos; open = text.find(U'{', open + 1)) {
    const std::size_t close = text.find_first_of(U"{}\n", open + 1);
    if (close == std::u32string::npos || text[close] != U'}' || close == open + 1 ||
        close - open - 1 > MaxReferenceLength)
      continue;
    plainUpTo(open);
    rtf::TRun link{text.substr(open + 1, close - open - 1), ImportTextFormat()};
    link.Format.Link = WordLink(EncodeUtf8(link.Text));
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

class TMerger {
 public:
  TMerger(TPreparedImport& out, std::size_t maxTextBytes, const std::function<void(std::string, std::string)>& skip)
      : FOut(out), FMax(maxTextBytes), FSkip(skip) {}

  // Joins entries[first, last), all of one word, into entries[first].
  void Join(std::vector<TPreparedEntry>& entries, std::size_t first, std::size_t last) {
    bool headed = false, rich = false;
    for (std::size_t i = first; i < last; ++i) {
      headed |= entries[i].Word != entries[first].Word;
      rich |= IsRichText(entries[i].TextRef());
    }
    std::vector<std::size_t> parts;
    std::size_t size = 0;
    for (std::size_t i = first; i < last; ++i) {
      const TPreparedEntry& e = entries[i];
      if (i > first) ++FOut.Merged;
      if (e.TextRef().empty() && !headed) continue;
      // The same word with the same text again, as indexes that list a line twice give
      // it: one copy.
      if (std::any_of(parts.begin(), parts.end(),
                      [&](std::size_t k) { return entries[k].Word == e.Word && entries[k].TextRef() == e.TextRef(); }))
        continue;
      std::size_t more = Estimate(e, headed, rich) + (parts.empty() ? 0 : 4);
      if (i > first && size + more > FMax) {
        Reject(e);
        continue;
      }
      size += more;
      parts.push_back(i);
    }
    auto join = [&] {
      // A text alone needs no headword: it is the entry's own.
      if (parts.size() == 1) return entries[parts[0]].TextRef();
      return rich ? JoinRich(entries, parts, headed) : JoinPlain(entries, parts, headed);
    };
    std::string joined = parts.empty() ? std::string() : join();
    // The estimate of rich text may fall short by a little: the last parts give way.
    while (joined.size() > FMax && parts.size() > 1) {
      Reject(entries[parts.back()]);
      parts.pop_back();
      joined = join();
    }
    TPreparedEntry& target = entries[first];
    target.Text = std::move(joined);
    target.SharedText.reset();
    target.HasText = !target.Text.empty();
  }

 private:
  void Reject(const TPreparedEntry& e) {
    --FOut.Merged;
    FSkip(e.Place, JoinedTooLongReason + std::to_string(FMax));
  }

  // Plain parts are exact; a rich part costs at most its own rich text, and a plain part
  // turned rich about eight bytes a character (\'xx of the two-byte code).
  static std::size_t Estimate(const TPreparedEntry& e, bool headed, bool rich) {
    std::size_t head = headed ? e.Word.size() + 2 : 0;
    const std::string& t = e.TextRef();
    if (!rich) return head + t.size();
    std::size_t text = IsRichText(t) ? t.size() : 8 * t.size() + 64;
    return (headed ? 8 * head + 64 : 0) + text;
  }

  static std::string JoinPlain(const std::vector<TPreparedEntry>& entries, const std::vector<std::size_t>& parts,
                               bool headed) {
    std::string joined;
    for (std::size_t i : parts) {
      if (!joined.empty()) joined += "\r\n\r\n";
      if (headed) {
        joined += entries[i].Word;
        if (!entries[i].TextRef().empty()) joined += "\r\n";
      }
      joined += entries[i].TextRef();
    }
    return joined;
  }

  static std::string JoinRich(const std::vector<TPreparedEntry>& entries, const std::vector<std::size_t>& parts,
                              bool headed) {
    if (!headed) {
      std::vector<rtf::TDocument> documents;
      for (std::size_t i : parts) documents.push_back(DocumentOf(entries[i].TextRef()));
      if (std::optional<rtf::TDocument> one = JoinedInOneParagraph(documents)) return rtf::WriteCompactRtf(*one);
    }
    rtf::TDocument doc;
    for (std::size_t i : parts) {
      if (!doc.Paragraphs.empty()) doc.Paragraphs.emplace_back();
      if (headed) doc.Paragraphs.push_back(HeadwordParagraph(entries[i].Word));
      AppendDocument(doc, DocumentOf(entries[i].TextRef()));
    }
    return rtf::WriteCompactRtf(doc);
  }

  TPreparedImport& FOut;
  std::size_t FMax;
  const std::function<void(std::string, std::string)>& FSkip;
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
void SortEntries(std::vector<TPreparedEntry>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    char c = CompareVnText(entries[a].Word, entries[b].Word);
    return c == '<' || (c == '=' && a < b);
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    TPreparedEntry held = std::move(entries[i]);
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

bool PrepareImport(TSourceReader& reader, std::size_t maxTextBytes, TPreparedImport& out, std::string& error,
                   const std::function<bool(std::size_t, std::size_t)>& progress,
                   const std::function<void(const TReadProblem&)>& onSkip, bool shareTexts) {
  out = TPreparedImport();
  const bool keepFirst = KeepsFirstOfEqualWords(reader);
  const std::function<void(std::string, std::string)> skip = [&](std::string place, std::string what) {
    ++out.Skipped;
    if (onSkip) onSkip({std::move(place), std::move(what)});
  };
  // The reader's own skipped entries count and are reported with the others.
  std::function<void(const TReadProblem&)> readerProblem = std::move(reader.OnProblem);
  reader.OnProblem = [&](const TReadProblem& p) {
    // A place within a file has a position after a colon; a file's name alone is a
    // remark on the whole file.
    if (p.Place.find(':') == std::string::npos)
      out.Notes.push_back(p);
    else
      skip(p.Place, p.What);
    if (readerProblem) readerProblem(p);
  };
  struct TRestore {
    TSourceReader& Reader;
    std::function<void(const TReadProblem&)>& Handler;
    ~TRestore() { Reader.OnProblem = std::move(Handler); }
  } restore{reader, readerProblem};

  const std::size_t expected = reader.ExpectedCount();
  std::vector<TPreparedEntry>& entries = out.Entries;
  // A count the file announces is no promise: a false one costs only address space.
  entries.reserve(std::min<std::size_t>(expected, 1u << 21));
  TSourceEntry source;
  std::string why;
  // The texts of the file's data held once, by where they are in the file.
  struct TShared {
    std::shared_ptr<const std::string> Text;
    std::string Skip;  // why the entries of this text are left out
    std::size_t Resources = 0;
  };
  std::unordered_map<std::string, TShared> shared;
  std::size_t held = 0;  // bytes of the texts kept, each shared one once
  while (reader.Next(source)) {
    // A TSV line is found by its number; an entry of another format by its word.
    if (!keepFirst) source.Place = PlaceWithWord(source.Place, source.Word);
    ++out.Read;
    // Every entry: one entry may take long, and a Cancel must not wait for many.
    if (progress && !progress(out.Read, expected)) {
      error = CancelledError;
      return false;
    }
    TPreparedEntry e;
    if (!WordToStore(source.Word, e.Word, why)) {
      skip(source.Place, why);
      continue;
    }
    if (!source.SynonymOf.empty()) {
      std::string target;
      if (WordToStore(source.SynonymOf, target, why) && CompareVnText(target, e.Word) == '=') {
        ++out.Merged;  // a synonym that is its own headword adds nothing
        continue;
      }
      e.Text = SynonymText(source.SynonymOf);
    } else if (keepFirst) {
      if (!TextToStore(source.Fields.empty() ? std::string_view() : source.Fields[0].Data, e.Text, why)) {
        skip(source.Place, why);
        continue;
      }
    } else {
      // A text that many entries point at is converted, checked and held once.
      std::size_t fieldBytes = 0;
      for (const TSourceField& f : source.Fields) fieldBytes += f.Data.size();
      TShared* same = nullptr;
      if (shareTexts && !source.DataKey.empty() && fieldBytes >= MinSharedBytes) {
        auto [at, fresh] = shared.try_emplace(source.DataKey);
        same = &at->second;
        if (!fresh) {
          out.Resources += same->Resources;
          if (!same->Skip.empty()) {
            skip(source.Place, same->Skip);
            continue;
          }
          e.SharedText = same->Text;
        }
      }
      if (!e.SharedText) {
        std::string reason;
        const std::size_t resourcesBefore = out.Resources;
        bool cut = false;
        if (!ConvertFields(source.Fields, e.Text, out.Resources, cut) && !source.Fields.empty())
          reason = OnlyResourcesReason;
        else if (cut)
          reason = MarkupTooLargeReason;
        else if (e.Text.size() > maxTextBytes)
          reason = TooLongReason + std::to_string(maxTextBytes);
        if (same) {
          same->Resources = out.Resources - resourcesBefore;
          same->Skip = reason;
          if (reason.empty()) {
            e.SharedText = std::make_shared<const std::string>(std::move(e.Text));
            e.Text = std::string();
            same->Text = e.SharedText;
            held += e.SharedText->size();
          }
        }
        if (!reason.empty()) {
          skip(source.Place, reason);
          continue;
        }
      }
    }
    if (e.Text.size() > maxTextBytes) {
      skip(source.Place, TooLongReason + std::to_string(maxTextBytes));
      continue;
    }
    e.HasText = !e.TextRef().empty();
    // Texts grow by appending, with room to spare; a whole dictionary of them is held.
    e.Text.shrink_to_fit();
    held += e.Text.size();
    if (held > MaxPreparedTextBytes) {
      error = source.Place + ": the texts read up to here take more than the limit of " +
              std::to_string(MaxPreparedTextBytes) + " bytes in memory";
      return false;
    }
    e.Place = std::move(source.Place);
    entries.push_back(std::move(e));
    // A huge field's buffer is not kept for the rest of the file.
    for (TSourceField& f : source.Fields)
      if (f.Data.capacity() > (1u << 20)) std::string().swap(f.Data);
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return false;
  }
  if (progress && !progress(out.Read, expected)) {
    error = CancelledError;
    return false;
  }

  SortEntries(entries);
  TMerger merger(out, maxTextBytes, skip);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && CompareVnText(entries[i].Word, entries[j].Word) == '=') ++j;
    if (keepFirst) {
      std::string line = std::to_string(TTsvReader::LineOfPlace(entries[i].Place));
      for (std::size_t k = i + 1; k < j; ++k) skip(entries[k].Place, DuplicateOfLineReason + line);
    } else if (j - i > 1) {
      merger.Join(entries, i, j);
    }
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
    i = j;
  }
  entries.resize(kept);
  entries.shrink_to_fit();
  out.SuggestedName = reader.SuggestedName();
  return true;
}

}  // namespace tudien::formats
