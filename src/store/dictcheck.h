// A read-only check of a dictionary folder's seven files.
#pragma once

#include <functional>
#include <string>

namespace tudien {

// Reports every problem found as (file name, description): missing files, a short
// "qddat.dic", record files whose size is not a whole number of records, words and
// blocks outside their files, an index out of order, and blocks that do not decompress
// or decompress to more than bufferSize bytes. Returns the number of problems.
int CheckDictionary(const std::string& folder, int bufferSize,
                    const std::function<void(const std::string& file, const std::string& problem)>& report);

}  // namespace tudien
