// Texts of the search layer shown to the user.
#pragma once

#include <string>

namespace tudien::search {

inline std::string CacheUnwritableText(const std::string& folder, const std::string& reason) {
  return "The search index cannot be kept in " + folder + (reason.empty() ? "" : " (" + reason + ")") +
         "; Search in Data reads every entry instead.";
}

inline std::string NoMemoryForIndexText() {
  return "There is not enough memory to build the search index; Search in Data reads every entry instead.";
}

}  // namespace tudien::search
