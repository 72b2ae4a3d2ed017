// An entry on its way out to another program's format: UTF-8 word and text, the text
// already in the form the format wants (HTML, plain text).
#pragma once

#include <string>

namespace tudien::formats {

struct TExportEntry {
  std::string Word;
  std::string Text;
};

}  // namespace tudien::formats
