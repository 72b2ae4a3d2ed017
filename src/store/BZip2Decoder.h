// A reader of whole bzip2 streams held in memory, for the texts of the store.
//
// libbz2 reads a stream as if its bytes could stop at any point, bit by bit through a
// resumable state machine; a store's text is a whole stream of a few kilobytes, and
// reading every text of a big dictionary spends most of its time there. This reader
// takes the stream in one piece, decodes its codes through tables, and knows only the
// streams that libbz2 writes. Anything else it declines, and the caller asks libbz2,
// whose word on a damaged or unusual stream stays final.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tudien::bz2 {

// True with `out` holding the text of the stream at the start of `in` when the stream is
// whole and well formed, both of its checksums agree, and the text is at most `limit`
// bytes. False for anything else, with `out` left unspecified. Bytes after the end marker
// are ignored, as libbz2 ignores them.
bool DecodeStream(std::string_view in, std::string& out, std::size_t limit);

}  // namespace tudien::bz2
