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

std::optional<std::string> PlainTextWithReferences(const rtf::TDocument& document) {
  bool linked = false;
  for (const rtf::TParagraph& p : document.Paragraphs)
    for (const rtf::TRun& r : p.Runs) linked |= !r.Format.Link.empty();
  if (!linked) {
    if (!rtf::HasPlainLook(document)) return std::nullopt;
    return rtf::PlainText(document);
  }
  // The same document with each reference in braces and no links.
  rtf::TDocument plain;
  for (const rtf::TParagraph& p : document.Paragraphs) {
    rtf::TParagraph& to = plain.Paragraphs.emplace_back(p);
    to.Runs.clear();
    for (std::size_t i = 0; i < p.Runs.size();) {
      const rtf::TSharedString& link = p.Runs[i].Format.Link;
      if (link.empty()) {
        to.Runs.push_back(p.Runs[i++]);
        continue;
      }
      const std::optional<std::string> word = WordOfLink(link);
      if (!word) return std::nullopt;
      rtf::TRun reference{U"{", p.Runs[i].Format};
      reference.Format.Link = {};
      std::u32string shown;
      for (; i < p.Runs.size() && p.Runs[i].Format.Link == link; ++i) {
        rtf::TCharFormat format = p.Runs[i].Format;
        format.Link = {};
        if (!(format == reference.Format)) return std::nullopt;
        shown += p.Runs[i].Text;
      }
      if (EncodeUtf8(shown) != *word || shown.find_first_of(U"{}\n\u2028") != std::u32string::npos) return std::nullopt;
      reference.Text += shown + U"}";
      to.Runs.push_back(std::move(reference));
    }
  }
  if (!rtf::HasPlainLook(plain)) return std::nullopt;
  return rtf::PlainText(plain);
}

}  // namespace tudien::formats
