/*
 * Converts between the UTF-8 line format and the store's bytes. Words become one-byte VNI. A
 * definition becomes VNI plain text with CR LF line breaks, or rich text when a character has no
 * one-byte code or the input already is RTF. Decoding is strict: a U+FFFD must have been in the
 * input as bytes, or the input is refused. The export side reverses this. Escape and Unescape
 * handle backslash, line break and tab, and ReadLine reads one line straight from the stream
 * buffer with a bound on its length.
 */
#include "formats/TsvFormat.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "formats/MarkupText.h"
#include "rtf/RtfDocument.h"
#include "vietnamese/Collation.h"
#include "vietnamese/Unicode.h"

namespace tudien::formats {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// For example, "a\xFF" decodes with one U+FFFD but holds no EF BF BD sequence, so seen = 1 against
// written = 0 and the input is refused.
bool DecodeStrict(std::string_view utf8, std::u32string& out, std::string& why) {
  out = DecodeUtf8(utf8);
  // A U+FFFD that was not written as one is a bad byte sequence.
  std::size_t written = 0;
  // Every 3-byte window is checked, so each U+FFFD written as bytes is counted once.
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i)
    if (utf8.compare(i, 3, "\xEF\xBF\xBD") == 0) ++written;
  std::size_t seen = 0;
  for (char32_t c : out) seen += c == Replacement;
  if (seen != written) {
    why = "not valid UTF-8";
    return false;
  }
  // Decomposed letters (a base and combining marks) are what the codes hold only once
  // composed.
  out = ComposeLatin(std::move(out));
  return true;
}

std::string Describe(const std::u32string& chars) {
  std::string s;
  for (char32_t c : chars) {
    if (!s.empty()) s += ' ';
    char hex[16];
    // Each code point is written as U+ with at least four hex digits: 0x1F600 gives "U+1F600".
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
    s += hex;
  }
  return s;
}

// Rich text for a text the one-byte code cannot hold: a paragraph a line, in the look
// of the dictionary's plain entries.
std::string ToRtf(const std::u32string& text) {
  rtf::TDocument document;
  document.Paragraphs.emplace_back();
  for (char32_t c : text) {
    if (c == '\n') {
      document.Paragraphs.emplace_back();
      continue;
    }
    // Other control characters are dropped, including the CR of CR LF, so "a\r\nb" gives two
    // paragraphs.
    if (c < 0x20 && c != '\t') continue;
    std::vector<rtf::TRun>& runs = document.Paragraphs.back().Runs;
    // A paragraph gets its one run at its first character; an empty line stays a paragraph without
    // runs.
    if (runs.empty()) runs.push_back({{}, ImportTextFormat()});
    runs.back().Text += c;
  }
  return rtf::WriteCompactRtf(document);
}

}  // namespace

std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the end, or one before any other character, is copied as it stands: "\x"
    // stays two characters.
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  // Spans without a byte to escape are copied whole.
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\\' && c != '\n' && c != '\t') continue;
    out.append(s.substr(from, i - from));
    out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : "\\t";
    from = i + 1;
  }
  out.append(s.substr(from));
  return out;
}

bool IsRichText(std::string_view bytes) { return rtf::IsRtf(bytes); }

bool WordToStore(std::string_view utf8, std::string& bytes, std::string& why) {
  std::u32string chars;
  if (!DecodeStrict(utf8, chars, why)) return false;
  TEncoded encoded = UnicodeToOneByte(chars);
  if (!encoded.Ok()) {
    why = "word cannot be written in the one-byte VNI code (" + Describe(encoded.Unencodable) + ")";
    return false;
  }
  // The emptiness check comes after normalizing, so a word that normalizing empties is refused.
  bytes = NormalizeWordSpaces(encoded.Bytes);
  if (bytes.empty()) {
    why = "no word";
    return false;
  }
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x20) {
      why = "word holds a control character";
      return false;
    }
  }
  // The limit counts the VNI bytes, not the UTF-8 input.
  if (bytes.size() > 255) {
    why = "word is longer than 255 bytes";
    return false;
  }
  return true;
}

bool TextToStore(std::string_view utf8, std::string& bytes, std::string& why) {
  if (utf8.find('\0') != std::string_view::npos) {
    why = "definition holds a zero byte";
    return false;
  }
  if (IsRichText(utf8)) {
    // Rich text is 7-bit: letters the file holds as UTF-8 become \uN escapes, which
    // mean the same letters to any reader. Text that is no UTF-8 stays as it stands.
    std::u32string chars;
    std::string ignored;
    // Rich text that does not decode is stored unchanged and still succeeds; `why` is not set.
    if (!DecodeStrict(utf8, chars, ignored)) {
      bytes = std::string(utf8);
      return true;
    }
    bytes.clear();
    for (char32_t c : chars) {
      if (c < 0x80) {
        bytes += static_cast<char>(c);
        continue;
      }
      bytes += "{\\uc1";
      rtf::AppendUnicode(bytes, c);
      bytes += "}";
    }
    return true;
  }
  std::u32string chars;
  if (!DecodeStrict(utf8, chars, why)) return false;
  TEncoded encoded = UnicodeToOneByte(chars);
  if (!encoded.Ok()) {
    // When a character has no one-byte code, the definition becomes rich text and the call still
    // succeeds.
    bytes = ToRtf(chars);
    return true;
  }
  bytes.clear();
  for (char c : encoded.Bytes) {
    // Each LF gets a CR in front of it, which gives the store's CR LF.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return true;
}

std::string WordFromStore(std::string_view bytes) { return EncodeUtf8(OneByteToUnicode(bytes)); }

std::string TextFromStore(std::string_view bytes) {
  // Rich text comes back unchanged; in plain text only CR LF collapses to LF, and a lone CR stays.
  if (IsRichText(bytes)) return std::string(bytes);
  std::string plain;
  plain.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    plain += bytes[i];
  }
  return EncodeUtf8(OneByteToUnicode(plain));
}

bool ReadLine(std::istream& in, std::string& line, std::size_t maxBytes, bool* tooLong) {
  line.clear();
  if (tooLong) *tooLong = false;
  std::streambuf* buf = in.rdbuf();
  using Traits = std::char_traits<char>;
  for (;;) {
    // Bytes are taken straight from the stream buffer, one at a time, so line ends are recognized
    // here.
    Traits::int_type c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // A last line without an end returns true; the next call finds nothing, sets eofbit and
      // returns false.
      if (line.empty()) {
        in.setstate(std::ios::eofbit);
        return false;
      }
      return true;
    }
    if (c == '\n') return true;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      return true;
    }
    // The bound is checked only when another byte arrives, so a line of exactly maxBytes followed
    // by its end still succeeds.
    if (line.size() >= maxBytes) {
      if (tooLong) *tooLong = true;
      return false;
    }
    line.push_back(Traits::to_char_type(c));
  }
}

}  // namespace tudien::formats
