#include "vietnamese/MarkedText.h"

#include <cstring>

#include "vietnamese/VnConstants.h"

namespace tudien {
namespace {

void RenderPiece(std::string_view piece, bool first, std::string& out) {
  // A piece needs its mark; one whose line-break skip would pass its end is not
  // renderable either. Both render as nothing rather than reading past the text.
  if (piece.empty()) return;
  std::string_view content = piece.substr(1);
  bool skip = !content.empty() && (content[0] == '\n' || content[0] == '\r');
  if (skip && content.size() < 2) return;

  switch (piece[0]) {
    case '*': out.append(first ? RenderFirstHeadword : RenderHeadword); break;
    case '-': out.append(RenderBullet); break;
    case '/': out.append(RenderSubBullet); break;
    default: break;
  }
  out.push_back(' ');
  if (skip) content.remove_prefix(2);
  // The line's last byte is dropped, as the stored texts expect.
  if (!content.empty()) out.append(content.substr(0, content.size() - 1));
}

}  // namespace

std::string RenderMarkedText(std::string_view text, const std::filesystem::path& tableFolder) {
  TVnCodeConverter converter(tableFolder);
  converter.SetDestCode(CodeVniAnsi);
  converter.SetSourceCode(CodeVniAscii);
  std::string converted;
  converter.Convert(text, converted);

  std::string out;
  out.reserve(RenderHeader.size() + converted.size() + converted.size() / 4 + 64);
  out.append(RenderHeader);
  std::string_view rest = converted;
  bool first = true;
  for (;;) {
    std::size_t end = rest.find("\r\n");
    RenderPiece(rest.substr(0, end), first, out);
    first = false;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  out.append(RenderClosing);
  out.push_back('}');
  return out;
}

void RenderMarkedText(const char* text, std::ostream& output, const std::filesystem::path& tableFolder) {
  if (text == nullptr) return;
  std::string document = RenderMarkedText(std::string_view(text, std::strlen(text)), tableFolder);
  output.write(document.data(), static_cast<std::streamsize>(document.size()));
  output.seekp(0);
}

}  // namespace tudien
