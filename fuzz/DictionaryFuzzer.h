// The dictionary fuzz target: one input is the seven files of a dictionary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tudien::fuzz {

// Input layout: seven 16-bit little-endian lengths, then the files' bytes one after the
// other in the order of the store's file names; a length past the end is cut.
std::string PackDictionary(const std::string& folder);

// Writes the files of one input into a folder of its own and reads every word and text,
// deleted ones too, runs the lookups and a few changes, then the checker.
void RunOne(const std::uint8_t* data, std::size_t size);

}  // namespace tudien::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
