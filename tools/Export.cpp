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
#include "store/StoreConstants.h"
#include "store/Dictionary.h"

namespace tudien::tool {

using namespace tudien::formats;

namespace {

struct TRead {
  std::string Word, Text;
  bool Rich = false;
};

// An entry in UTF-8. False, with the reason on stderr, when its word or its text cannot be
// read in full: an empty field in place of unreadable data would pass for a real entry.
bool ReadEntryUtf8(TDictionary& dict, int index, TRead& entry) {
  const std::string where = "entry " + std::to_string(index);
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
bool WriteEntryLine(TDictionary& dict, int index, std::string& out, bool rich) {
  out.clear();
  TRead entry;
  if (!ReadEntryUtf8(dict, index, entry)) return false;
  out = Escape(entry.Word) + '\t' +
        Escape(rich || !entry.Rich ? entry.Text : PlainTextWithReferences(rtf::ReadRtf(entry.Text))) + '\n';
  return true;
}

bool WriteEntryLine(TDictionary& dict, int index, std::string& out) { return WriteEntryLine(dict, index, out, false); }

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
    "            plain text (m), its links to words written {word}, or HTML (h) where\n"
    "            its rich text is formatted.\n"
    "  dictd     NAME.index and NAME.dict.dz in OUTDIR, for the dictd server and its dict\n"
    "            client; rich text becomes the plain text it shows, links to words {word},\n"
    "            and a synonym's entry a line of the index to its headword's text. The\n"
    "            database is UTF-8: dictd needs a UTF-8 locale (--locale C.UTF-8).\n"
    "\n"
    "NAME is the dictionary's name made safe as a file name; OUTDIR is the current folder\n"
    "when left out. Both formats name their texts NAME.dict.dz: give each its own OUTDIR.\n"
    "Existing files are never replaced: the export stops and says which file is in the\n"
    "way. The files appear together once complete, never half-written.\n"
    "Entries that cannot be read are left out and named on stderr, and the exit status\n"
    "is then 1.\n";

// The display name from the header of the data file, else the folder's name.
std::string DisplayNameOf(const std::string& folder) {
  TFileSystem& fs = FileSystem();
  std::string name;
  TFileHandle h = fs.OpenRead(InFolder(folder, DataFileName));
  if (h != InvalidHandle) {
    char header[MaxHeaderNameLength + 1] = {};
    const std::int64_t n = fs.Read(h, 0, header, sizeof header - 1);
    fs.Close(h);
    if (n > 0) {
      const std::string_view stored(header, static_cast<std::size_t>(n));
      name = std::string(stored.substr(0, stored.find('\0')));
    }
  }
  name = WordFromStore(name);
  if (name.empty()) name = SettingsSectionOf(folder);
  return name;
}

std::string ExportInfo(const std::string& display) {
  return "Exported by tudien-tool " TUDIEN_VERSION " from the dictionary \"" + display + "\".";
}

// StarDict entry by entry: each text is converted and written as it is read, so that
// memory holds one text and the words, whatever the size of the dictionary. A text
// with no look beyond the default is plain text (m), which every reader shows as it
// is, its links to words written {word} as the dictd databases they mostly come from
// wrote them; only formatted texts are HTML (h), their links <a href="bword://...">.
// A synonym's entry becomes a synonym of its headword's entry.
int ExportStarDict(TDictionary& dict, const std::string& folder, const std::string& outDir, const std::string& display,
                   const std::string& name) {
  TStarDictWriter writer(outDir, name, {display, 0, ExportInfo(display)});
  if (!writer.Start()) {
    Error(writer.Error() + "; nothing was written");
    return ExitFailure;
  }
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
    if (!e.Rich) {
      ok = writer.Add(e.Word, 'm', e.Text);
      continue;
    }
    const rtf::TDocument document = rtf::ReadRtf(e.Text);
    if (const std::optional<std::string> target = SynonymTarget(document))
      ok = writer.AddSynonym(e.Word, *target, 'h', rtf::HtmlFragment(document));
    else if (const std::optional<std::string> plain = UnformattedPlainText(document))
      ok = writer.Add(e.Word, 'm', *plain);
    else
      ok = writer.Add(e.Word, 'h', rtf::HtmlFragment(document));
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

// A rich entry as dictd holds it: its plain text with {word} references, or, for a
// synonym's entry, a line of the index to its headword's text (false: no text of its own).
bool DictdRichText(TRead& entry, std::string& text, std::vector<TDictdSynonym>& synonyms) {
  const rtf::TDocument document = rtf::ReadRtf(entry.Text);
  if (std::optional<std::string> target = SynonymTarget(document)) {
    synonyms.push_back({std::move(entry.Word), std::move(*target)});
    return false;
  }
  text = PlainTextWithReferences(document);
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
  TRead e;
  for (int i = 0; i < dict->EntryCount(); ++i) {
    if (!ReadEntryUtf8(*dict, i, e)) {
      ++unreadable;
      continue;
    }
    std::string text;
    if (e.Rich) {
      if (!DictdRichText(e, text, synonyms)) continue;
    } else
      text = std::move(e.Text);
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
    if (!WriteEntryLine(*dict, i, line, rich)) {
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
