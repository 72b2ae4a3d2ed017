#include "platform/SafeFileName.h"

namespace tudien {

std::string SafeFileName(std::string_view stored) {
  std::string name;
  for (char c : stored) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7f) name.push_back(c);
  }
  // Both separators count whatever the system: a name stored on Windows may use either.
  // Trailing separators go first, so that "notes/" offers "notes".
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (name.empty() || name == "." || name == "..") return std::string(DefaultFileName);
  return name;
}

}  // namespace tudien
