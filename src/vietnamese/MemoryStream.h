// A growable byte buffer with a position, the converter's input and output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tudien {

class TMemoryStream {
 public:
  void Write(std::string_view bytes) {
    if (Pos == Buffer.size()) {
      Buffer.append(bytes);
    } else {
      if (Pos + bytes.size() > Buffer.size()) Buffer.resize(Pos + bytes.size());
      Buffer.replace(Pos, bytes.size(), bytes);
    }
    Pos += bytes.size();
  }
  // Reads up to count bytes from the position on.
  std::string Read(std::size_t count) {
    std::string out = Buffer.substr(Pos, count);
    Pos += out.size();
    return out;
  }
  void Seek(std::size_t pos) { Pos = pos < Buffer.size() ? pos : Buffer.size(); }
  std::size_t Position() const { return Pos; }
  std::size_t Size() const { return Buffer.size(); }
  void Clear() {
    Buffer.clear();
    Pos = 0;
  }
  std::string_view Data() const { return Buffer; }
  // Direct access for the converter, which fills the whole buffer at once.
  std::string& Bytes() { return Buffer; }

 private:
  std::string Buffer;
  std::size_t Pos = 0;
};

}  // namespace tudien
