// The 35-byte record of "qdidx.dic" and "qdfree.dic", coded field by field in
// little-endian so that the layout never depends on the compiler's packing.
#pragma once

#include <cstdint>

#include "store/StoreConstants.h"

namespace tudien {

struct IndexRecord {
  std::int32_t WordOffset = 0;
  std::uint8_t WordLength = 0;
  std::int32_t OriginalOffset = NoOffset;
  std::int32_t OriginalSize = 0;
  std::int32_t UserOffset = NoOffset;
  std::int32_t UserSize = 0;
  std::int32_t AnnotationOffset = NoOffset;
  std::uint16_t AnnotationSize = 0;
  std::int32_t AttachmentOffset = NoOffset;
  std::int32_t AttachmentSize = 0;

  bool operator==(const IndexRecord&) const = default;
};

// Casting to unsigned first keeps the shifts well defined for negative values: -1 is written as FF
// FF FF FF, lowest byte first.
inline void EncodeFixed32(unsigned char* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

inline std::int32_t DecodeFixed32(const unsigned char* p) {
  std::uint32_t u =
      std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  return static_cast<std::int32_t>(u);
}

// Byte layout: WordOffset 0-3, WordLength 4, the four original and user fields 5-20,
// AnnotationOffset 21-24, AnnotationSize 25-26, AttachmentOffset 27-30 and AttachmentSize 31-34,
// 35 bytes in all, which p must have room for.
inline void EncodeRecord(const IndexRecord& r, unsigned char* p) {
  EncodeFixed32(p + 0, r.WordOffset);
  p[4] = r.WordLength;
  EncodeFixed32(p + 5, r.OriginalOffset);
  EncodeFixed32(p + 9, r.OriginalSize);
  EncodeFixed32(p + 13, r.UserOffset);
  EncodeFixed32(p + 17, r.UserSize);
  EncodeFixed32(p + 21, r.AnnotationOffset);
  p[25] = static_cast<unsigned char>(r.AnnotationSize);
  p[26] = static_cast<unsigned char>(r.AnnotationSize >> 8);
  EncodeFixed32(p + 27, r.AttachmentOffset);
  EncodeFixed32(p + 31, r.AttachmentSize);
}

inline IndexRecord DecodeRecord(const unsigned char* p) {
  IndexRecord r;
  r.WordOffset = DecodeFixed32(p + 0);
  r.WordLength = p[4];
  r.OriginalOffset = DecodeFixed32(p + 5);
  r.OriginalSize = DecodeFixed32(p + 9);
  r.UserOffset = DecodeFixed32(p + 13);
  r.UserSize = DecodeFixed32(p + 17);
  r.AnnotationOffset = DecodeFixed32(p + 21);
  // Both bytes are promoted to int before the shift, so bytes 0x34 and 0x12 give 0x1234.
  r.AnnotationSize = static_cast<std::uint16_t>(p[25] | p[26] << 8);
  r.AttachmentOffset = DecodeFixed32(p + 27);
  r.AttachmentSize = DecodeFixed32(p + 31);
  return r;
}

}  // namespace tudien
