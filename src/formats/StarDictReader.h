// StarDict dictionaries: NAME.ifo names NAME.idx (or .idx.gz), NAME.dict (or .dict.dz)
// and an optional NAME.syn beside it.
#pragma once

#include <memory>
#include <string>

#include "formats/ReaderSupport.h"
#include "formats/SourceReader.h"

namespace tudien::formats {

// Reads the .ifo and the whole .idx and .syn; fails with a message naming the file and
// the place when one is missing, not StarDict, or cut off inside an entry (a truncated
// .idx refuses the whole dictionary, so that no import takes half of it). Next() yields
// the .idx entries in their order, each with its fields, then one entry per synonym with
// SynonymOf set. An entry whose offset or size does not fit the .dict, whose data is
// larger than MaxFieldSize or whose fields do not parse is skipped and reported; a
// damaged .dict.dz ends the reading with Error() set. A wordcount, synwordcount or
// idxfilesize that does not match the files is reported, and what the files hold is read.
std::unique_ptr<TSourceReader> OpenStarDict(const std::string& ifoPath, std::string& error);

}  // namespace tudien::formats
