// Links from one entry to another word of the same dictionary: the "→ see" entries of
// imported synonyms and the {word} references of dictd databases. A link names its word
// in UTF-8 behind a scheme of its own, which StarDict's HTML readers know as well, so
// that the link survives an export as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rtf/RtfDocument.h"

namespace tudien::formats {

inline constexpr char WordLinkScheme[] = "bword://";

// The link's target for a word, in UTF-8; only a quote and a percent sign are escaped.
std::string WordLink(std::string_view wordUtf8);
// The word a link points to; nothing for a web address or any other link.
std::optional<std::string> WordOfLink(std::string_view link);

// The word that the text of a {word} reference names: its lines joined by one space, as
// a reference that goes on the next line means; empty when that is no word (nothing but
// spaces, space at either end, or a brace).
std::string ReferencedWord(std::u32string_view shown);

// The headword that a synonym's entry stands for, in UTF-8, when the document is exactly
// what an import makes of a synonym: one paragraph, the arrow, then the headword in bold.
std::optional<std::string> SynonymTarget(const rtf::TDocument& document);

// The document with each link to a word whose text is that word written {word}, as
// dictd databases mark their references, and no longer a link; other links stay.
rtf::TDocument WithReferencesInBraces(const rtf::TDocument& document);
// Its plain text in UTF-8, as rtf::PlainText gives it, its references in braces.
std::string PlainTextWithReferences(const rtf::TDocument& document);
// The same for a document that shows nothing beyond plain text but for links to words;
// nothing when it has another format, or a link whose text is not the word it names.
std::optional<std::string> UnformattedPlainText(const rtf::TDocument& document);

}  // namespace tudien::formats
