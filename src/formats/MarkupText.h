// Texts that other programs' dictionaries hold as markup (HTML, Pango markup, XDXF),
// turned into the rich text model. Each is parsed by libxml2, never by pattern matching;
// nothing is fetched from the network and no entity from outside is loaded.
#pragma once

#include <string_view>

#include "rtf/RtfDocument.h"

namespace tudien::formats {

// The format of text that an import makes: the entries' default look (RtfDocument.h),
// the one that plain entries show in.
const rtf::TCharFormat& ImportTextFormat();

// Bold, italic, underline, strike-through, colours, links to web pages, line breaks,
// paragraphs, headings, quotations and lists (bullets, or numbers written before the
// item) are kept; whitespace is folded as a browser folds it, except inside <pre>.
rtf::TDocument HtmlToDocument(std::string_view utf8);
// Pango markup: <b> <i> <u> <s> and <span> with weight, style, underline,
// strikethrough, foreground and background. Whitespace is kept, a newline ends a
// paragraph. Markup that is not well-formed gives its text without the tags.
rtf::TDocument PangoToDocument(std::string_view utf8);
// XDXF: the headword (<k>) on a bold line of its own, definitions, examples, comments
// and transcriptions on lines of their own, the text's own newlines kept.
rtf::TDocument XdxfToDocument(std::string_view utf8);
// Plain text: a paragraph per line.
rtf::TDocument PlainToDocument(std::u32string_view text);

// A colour as HTML and Pango write it: #rgb, #rrggbb, rgb(r, g, b) or a common name.
bool ParseColor(std::string_view text, rtf::TColor& color);

}  // namespace tudien::formats
