// Table-driven conversion between Vietnamese codes. Each code is a table file listing
// the bytes of every letter in one common order; converting recognises the longest
// source letter at each point and writes the destination letter with the same number.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vietnamese/MemoryStream.h"
#include "vietnamese/VnConstants.h"

namespace tudien {

// A table file that cannot be opened or read.
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table file that breaks the rules: too many letters, a letter too long, or a letter
// that repeats or begins an earlier one. The message names the file and the entry.
class ECodeTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Folder that the converters read their tables from: set by the program at start-up,
// otherwise "qdc" beside the running executable.
void SetCodeTableFolder(std::filesystem::path folder);
std::filesystem::path CodeTableFolder();

class TVnCodeConverter {
 public:
  explicit TVnCodeConverter(std::filesystem::path tableFolder = CodeTableFolder());

  // Loads and compiles the source table; "" and "Unknown" mean none. Throws
  // EFOpenError or ECodeTableError, and then no source table is loaded.
  void SetSourceCode(std::string_view name);
  // Loads the destination table; "" means none. Throws like SetSourceCode.
  void SetDestCode(std::string_view name);

  const std::string& SourceCode() const { return FSourceCode; }
  const std::string& DestCode() const { return FDestCode; }

  // Converts the whole of InStream into OutStream, positioned at 0. False, with both
  // streams untouched, when no destination code is set.
  bool Convert();
  // The same conversion on a string, for callers that need no streams.
  bool Convert(std::string_view in, std::string& out) const;

  TMemoryStream InStream;
  TMemoryStream OutStream;

 private:
  struct TNode {
    unsigned char Char = 0;  // CR on a terminator node
    std::uint16_t Next = 0;  // next sibling, 0 = none
    std::uint8_t Letter = 0; // letter number on a terminator node
  };
  struct TDestLetter {
    std::uint8_t Length = 0;
    std::array<char, MaxCodeLetterBytes> Bytes{};
    std::string_view View() const { return {Bytes.data(), Length}; }
  };

  // What a byte does at the top level with nothing pending: a letter that no longer
  // letter can continue is written at once and a byte that starts no letter is copied;
  // Length -1 marks a byte that needs the walk.
  struct TDirect {
    std::array<char, 16> Bytes{};
    std::int8_t Length = 0;
  };

  std::string ReadTable(std::string_view name) const;
  void BuildDirect();
  void ConvertBytes(std::string_view in, std::string& out) const;

  std::filesystem::path TableFolder;
  std::string FSourceCode;
  std::string FDestCode;
  // Nodes from 1; the first child of node k is node k + 1. Empty when no source table.
  std::vector<TNode> SourceTrie;
  std::bitset<256> SourceBytes;
  // Node of each byte on the top level, 0 when no letter starts with it.
  std::array<std::uint16_t, 256> TopNode{};
  std::array<TDestLetter, MaxCodeLetters + 1> DestTable{};  // letters from 1
  std::array<TDirect, 256> Direct{};
  std::size_t DirectMaxLength = 1;
};

}  // namespace tudien
