#include <algorithm>
#include <cstdio>
#include <iostream>

#include "Tool.h"
#include "formats/DictdWriter.h"
#include "formats/StarDictWriter.h"
#include "formats/TsvFormat.h"
#include "formats/WordLinks.h"
#include "platform/FileSystem.h"
#include "platform/SafeFileName.h"
#include "rtf/RtfDocument.h"
#include "store/Shelf.h"
#include "store/StoreConstants.h"
#include "store/Dictionary.h"
#include "vietnamese/MarkedText.h"
#include "vietnamese/Unicode.h"

namespace tudien::tool {

using namespace tudien::formats;

namespace {

struct TRead {
  std::string Word, Text;
  bool Rich = false;
  std::string Stored;  // the text as the store holds it, for rendering marked text
};

// An entry in UTF-8. False, with the reason on stderr, when its word or its text cannot be
// read in full: an empty field in place of unreadable data would pass for a real entry.
// `whose` names the dictionary where several are read at once.
bool ReadEntryUtf8(TDictionary& dict, int index, TRead& entry, const std::string& whose = {}) {
  const std::string where = (whose.empty() ? "" : whose + ": ") + "entry " + std::to_string(index);
  const char* w = dict.ReadWord(index);
  if (!w) {
    Error(where + ": the word cannot be read; entry left out");
    return false;
  }
  entry.Word = WordFromStore(w);
  entry.Text.clear();
  entry.Rich = false;
  try {
    const char* t;
    switch (dict.ReadEntryTextState(index, t)) {
      case TTextState::Text:
        entry.Stored = t;
        entry.Text = TextFromStore(t);
        entry.Rich = IsRichText(entry.Text);
        return true;
      case TTextState::None: return true;
      case TTextState::TooLong:
        Error(where + ": the text is longer than the buffer size " + std::to_string(dict.BufferSize()) + "; entry left out");
        return false;
      case TTextState::Unreadable:
        Error(where + ": the text lies outside its file or cannot be read; entry left out");
        return false;
    }
  } catch (const EBZip2Error& e) {
    Error(where + ": the text does not decompress (" + e.what() + "); entry left out");
  }
  return false;
}

// "FOLDER: N entries could not be read in full and were left out", in the singular for one.
void ReportLeftOut(const std::string& folder, int count) {
  Error(folder + ": " + std::to_string(count) +
        (count == 1 ? " entry could not be read in full and was left out"
                    : " entries could not be read in full and were left out"));
}

}  // namespace

// One entry as a line of the import format; false, with nothing in out, as ReadEntryUtf8.
// Rich text is written as the plain text it shows unless `rich` keeps it as stored; its
// links to words as {word}, as dictd writes its references, so that they stay visible.
bool WriteEntryLine(TDictionary& dict, int index, std::string& out, bool rich, const std::string& whose) {
  out.clear();
  TRead entry;
  if (!ReadEntryUtf8(dict, index, entry, whose)) return false;
  out = Escape(entry.Word) + '\t' +
        Escape(rich || !entry.Rich ? entry.Text : PlainTextWithReferences(rtf::ReadRtf(entry.Text))) + '\n';
  return true;
}

bool WriteEntryLine(TDictionary& dict, int index, std::string& out, const std::string& whose) {
  return WriteEntryLine(dict, index, out, false, whose);
}

namespace {

enum class TFormat { Tsv, StarDict, Dictd };

constexpr const char* ExportHelp =
    "Usage: tudien-tool export [--format tsv|stardict|dictd] [--rich] FOLDER [OUTDIR]\n"
    "Writes every entry of the dictionary in FOLDER.\n"
    "\n"
    "  tsv       (the default) to stdout, in index order and in import's format. Rich text\n"
    "            is written as the plain text it shows; --rich writes it as it is stored,\n"
    "            so that export then import gives the same entries. No OUTDIR.\n"
    "  stardict  NAME.ifo, NAME.idx and NAME.dict.dz in OUTDIR, for StarDict readers such\n"
    "            as sdcv, and NAME.syn for the synonyms. Each entry has its own type:\n"
    "            plain text (m), or HTML (h) where it is formatted, holds links to words\n"
    "            (bword://) or is marked text that the Formated setting renders.\n"
    "  dictd     NAME.index and NAME.dict.dz in OUTDIR, for the dictd server and its dict\n"
    "            client; every text becomes the plain text it shows, links to words\n"
    "            {word}, and a synonym's entry a line of the index to its headword's text.\n"
    "            The database is UTF-8: dictd needs a UTF-8 locale (--locale C.UTF-8).\n"
    "\n"
    "NAME is the dictionary's name made safe as a file name; OUTDIR is the current folder\n"
    "when left out. Both formats name their texts NAME.dict.dz: give each its own OUTDIR.\n"
    "A text that several words have is written once, each word pointing at it.\n"
    "Existing files are never replaced: the export stops and says which file is in the\n"
    "way. The files appear together once complete, never half-written.\n"
    "Entries that cannot be read are left out and named on stderr, and the exit status\n"
    "is then 1.\n";

// The display name from the header of the data file, else the folder's name.
std::string DisplayNameOf(const std::string& folder) {
  std::string name = WordFromStore(HeaderName(folder));
  if (name.empty()) name = SettingsSectionOf(folder);
  return name;
}

std::string ExportInfo(const std::string& display) {
  return "Exported by tudien-tool " TUDIEN_VERSION " from the dictionary \"" + display + "\".";
}

// What a text shows: rich text as it is stored; plain text, in a dictionary whose
// "Formated" setting is on, rendered from its marks as the program shows it. Nothing for
// a plain text shown as it stands.
std::optional<rtf::TDocument> ShownDocument(const TRead& entry, bool formated) {
  if (entry.Rich) return rtf::ReadRtf(entry.Text);
  if (!formated || entry.Text.empty()) return std::nullopt;
  try {
    return rtf::ReadRtf(RenderMarkedText(std::string_view(entry.Stored)));
  } catch (const std::runtime_error& e) {
    // Without the code tables the texts go out as they stand, marks and all; said once.
    static bool said = false;
    if (!said) Error(std::string("marked texts cannot be rendered (") + e.what() + "); written as they stand");
    said = true;
    return std::nullopt;
  }
}

// The spellings of the word that a text joined from entries of several spellings
// ("Glade" and "glade") is headed with, other than the word itself: each heads a part of
// its own, a line at the start or after a blank line.
std::vector<std::string> OtherSpellings(const std::string& word, std::string_view plain) {
  std::vector<std::string> spellings;
  const std::string lower = LowerUtf8(word);
  bool partStart = true;
  for (std::size_t at = 0; at <= plain.size();) {
    std::size_t end = plain.find('\n', at);
    if (end == std::string::npos) end = plain.size();
    const std::string_view line = plain.substr(at, end - at);
    if (partStart && line != word && line.size() == word.size() && LowerUtf8(line) == lower &&
        std::find(spellings.begin(), spellings.end(), line) == spellings.end())
      spellings.emplace_back(line);
    partStart = line.empty();
    at = end + 1;
  }
  return spellings;
}

// StarDict entry by entry: each text is converted and written as it is read, so that
// memory holds one text and the words, whatever the size of the dictionary. A text with
// no look beyond the default is plain text (m), which every reader shows as it is; a
// formatted text, one with links to words, and marked text that the dictionary renders
// are HTML (h), their links <a href="bword://...">, which StarDict readers follow. A
// synonym's entry becomes a synonym of its headword's entry, and the other spellings of
// a joined entry synonyms of it.
int ExportStarDict(TDictionary& dict, const std::string& folder, const std::string& outDir, const std::string& display,
                   const std::string& name) {
  TStarDictWriter writer(outDir, name, {display, 0, ExportInfo(display)});
  if (!writer.Start()) {
    Error(writer.Error() + "; nothing was written");
    return ExitFailure;
  }
  const bool formated = dict.Settings().Formated;
  int unreadable = 0;
  bool ok = true;
  TRead e;
  for (int i = 0; ok && i < dict.EntryCount(); ++i) {
    if (!ReadEntryUtf8(dict, i, e)) {
      ++unreadable;
      continue;
    }
    if (!StarDictWordFits(e.Word)) {
      Error("entry " + std::to_string(i) + ": the word is longer than StarDict's " +
            std::to_string(StarDictMaxWordBytes) + " bytes in UTF-8; entry left out");
      ++unreadable;
      continue;
    }
    const std::optional<rtf::TDocument> document = ShownDocument(e, formated);
    std::string plain;  // what a rich or rendered text shows
    if (!document) {
      ok = writer.Add(e.Word, 'm', e.Text);
    } else if (const std::optional<std::string> target = SynonymTarget(*document)) {
      ok = writer.AddSynonym(e.Word, *target, 'h', rtf::HtmlFragment(*document));
      continue;
    } else if (rtf::HasPlainLook(*document)) {
      plain = rtf::PlainText(*document);
      ok = writer.Add(e.Word, 'm', plain);
    } else {
      plain = rtf::PlainText(*document);
      ok = writer.Add(e.Word, 'h', rtf::HtmlFragment(*document));
    }
    for (const std::string& spelling : OtherSpellings(e.Word, document ? plain : e.Text))
      if (ok && StarDictWordFits(spelling)) ok = writer.AddSynonym(spelling, e.Word, 'm', {});
  }
  if (!ok || !writer.Finish()) {
    Error(writer.Error() + "; nothing was written");
    return ExitFailure;
  }
  std::string list;
  for (const std::string& f : writer.Written()) list += InFolder(outDir, f) + '\n';
  int result = WriteOut(list) && FlushOut() ? ExitOk : ExitFailure;
  if (unreadable > 0) {
    ReportLeftOut(folder, unreadable);
    result = ExitFailure;
  }
  return result;
}

// The word of a part's heading in a joined text: a paragraph of one bold run.
std::optional<std::string> HeadingOf(const rtf::TParagraph& p) {
  if (p.Runs.size() != 1 || !p.Runs[0].Format.Bold || !p.Runs[0].Format.Link.empty() || p.Bullet) return std::nullopt;
  return EncodeUtf8(p.Runs[0].Text);
}

// The beginning of a paragraph's text, enough to see the word it begins with.
std::string PlainStart(const rtf::TParagraph& p) {
  std::u32string text;
  for (const rtf::TRun& r : p.Runs) {
    text += r.Text;
    if (text.size() > 512) break;
  }
  std::replace(text.begin(), text.end(), U'\u2028', U'\n');
  return EncodeUtf8(text);
}

// The same for a plain text joined from entries of several spellings, whose parts are
// headed by their words on lines of their own: known by a part headed by another spelling.
std::string WithoutJoinedHeadings(const std::string& word, const std::string& text) {
  if (OtherSpellings(word, text).empty()) return text;
  const std::string lower = LowerUtf8(word);
  std::string out;
  bool partStart = true;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    const std::string_view rest = end < text.size() ? std::string_view(text).substr(end + 1) : std::string_view();
    const bool heading = partStart && line.size() == word.size() && LowerUtf8(line) == lower;
    if (!(heading && ((at == 0 && line == word) || BeginsWithWord(rest, line)))) {
      out.append(line);
      if (end < text.size()) out += '\n';
    }
    partStart = line.empty();
    at = end + 1;
  }
  return out;
}

// An entry as dictd holds it: its plain text as it shows, marks rendered away, with
// {word} references, or, for a synonym's entry, a line of the index to its headword's
// text (false: no text of its own).
bool DictdText(TRead& entry, bool formated, std::string& text, std::vector<TDictdSynonym>& synonyms) {
  std::optional<rtf::TDocument> document = ShownDocument(entry, formated);
  if (!document) {
    text = WithoutJoinedHeadings(entry.Word, entry.Text);
    return true;
  }
  if (std::optional<std::string> target = SynonymTarget(*document)) {
    synonyms.push_back({std::move(entry.Word), std::move(*target)});
    return false;
  }
  // A text joined from entries of several spellings heads each part with its word in
  // bold. The first heading is the headword line, which the writer adds where the part
  // needs one; a later one is left out where its part heads itself ("Abiogeny \Ab`i..."),
  // so that dict shows each part as it came.
  std::vector<rtf::TParagraph>& paragraphs = document->Paragraphs;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::optional<std::string> heading = HeadingOf(paragraphs[i]);
    if (!heading || (i > 0 && !paragraphs[i - 1].Runs.empty())) continue;
    const bool first = i == 0 && *heading == entry.Word;
    if (!first && !(i + 1 < paragraphs.size() && BeginsWithWord(PlainStart(paragraphs[i + 1]), *heading))) continue;
    paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(i));
    --i;
  }
  text = PlainTextWithReferences(*document);
  return true;
}

int ExportFiles(TFormat format, const std::string& folder, const std::string& outDir) {
  const std::shared_ptr<TDictionary> dict = OpenFolder(folder, TOpenMode::ReadOnly);
  if (!dict) return ExitFailure;
  const std::string display = DisplayNameOf(folder);
  std::string name = SafeFileName(display);
  if (name == DefaultFileName) name = "dictionary";
  if (format == TFormat::StarDict) return ExportStarDict(*dict, folder, outDir, display, name);
  int unreadable = 0;
  // Each text is converted as it is read, so that only the converted texts are held.
  std::vector<TExportEntry> entries;
  entries.reserve(static_cast<std::size_t>(std::max(0, dict->EntryCount())));
  std::vector<TDictdSynonym> synonyms;
  const bool formated = dict->Settings().Formated;
  TRead e;
  for (int i = 0; i < dict->EntryCount(); ++i) {
    if (!ReadEntryUtf8(*dict, i, e)) {
      ++unreadable;
      continue;
    }
    std::string text;
    if (!DictdText(e, formated, text, synonyms)) continue;
    entries.push_back({std::move(e.Word), std::move(text)});
  }
  dict->Close();
  std::string error;
  const bool ok = WriteDictd(outDir, name, {display, "", ExportInfo(display)}, entries, error, synonyms);
  const std::vector<std::string> written = DictdFileNames(name);
  if (!ok) {
    Error(error + "; nothing was written");
    return ExitFailure;
  }
  std::string list;
  for (const std::string& f : written) list += InFolder(outDir, f) + '\n';
  int result = WriteOut(list) && FlushOut() ? ExitOk : ExitFailure;
  if (unreadable > 0) {
    ReportLeftOut(folder, unreadable);
    result = ExitFailure;
  }
  return result;
}

}  // namespace

int ExportCommand(const TArgs& argsIn) {
  if (WantsHelp(argsIn)) {
    std::cout << ExportHelp;
    return ExitOk;
  }
  TArgs args;
  bool rich = false;
  TFormat format = TFormat::Tsv;
  for (std::size_t i = 0; i < argsIn.size(); ++i) {
    const std::string& a = argsIn[i];
    if (a == "--rich") {
      rich = true;
    } else if (a == "--format" || a.starts_with("--format=")) {
      std::string value;
      if (a == "--format") {
        if (i + 1 >= argsIn.size()) {
          Error("--format needs tsv, stardict or dictd");
          return ExitUsage;
        }
        value = argsIn[++i];
      } else {
        value = a.substr(9);
      }
      if (value == "tsv")
        format = TFormat::Tsv;
      else if (value == "stardict")
        format = TFormat::StarDict;
      else if (value == "dictd")
        format = TFormat::Dictd;
      else {
        Error("unknown format \"" + value + "\"; export writes tsv, stardict or dictd");
        return ExitUsage;
      }
    } else {
      args.push_back(a);
    }
  }
  if (format != TFormat::Tsv) {
    if (rich) {
      Error("--rich is for the tsv format; stardict and dictd always convert rich text");
      return ExitUsage;
    }
    if (args.empty() || args.size() > 2) {
      Error("export needs FOLDER and at most OUTDIR; see tudien-tool export --help");
      return ExitUsage;
    }
    return ExportFiles(format, args[0], args.size() == 2 ? args[1] : std::string("."));
  }
  if (args.size() == 2) {
    Error("the tsv format writes to stdout and takes no OUTDIR; see tudien-tool export --help");
    return ExitUsage;
  }
  if (args.size() != 1) {
    Error("export needs FOLDER; see tudien-tool export --help");
    return ExitUsage;
  }
  const std::shared_ptr<TDictionary> dict = OpenFolder(args[0], TOpenMode::ReadOnly);
  if (!dict) return ExitFailure;
  int result = ExitOk;
  int unreadable = 0;
  std::string line;
  for (int i = 0; i < dict->EntryCount(); ++i) {
    if (!WriteEntryLine(*dict, i, line, rich, {})) {
      ++unreadable;
      continue;
    }
    if (!WriteOut(line)) break;
  }
  dict->Close();
  if (!FlushOut() || !WriteOut({})) result = ExitFailure;
  if (unreadable > 0) {
    ReportLeftOut(args[0], unreadable);
    result = ExitFailure;
  }
  return result;
}

}  // namespace tudien::tool
