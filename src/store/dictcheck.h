// A read-only check of a dictionary folder's seven files.
#pragma once

#include <functional>
#include <string>

namespace tudien {

// Reports every problem found as (file name, description): missing files, a short
// "qddat.dic", record files whose size is not a whole number of records, words and
// blocks outside their files, an index out of order, and blocks that do not decompress
// or decompress to more than bufferSize bytes. Returns the number of problems.
// `note` (if given) hears of what is no problem but worth knowing: bytes at the end of
// "qditem.dic" or "qddat.dic" that no record points at, such as a killed import leaves
// until the next change of the dictionary takes them back.
int CheckDictionary(const std::string& folder, int bufferSize,
                    const std::function<void(const std::string& file, const std::string& problem)>& report,
                    const std::function<void(const std::string& file, const std::string& note)>& note = {});

}  // namespace tudien
