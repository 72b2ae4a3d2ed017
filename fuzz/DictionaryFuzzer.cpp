/*
 * Turns one input into the seven files of a dictionary in a per-process folder, opens them as "f",
 * reads every entry and deleted entry up to a bound, tries the lookups and a few edits, then
 * closes and runs the checker on what is left. Root() does the one-time setup, a folder and a
 * settings file with a small buffer size, and RunOne calls it before opening anything.
 * PackDictionary builds the byte layout that RunOne takes apart, so the seeds and the corpus share
 * one format. Guarded lets a bzip2 error end only the call that threw it.
 */
#include "DictionaryFuzzer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ProgramFolder.h"
#include "store/StoreConstants.h"
#include "store/dictcheck.h"
#include "store/dictools.h"

namespace tudien::fuzz {

namespace {

// Both PackDictionary and RunOne walk this order, so it decides which length slot and which byte
// run of an input goes to each file; reordering it changes what every saved input means.
constexpr std::array<std::string_view, 7> Files{IndexFileName, FreeFileName, AnnotationFileName, WordFileName,
                                                DataFileName,  UserFileName, AttachmentFileName};
// Small, so that the buffer limit is reached often.
constexpr int FuzzBufferSize = 4096;
// Bounds the work per input.
constexpr int MaxEntries = 512;

// The static lambda runs once per process, and later calls return the same path.
std::string Root() {
  static std::string root = [] {
    std::string base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string r = base + "/tudien-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(r + "/+f");
    // std::atexit takes only a function pointer, so the lambda cannot capture r and reads this
    // static copy instead.
    static std::string removeAtExit = r;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    std::ofstream(r + "/fuzz.ini") << "[f]\nBufferSize=" << FuzzBufferSize << "\n";
    // These run before any OpenDictionary; RunOne then writes its files under r/+f and opens the
    // name f.
    SetProgramFolder(r);
    SetSettingsFileName(r + "/fuzz.ini");
    return r;
  }();
  return root;
}

// Only EBZip2Error is swallowed, so damaged compressed text ends just that one call, and any other
// exception still stops the run.
template <typename F>
void Guarded(F f) {
  try {
    f();
  } catch (const EBZip2Error&) {
  }
}

}  // namespace

// Each length has two bytes, so a file is cut to 0xFFFF bytes, and a file that cannot be read
// counts as empty. For example, sizes 3 and 300 give the header bytes 03 00 2C 01.
std::string PackDictionary(const std::string& folder) {
  std::string header, body;
  for (std::string_view f : Files) {
    std::ifstream in(folder + "/" + std::string(f), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str().substr(0, 0xFFFF);
    header += static_cast<char>(bytes.size() & 0xFF);
    header += static_cast<char>(bytes.size() >> 8);
    body += bytes;
  }
  return header + body;
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  const std::string folder = Root() + "/+f/";
  // Fourteen bytes is the header of seven two-byte lengths; an input shorter than that makes every
  // file empty.
  std::size_t pos = 14;
  for (std::size_t f = 0; f < Files.size(); ++f) {
    // A length needs both of its bytes. With bytes 0x10 0x01 the length is 0x0110 = 272; in a
    // 5-byte input, slot 2 would need byte 5 and so reads as 0.
    std::size_t length = 2 * f + 1 < size ? (data[2 * f] | data[2 * f + 1] << 8) : 0;
    std::size_t start = std::min(pos, size);
    // A length that runs past the end only gets the bytes that remain, and every later file then
    // starts at the end and is empty.
    length = std::min(length, size - start);
    std::ofstream(folder + std::string(Files[f]), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + start), static_cast<std::streamsize>(length));
    pos = start + length;
  }

  if (OpenDictionary("f")) {
    int count = std::min(EntryCount(), MaxEntries);
    // Indices -1 and count are tried along with the ones between, and the cap keeps large counts
    // cheap.
    for (int i = -1; i <= count; ++i) {
      const char* w = ReadWord(i);
      // A null word becomes "b", so the lookups below still run.
      std::string word = w ? w : "b";
      bool found;
      FindWord(word, found);
      // Also looks up a prefix: half of the word, or the empty string when the word is empty.
      FindWord(word.substr(0, word.size() / 2), found);
      FindInsertPosition(word);
      bool inRange;
      Guarded([&] { ReadEntryText(i, inRange); });
      HasUserText(i);
      AttachmentName(i);
      ExportAttachment(i, Root() + "/export.bin");
    }
    int deleted = std::min(DeletedCount(), MaxEntries);
    for (int i = -1; i <= deleted; ++i) {
      ReadDeletedWord(i);
      Guarded([&] { ReadDeletedText(i); });
    }
    HasPassword();
    // A few changes, so that writing over damaged files is tried as well.
    int index;
    AddEntry("fuzz", index);
    // EntryCount is read again, because AddEntry may have changed it.
    if (EntryCount() > 0) {
      WriteEntryText(0, "text");
      Guarded([&] {
        int r = 0;
        // RenameEntry takes its index through a variable, so r is needed here.
        RenameEntry(r, "zzz");
      });
      DeleteEntry(0);
    }
    if (DeletedCount() > 0) UndeleteEntry(0);
  }
  // Runs even when the open failed; the checker then reads the files as the edits left them and
  // ignores every problem it reports.
  CloseDictionary();
  CheckDictionary(folder, FuzzBufferSize, [](const std::string&, const std::string&) {});
}

}  // namespace tudien::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tudien::fuzz::RunOne(data, size);
  return 0;
}
