#include "formats/WordLinks.h"

#include "formats/FormatTexts.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {

// A rich text's link field ends at a quote: quotes, and the escape's own mark, are
// written as %XX. Nothing else is, so that other readers find the plain word.
std::string WordLink(std::string_view wordUtf8) {
  std::string link = WordLinkScheme;
  for (char c : wordUtf8) {
    if (c == '"') link += "%22";
    else if (c == '%') link += "%25";
    else link += c;
  }
  return link;
}

std::optional<std::string> WordOfLink(std::string_view link) {
  const std::string_view scheme = WordLinkScheme;
  if (link.size() <= scheme.size() || link.substr(0, scheme.size()) != scheme) return std::nullopt;
  std::string word;
  for (std::size_t i = scheme.size(); i < link.size(); ++i) {
    const std::string_view rest = link.substr(i);
    if (rest.starts_with("%22")) word += '"', i += 2;
    else if (rest.starts_with("%25")) word += '%', i += 2;
    else word += link[i];
  }
  return word;
}

namespace {

bool IsReferenceSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x2028; }

// Whether a link's text is the reference of its word, which braces then say in full.
bool ShowsItsWord(const std::u32string& shown, const std::string& word) {
  return !word.empty() && ReferencedWord(shown) == word;
}

}  // namespace

std::string ReferencedWord(std::u32string_view shown) {
  if (shown.empty() || shown.find_first_of(U"{}") != std::u32string_view::npos) return {};
  const bool broken = shown.find_first_of(U"\n\r\u2028") != std::u32string_view::npos;
  if (!broken) return EncodeUtf8(shown);
  if (IsReferenceSpace(shown.front()) || IsReferenceSpace(shown.back())) return {};
  // A break and the indent around it are one space; spaces within a line are the word's.
  std::u32string word;
  for (std::size_t i = 0; i < shown.size();) {
    std::size_t end = i;
    bool lineEnd = false;
    while (end < shown.size() && IsReferenceSpace(shown[end])) lineEnd |= shown[end] != ' ' && shown[end] != '\t', ++end;
    if (end == i) {
      word += shown[i++];
      continue;
    }
    if (lineEnd)
      word += ' ';
    else
      word.append(shown.substr(i, end - i));
    i = end;
  }
  return EncodeUtf8(word);
}

std::optional<std::string> SynonymTarget(const rtf::TDocument& document) {
  if (document.Paragraphs.size() != 1) return std::nullopt;
  const std::vector<rtf::TRun>& runs = document.Paragraphs.front().Runs;
  if (runs.size() != 2 || runs[0].Text != DecodeUtf8(SynonymArrow) || runs[0].Format.Bold || !runs[1].Format.Bold)
    return std::nullopt;
  std::string word = EncodeUtf8(runs[1].Text);
  // The link, where there is one, is the word itself: anything else is a text that only
  // looks like a synonym's.
  if (!runs[1].Format.Link.empty() && WordOfLink(runs[1].Format.Link) != word) return std::nullopt;
  return word;
}

rtf::TDocument WithReferencesInBraces(const rtf::TDocument& document) {
  rtf::TDocument marked = document;
  for (rtf::TParagraph& p : marked.Paragraphs) {
    std::vector<rtf::TRun>& runs = p.Runs;
    for (std::size_t i = 0; i < runs.size();) {
      // Runs of one link, which formats may have split, make one reference.
      std::size_t j = i + 1;
      while (j < runs.size() && runs[j].Format.Link == runs[i].Format.Link) ++j;
      if (const std::optional<std::string> word = WordOfLink(runs[i].Format.Link)) {
        std::u32string shown;
        for (std::size_t k = i; k < j; ++k) shown += runs[k].Text;
        if (ShowsItsWord(shown, *word)) {
          runs[i].Text.insert(runs[i].Text.begin(), U'{');
          runs[j - 1].Text += U'}';
          for (std::size_t k = i; k < j; ++k) runs[k].Format.Link = {};
        }
      }
      i = j;
    }
  }
  return marked;
}

std::string PlainTextWithReferences(const rtf::TDocument& document) {
  // The plain text of WithReferencesInBraces(document), made without a copy of the
  // document: lookup and export write every entry through here. A link that goes on in
  // the next paragraph, as HTML's line breaks part a reference across lines, is one.
  struct TPiece {
    const std::u32string* Text;
    const rtf::TSharedString* Link;
  };
  static const std::u32string LineBreak = U"\n", Bullet = U"\u2022 ";
  static const rtf::TSharedString NoLink;
  std::vector<TPiece> pieces;
  std::size_t size = 0;
  for (std::size_t n = 0; n < document.Paragraphs.size(); ++n) {
    const rtf::TParagraph& p = document.Paragraphs[n];
    if (n > 0) {
      const std::vector<rtf::TRun>& before = document.Paragraphs[n - 1].Runs;
      const bool within = !p.Bullet && !before.empty() && !p.Runs.empty() && !before.back().Format.Link.empty() &&
                          before.back().Format.Link == p.Runs.front().Format.Link;
      pieces.push_back({&LineBreak, within ? &p.Runs.front().Format.Link : &NoLink});
    }
    if (p.Bullet) pieces.push_back({&Bullet, &NoLink});
    for (const rtf::TRun& r : p.Runs) {
      pieces.push_back({&r.Text, &r.Format.Link});
      size += r.Text.size() + 2;
    }
    size += 3;
  }
  std::u32string text, shown;
  text.reserve(size);
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t j = i + 1;
    while (j < pieces.size() && *pieces[j].Link == *pieces[i].Link) ++j;
    bool braces = false;
    if (const std::optional<std::string> word = WordOfLink(*pieces[i].Link)) {
      shown.clear();
      for (std::size_t k = i; k < j; ++k) shown += *pieces[k].Text;
      braces = ShowsItsWord(shown, *word);
    }
    if (braces) text += U'{';
    for (std::size_t k = i; k < j; ++k)
      for (char32_t c : *pieces[k].Text) text += c == 0x2028 ? U'\n' : c;
    if (braces) text += U'}';
    i = j;
  }
  return EncodeUtf8(text);
}

std::optional<std::string> UnformattedPlainText(const rtf::TDocument& document) {
  const rtf::TDocument marked = WithReferencesInBraces(document);
  for (const rtf::TParagraph& p : marked.Paragraphs)
    for (const rtf::TRun& r : p.Runs)
      if (!r.Format.Link.empty()) return std::nullopt;
  if (!rtf::HasPlainLook(marked)) return std::nullopt;
  return rtf::PlainText(marked);
}

}  // namespace tudien::formats
