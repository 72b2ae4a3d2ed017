#include "store/Dictionary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "store/codepw.h"
#include "vietnamese/Collation.h"

namespace tudien {

namespace {

// An import compresses its texts in batches on every core: the batch bounds the memory
// that compressed blocks take before they are written, and the caller's keepGoing is
// asked between batches. Blocks come out in entry order, so the files are the same bytes
// a serial import writes.
constexpr std::size_t ImportBatchEntries = 4096;
constexpr std::size_t ImportBatchBytes = 4 << 20;

// A text that entries share is compressed once for them all: `shared` keeps its block for
// the later batches.
void CompressBatch(const std::vector<TImportEntry>& entries, const std::vector<std::size_t>& batch,
                   std::vector<std::string>& blocks, std::map<const std::string*, std::string>& shared) {
  blocks.assign(batch.size(), {});
  constexpr std::size_t Own = SIZE_MAX, Done = SIZE_MAX - 1;
  std::vector<std::size_t> sameAs(batch.size(), Own);  // the entry of the batch whose block is this one's
  std::map<const std::string*, std::size_t> first;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const TImportEntry& entry = entries[batch[i]];
    if (!entry.HasText || !entry.SharedText) continue;
    const std::string* text = entry.SharedText.get();
    if (auto known = shared.find(text); known != shared.end()) {
      blocks[i] = known->second;
      sameAs[i] = Done;
    } else if (auto earlier = first.find(text); earlier != first.end()) {
      sameAs[i] = earlier->second;
    } else {
      first.emplace(text, i);
    }
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  auto work = [&] {
    try {
      for (std::size_t i; !failed && (i = next++) < batch.size();) {
        const TImportEntry& entry = entries[batch[i]];
        if (entry.HasText && sameAs[i] == Own) blocks[i] = CompressBlock(entry.TextRef());
      }
    } catch (...) {
      if (!failed.exchange(true)) failure = std::current_exception();
    }
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = std::min(cores, batch.size()) - (batch.empty() ? 0 : 1);
  std::vector<std::thread> threads;
  // Helpers the system cannot make now are done without: this thread works through the
  // batch all the same.
  try {
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  for (std::size_t i = 0; i < batch.size(); ++i)
    if (sameAs[i] != Own && sameAs[i] != Done) blocks[i] = blocks[sameAs[i]];
  for (const auto& [text, i] : first) shared[text] = blocks[i];
}

}  // namespace

struct TDictionary::TImpl {
// In the order they are opened; closed in reverse.
enum TFileId { fIndex, fFree, fAnnotation, fWords, fData, fUser, fAttachment, FileCount };
static constexpr const std::array<std::string_view, FileCount>& FileNames = StoreFileNames;

// A read-only map of a file's first bytes, renewed after the file changes. Searches read
// through it instead of two system calls per probe.
struct TView {
  const char* Data = nullptr;
  std::int64_t Size = 0;
  bool Stale = true;
};

struct TStore {
  bool Open = false;
  std::string Folder;
  std::array<TFileHandle, FileCount> Files;
  std::array<std::string, FileCount> Paths;
  // One spare byte beyond BufferSize, so that a text of exactly BufferSize bytes reads
  // back with its terminating zero.
  std::unique_ptr<char[]> Buffer;
  // Words, an attachment's name and the password: never more than a word, so that they
  // read without the text buffer, which may be more than memory has left.
  char Small[MaxWordLength + 1] = {};
  int Count = 0;
  TView IndexView, WordView;
  // The files as this process last saw them, and whether a change of another process
  // was met (and followed) inside one of our own changes.
  TFileStamps Known;
  bool Foreign = false;
  // Closed while idle: the next opening compares the files with Known.
  bool Released = false;
  // The tails of the word and data files were taken back to what the records point at,
  // since the files were opened or another process last changed them.
  bool TailsReclaimed = false;

  TStore() { Files.fill(InvalidHandle); }
};

TDictionaryOptions Options;
TStore S;
TStoreError Error;
std::uint64_t Changes = 0;
std::uint64_t Uses = 0;
// The password was given in this run, for the data file and password of this identity.
std::optional<std::string> UnlockedIdentity;

TImpl(std::string folder, TDictionaryOptions options) : Options(std::move(options)) {
  S.Folder = std::move(folder);
  if (!S.Folder.empty() && S.Folder.back() != '/') S.Folder += '/';
  for (int f = 0; f < FileCount; ++f) S.Paths[f] = S.Folder + std::string(FileNames[f]);
}
~TImpl() { CloseFiles(); }

TFileSystem& Fs() const { return Options.Files ? *Options.Files : FileSystem(); }
int BufSize() const { return Options.Settings.BufferSize; }
// The text buffer, made at the first read: an object that only looks words up in its
// mapped index never needs it. One spare byte for the terminating zero.
char* Buf() {
  if (!S.Buffer) S.Buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(BufSize()) + 1]);
  return S.Buffer.get();
}

// The first failure of an operation is the one worth telling; errno is taken at once,
// before any clean-up can change it.
bool Fail(TStoreFailure kind, std::string file = {}, int err = 0) {
  if (Error.Kind == TStoreFailure::None) Error = {kind, std::move(file), err};
  return false;
}
bool FileFailed(TFileId f) { return Fail(TStoreFailure::File, std::string(FileNames[f]), errno); }
bool Checked(bool ok, TFileId f) { return ok || FileFailed(f); }

void DropView(TView& v) {
  if (v.Data) Fs().Unmap(v.Data, v.Size);
  v = TView{};
}

void Touch(TFileId f) {
  if (f == fIndex) S.IndexView.Stale = true;
  if (f == fWords) S.WordView.Stale = true;
}

const TView& ViewOf(TFileId f) {
  TView& v = f == fIndex ? S.IndexView : S.WordView;
  if (v.Stale) {
    DropView(v);
    v.Stale = false;
    std::int64_t size = Fs().Size(S.Files[f]);
    if (size > 0) {
      v.Data = Fs().Map(S.Files[f], size);
      if (v.Data) v.Size = size;
    }
  }
  return v;
}

// The bytes in the map of the index or the word file, or nullptr when they are not there
// (another file, no map, past its end): read them then.
const char* Mapped(TFileId f, std::int64_t offset, std::size_t count) {
  if (f != fIndex && f != fWords) return nullptr;
  const TView& v = ViewOf(f);
  if (v.Data && offset >= 0 && offset <= v.Size && static_cast<std::int64_t>(count) <= v.Size - offset)
    return v.Data + offset;
  return nullptr;
}

bool ReadExact(TFileId f, std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0) return false;
  if (count == 0) return true;
  if (const char* p = Mapped(f, offset, count)) {
    std::memcpy(buffer, p, count);
    return true;
  }
  return Fs().Read(S.Files[f], offset, buffer, count) == static_cast<std::int64_t>(count);
}

// Writes and makes the bytes durable before anything may point at them.
bool WriteDurable(TFileId f, std::int64_t offset, const void* buffer, std::size_t count) {
  Touch(f);
  bool ok = Checked(Fs().Write(S.Files[f], offset, buffer, count), f);
  return Checked(Fs().Sync(S.Files[f]), f) && ok;
}

std::int64_t FileSize(TFileId f) { return Fs().Size(S.Files[f]); }

int RecordCount(TFileId f) {
  std::int64_t size = FileSize(f);
  if (size < 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(size / IndexRecordSize, INT_MAX));
}

bool ReadRecord(TFileId f, int index, IndexRecord& r) {
  if (index < 0) return false;
  const std::int64_t offset = static_cast<std::int64_t>(index) * IndexRecordSize;
  // Decoded in place: a lookup reads a dozen records, and a copy of each cost a fifth.
  if (const char* p = Mapped(f, offset, IndexRecordSize)) {
    r = DecodeRecord(reinterpret_cast<const unsigned char*>(p));
    return true;
  }
  unsigned char raw[IndexRecordSize];
  if (!ReadExact(f, offset, raw, sizeof raw)) return false;
  r = DecodeRecord(raw);
  return true;
}

bool WriteRecord(TFileId f, int index, const IndexRecord& r) {
  unsigned char raw[IndexRecordSize];
  EncodeRecord(r, raw);
  return WriteDurable(f, static_cast<std::int64_t>(index) * IndexRecordSize, raw, sizeof raw);
}

static void Scramble(char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(p[i] ^ WordScrambleMask);
}

// The record's word into out (at least 256 bytes), zero-terminated. A word length of 0
// or bytes outside "qditem.dic" give false.
bool ReadWordOf(const IndexRecord& r, char* out, std::size_t& length) {
  if (!out || r.WordLength == 0 || r.WordOffset < 0) return false;
  if (const char* p = Mapped(fWords, r.WordOffset, r.WordLength)) {
    for (std::size_t i = 0; i < r.WordLength; ++i) out[i] = static_cast<char>(p[i] ^ WordScrambleMask);
  } else {
    if (!ReadExact(fWords, r.WordOffset, out, r.WordLength)) return false;
    Scramble(out, r.WordLength);
  }
  out[r.WordLength] = 0;
  length = r.WordLength;
  return true;
}

bool WordAt(int index, char* out, std::string_view& word) {
  IndexRecord r;
  std::size_t n = 0;
  if (!ReadRecord(fIndex, index, r) || !ReadWordOf(r, out, n)) return false;
  word = std::string_view(out, n);
  return true;
}

static bool ValidWord(std::string_view word) {
  return !word.empty() && word.size() <= static_cast<std::size_t>(MaxWordLength) &&
         word.find('\0') == std::string_view::npos;
}

// Every SampleStep-th word in memory, read on the first search after the index changed.
// The search narrows down among them without touching the files, then finishes with a
// few probes of the mapped files. Only the words are kept, so results do not change.
static constexpr int SampleStep = 64;
static constexpr int MinSampledCount = 4 * SampleStep;
static constexpr int SearchesBeforeSample = 16;

struct TSample {
  std::vector<std::string> Words;
  bool Valid = false;
  int Searches = 0;  // since the index was opened or changed
};
TSample Sample;

void DropSample() {
  Sample.Words.clear();
  Sample.Valid = false;
  Sample.Searches = 0;
}

// The sample grows with what is read, never from the index's size alone: a damaged or
// sparse index may claim billions of records. Without memory for it, searches go on
// through the files.
bool EnsureSample() {
  if (Sample.Valid) return true;
  // Reading the sample costs as much as a few hundred searches through the files: a
  // process that looks up a word or two, such as tudien-tool's lookup, never pays it.
  if (S.Count < MinSampledCount || ++Sample.Searches <= SearchesBeforeSample) return false;
  char buf[MaxWordLength + 1];
  Sample.Words.clear();
  try {
    for (int i = 0; i < S.Count; i += SampleStep) {
      std::string_view w;
      if (!WordAt(i, buf, w)) {
        DropSample();
        return false;
      }
      Sample.Words.emplace_back(w);
    }
  } catch (const std::bad_alloc&) {
    DropSample();
    Sample.Words.shrink_to_fit();
    return false;
  }
  Sample.Valid = true;
  // The sample read a word from every page of the maps; searches now touch a few. The
  // maps are made again at the next read, without those pages: a process that holds
  // many dictionaries keeps only what it reads.
  Touch(fIndex);
  Touch(fWords);
  return true;
}

// The first entry whose word is not less than key (the count when there is none);
// `equal` when that word equals key. A word that cannot be read counts as empty, so the
// search still ends, and sets `failed`.
int LowerBound(std::string_view key, bool& equal, bool& failed) {
  equal = failed = false;
  int lo = 0, hi = S.Count;  // the answer lies in [lo, hi]
  if (EnsureSample()) {
    auto less = [](const std::string& w, std::string_view k) { return CompareVnText(w, k) == '<'; };
    auto it = std::lower_bound(Sample.Words.begin(), Sample.Words.end(), key, less);
    int s = static_cast<int>(it - Sample.Words.begin());
    if (it != Sample.Words.end() && CompareVnText(*it, key) == '=') {
      equal = true;
      return s * SampleStep;
    }
    // Sample s-1 is below key and sample s (if any) above it.
    lo = s == 0 ? 0 : (s - 1) * SampleStep + 1;
    hi = s == static_cast<int>(Sample.Words.size()) ? S.Count : s * SampleStep;
  }
  char buf[MaxWordLength + 1];
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    std::string_view w;
    if (!WordAt(mid, buf, w)) {
      failed = true;
      w = {};
    }
    char c = CompareVnText(key, w);
    if (c == '=') {
      equal = true;
      return mid;
    }
    if (c == '<')
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Where word belongs; -1 for an equal word, -2 when a word could not be read, because
// inserting at a guessed place would leave the index unsorted.
int InsertPosition(std::string_view word) {
  bool equal, failed;
  int pos = LowerBound(word, equal, failed);
  if (failed) return -2;
  return equal ? -1 : pos;
}

enum class TBlock { None, Read, Outside, Failed };

// A block of the file, bounded by the file's size so that a damaged size never makes us
// allocate more than the file holds. Outside: the record points past the file (damage);
// Failed: the file could not be read just now.
TBlock ReadBlock(TFileId f, std::int32_t offset, std::int32_t size, std::string& out) {
  if (offset < 0 || size <= 0) return TBlock::None;
  // A small block is read at once and the file's size asked only when the read falls
  // short: a walk of every text, or a lookup, then pays one system call a block, not
  // two. A large one is checked first, so that a damaged record cannot make it take
  // memory for bytes the file does not have.
  constexpr std::int32_t CheckedFirst = 1 << 20;
  auto outside = [&] {
    const std::int64_t fileSize = FileSize(f);
    if (fileSize < 0) return TBlock::Failed;
    return static_cast<std::int64_t>(offset) + size > fileSize ? TBlock::Outside : TBlock::Read;
  };
  if (size > CheckedFirst)
    if (const TBlock b = outside(); b != TBlock::Read) return b;
  out.resize(static_cast<std::size_t>(size));
  if (ReadExact(f, offset, out.data(), out.size())) return TBlock::Read;
  out.clear();
  const TBlock why = outside();
  return why == TBlock::Read ? TBlock::Failed : why;
}

// The compressed current version of a record: the user version when there is one.
TBlock CurrentBlock(const IndexRecord& r, std::string& block) {
  if (r.UserOffset >= 0) return ReadBlock(fUser, r.UserOffset, r.UserSize, block);
  return ReadBlock(fData, r.OriginalOffset, r.OriginalSize, block);
}

TTextState TextOf(const IndexRecord& r, const char*& result) {
  result = nullptr;
  std::string block, text;
  switch (CurrentBlock(r, block)) {
    case TBlock::None:
      return TTextState::None;
    case TBlock::Outside:
    case TBlock::Failed:
      return TTextState::Unreadable;
    case TBlock::Read:
      break;
  }
  if (!DecompressBlock(block, text, static_cast<std::size_t>(BufSize()))) return TTextState::TooLong;
  if (!Buf()) return TTextState::Unreadable;  // no memory for it now
  std::memcpy(Buf(), text.data(), text.size());
  Buf()[text.size()] = 0;
  result = Buf();
  return TTextState::Text;
}

const char* TextOf(const IndexRecord& r) {
  const char* text;
  TextOf(r, text);
  return text;
}

// Offsets are 32-bit: a file may not grow past what a record can point at.
static bool FitsOffset(std::int64_t offset, std::size_t count) {
  return offset >= 0 && static_cast<std::int64_t>(count) <= INT32_MAX - offset;
}

// Appends bytes at the end of a file, durably; offset gets where they start.
bool Append(TFileId f, const void* data, std::size_t count, std::int32_t& offset) {
  std::int64_t end = FileSize(f);
  if (end < 0) return FileFailed(f);
  if (!FitsOffset(end, count)) return Fail(TStoreFailure::Limit, std::string(FileNames[f]), EFBIG);
  offset = static_cast<std::int32_t>(end);
  return WriteDurable(f, end, data, count);
}

// Appends a record at the end of the free list. Placed after the last whole record, so a
// record cut short by an earlier crash is overwritten rather than shifting the rest.
bool AppendFree(const IndexRecord& r) {
  int count = RecordCount(fFree);
  if (count < 0) return FileFailed(fFree);
  return WriteRecord(fFree, count, r);
}

// A piece of a rewritten record file: a run of the old records or one new record.
struct TPiece {
  int Start = 0;
  int Count = 0;
  const IndexRecord* Record = nullptr;
};

// Builds the new file in a temporary file, makes it durable and renames it over the
// old one: at every moment the folder holds the whole old file or the whole new one.
// The temporary file is new and unguessably named, so a link planted in the folder is
// never written through; where the system allows, it has no name until it is whole, so
// that a writer killed meanwhile leaves nothing in the folder. Its handle becomes the
// file's handle, so nothing has to be reopened. True when the new file is in place and its folder synced; `replaced` tells
// whether it took the old one's place, whatever followed. A rewrite of the index then
// sets the cached count.
bool Rewrite(TFileId f, const std::vector<TPiece>& pieces, bool& replaced) {
  replaced = false;
  std::string temp;
  TFileHandle h = Fs().CreateUnnamed(S.Folder);
  const bool unnamed = h != InvalidHandle;
  if (!unnamed) h = Fs().CreateTemp(S.Folder, TempFilePrefix, TempFileSuffix, temp);
  if (h == InvalidHandle) return Fail(TStoreFailure::File, S.Folder, errno);
  // For messages: the folder, while the file has no name.
  const std::string tempName = unnamed ? S.Folder : temp;
  bool ok = true;
  std::int64_t out = 0;
  // Output is gathered into large writes; runs are copied a chunk at a time.
  constexpr std::size_t FlushBytes = 4 << 20;
  constexpr int ChunkRecords = FlushBytes / IndexRecordSize;
  std::vector<unsigned char> pending;
  auto flush = [&] {
    if (ok && !pending.empty()) ok = Fs().Write(h, out, pending.data(), pending.size());
    if (!ok) Fail(TStoreFailure::File, tempName, errno);
    out += static_cast<std::int64_t>(pending.size());
    pending.clear();
  };
  for (const TPiece& p : pieces) {
    if (!ok) break;
    if (p.Record) {
      unsigned char raw[IndexRecordSize];
      EncodeRecord(*p.Record, raw);
      pending.insert(pending.end(), raw, raw + IndexRecordSize);
    }
    for (int done = 0; ok && done < p.Count;) {
      int n = std::min(p.Count - done, ChunkRecords);
      std::size_t at = pending.size();
      pending.resize(at + static_cast<std::size_t>(n) * IndexRecordSize);
      ok = Checked(ReadExact(f, static_cast<std::int64_t>(p.Start + done) * IndexRecordSize, pending.data() + at,
                             pending.size() - at),
                   f);
      done += n;
      if (pending.size() >= FlushBytes) flush();
    }
    if (pending.size() >= FlushBytes) flush();
  }
  flush();
  if (ok && !Fs().Sync(h)) ok = Fail(TStoreFailure::File, tempName, errno);
  if (ok && unnamed && !Fs().NameTemp(h, S.Folder, TempFilePrefix, TempFileSuffix, temp))
    ok = Fail(TStoreFailure::File, S.Folder, errno);
  if (ok && !Fs().Rename(temp, S.Paths[f])) ok = FileFailed(f);
  if (!ok) {
    Fs().Close(h);
    if (!temp.empty()) Fs().Remove(temp);
    return false;
  }
  replaced = true;
  // The new file is in place; the store follows it even if the folder sync fails.
  if (f == fIndex) {
    DropView(S.IndexView);
    DropSample();
    S.Count = static_cast<int>(out / IndexRecordSize);
  }
  Fs().Close(S.Files[f]);
  S.Files[f] = h;
  Touch(f);
  return Fs().SyncFolder(S.Folder) || Fail(TStoreFailure::File, S.Folder, errno);
}

bool Rewrite(TFileId f, const std::vector<TPiece>& pieces) {
  bool replaced;
  return Rewrite(f, pieces, replaced);
}

TFileStamps HandleStamps() {
  TFileStamps stamps;
  for (int f = 0; f < FileCount; ++f) stamps[f] = Fs().Stamp(S.Files[f]);
  return stamps;
}

// Opens one of the seven files for the store's mode; a link, a FIFO or a folder in its
// place does not open.
TFileHandle OpenStoreFile(int f) {
  return Options.Mode == TOpenMode::ReadOnly ? Fs().OpenRead(S.Paths[f]) : Fs().OpenExisting(S.Paths[f]);
}

// Takes up what another process did while we held no lock: a record file replaced by
// rename is opened anew, and the count and the search caches follow the index.
bool FollowOtherWriters() {
  bool foreign = false;
  for (TFileId f : {fIndex, fFree}) {
    std::optional<TFileStamp> onDisk = Fs().Stamp(S.Paths[f]);
    std::optional<TFileStamp> ours = Fs().Stamp(S.Files[f]);
    if (!onDisk || !ours) return FileFailed(f);
    if (onDisk->Device == ours->Device && onDisk->Inode == ours->Inode) continue;
    TFileHandle h = OpenStoreFile(f);
    if (h == InvalidHandle) return FileFailed(f);
    if (f == fIndex) DropView(S.IndexView);
    Fs().Close(S.Files[f]);
    S.Files[f] = h;
    foreign = true;
  }
  std::int64_t size = FileSize(fIndex);
  if (size < 0) return FileFailed(fIndex);
  int count = static_cast<int>(std::min<std::int64_t>(size / IndexRecordSize, INT_MAX));
  if (foreign || count != S.Count || HandleStamps() != S.Known) {
    S.Foreign = true;
    S.TailsReclaimed = false;
    S.Count = count;
    DropView(S.IndexView);
    Touch(fWords);
    DropSample();
  }
  return true;
}

// Removes temporary files that a killed writer left; only called under the lock, when
// no other writer can be using one.
void RemoveStaleTemporaries() {
  std::optional<std::vector<std::string>> names = Fs().List(S.Folder);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name == TempFileName ||
        (name.size() > TempFilePrefix.size() + TempFileSuffix.size() && name.starts_with(TempFilePrefix) &&
         name.ends_with(TempFileSuffix)))
      Fs().Remove(S.Folder + name);
  }
}

// The end of what some record of the index or the free list points at, in the word file
// and in the data file (at least its header). False when a record file cannot be read
// whole, or is not a whole number of records: what it might point at is not known then.
bool ReferencedEnds(std::int64_t& wordEnd, std::int64_t& dataEnd) {
  wordEnd = 0;
  dataEnd = DataHeaderSize;
  std::vector<unsigned char> raw;
  for (TFileId f : {fIndex, fFree}) {
    const std::int64_t size = FileSize(f);
    if (size < 0 || size % IndexRecordSize != 0) return false;
    const std::int64_t count = size / IndexRecordSize;
    constexpr std::int64_t Chunk = 1 << 14;
    for (std::int64_t start = 0; start < count; start += Chunk) {
      const std::int64_t n = std::min(Chunk, count - start);
      raw.resize(static_cast<std::size_t>(n) * IndexRecordSize);
      if (!ReadExact(f, start * IndexRecordSize, raw.data(), raw.size())) return false;
      for (std::int64_t i = 0; i < n; ++i) {
        const IndexRecord r = DecodeRecord(raw.data() + i * IndexRecordSize);
        if (r.WordOffset >= 0) wordEnd = std::max<std::int64_t>(wordEnd, std::int64_t{r.WordOffset} + r.WordLength);
        if (r.OriginalOffset >= 0)
          dataEnd = std::max<std::int64_t>(dataEnd, std::int64_t{r.OriginalOffset} + std::max(r.OriginalSize, 0));
      }
    }
  }
  return true;
}

// Takes back the bytes past the last one that a record points at in the word and data
// files: what a killed import (or add) appended before its index took effect, which
// would otherwise stay for good, since every later append goes after it. Only under the
// lock; a damaged record file leaves the files as they are.
void ReclaimTails() {
  std::int64_t wordEnd, dataEnd;
  const bool known = ReferencedEnds(wordEnd, dataEnd);
  // The walk read every page of the index's map: mapped again at the next read, it
  // holds only what that reads.
  Touch(fIndex);
  if (!known) return;
  for (const auto& [f, end] : {std::pair{fWords, wordEnd}, std::pair{fData, dataEnd}}) {
    const std::int64_t size = FileSize(f);
    if (size <= end) continue;
    Touch(f);
    if (Fs().Truncate(S.Files[f], end)) Fs().Sync(S.Files[f]);
  }
}

// One change of the dictionary: holds its lock from construction to destruction, and
// first brings the store up to what is on the disk. A change that names an entry by its
// index refuses to go on when another process changed the dictionary, since the index
// may name another entry now.
class TChange {
 public:
  TChange(TImpl& d, bool byIndex) : D(d) {
    D.Error = {};
    if (!D.S.Open) {
      D.Fail(TStoreFailure::File, D.S.Folder, ENOENT);
      return;
    }
    if (D.Options.Mode == TOpenMode::ReadOnly) {
      D.Fail(TStoreFailure::File, D.S.Folder, EBADF);
      return;
    }
    if (!Lock()) return;
    FLocked = true;
    ++D.Changes;
    if (!D.FollowOtherWriters()) return;
    if (byIndex && D.S.Foreign) {
      D.Fail(TStoreFailure::Changed, D.S.Folder);
      return;
    }
    D.RemoveStaleTemporaries();
    if (!D.S.TailsReclaimed) {
      D.ReclaimTails();
      D.S.TailsReclaimed = true;
    }
    FOk = true;
  }
  ~TChange() {
    if (!FLocked) return;
    // A change that failed part way may have appended bytes that nothing points at.
    if (D.Error.Kind != TStoreFailure::None) D.S.TailsReclaimed = false;
    D.S.Known = D.HandleStamps();
    D.Fs().Unlock(D.S.Files[fData]);
  }
  TChange(const TChange&) = delete;
  TChange& operator=(const TChange&) = delete;

  bool Ok() const { return FOk; }

 private:
  // The lock is on "qddat.dic": the one file that is never replaced.
  bool Lock() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const TLockWaitHandler& handler = D.Options.LockWait;
    bool waited = false;
    while (!D.Fs().TryLock(D.S.Files[fData])) {
      waited = true;
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      bool goOn = handler ? handler(seconds) : seconds < LockWaitSeconds;
      if (!goOn) return D.Fail(TStoreFailure::Busy, std::string(DataFileName));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waited && handler) handler(-1);
    return true;
  }

  TImpl& D;
  bool FLocked = false;
  bool FOk = false;
};

// ---- Opening and closing ----

bool Open() {
  CloseFiles();
  const bool released = std::exchange(S.Released, false);
  const TFileStamps before = S.Known;
  Error = {};
  S.Foreign = false;
  int opened = 0;
  bool ok = true;
  for (; ok && opened < FileCount; ++opened) {
    if (opened == fUser) {
      std::int64_t dataSize = Fs().Size(S.Files[fData]);
      if (dataSize < DataHeaderSize) {
        ok = Fail(TStoreFailure::File, std::string(DataFileName), EINVAL);
        break;
      }
    }
    S.Files[opened] = OpenStoreFile(opened);
    if (S.Files[opened] == InvalidHandle) {
      ok = FileFailed(static_cast<TFileId>(opened));
      break;
    }
  }
  if (ok) {
    std::int64_t size = Fs().Size(S.Files[fIndex]);
    ok = size >= 0;
    S.Count = ok ? static_cast<int>(std::min<std::int64_t>(size / IndexRecordSize, INT_MAX)) : 0;
  }
  if (!ok) {
    for (int f = FileCount - 1; f >= 0; --f) {
      if (S.Files[f] != InvalidHandle) Fs().Close(S.Files[f]);
      S.Files[f] = InvalidHandle;
    }
    S.Count = 0;
    // A failed reopening of an idle object still owes its holders the news of a change.
    S.Released = released;
    return false;
  }
  S.IndexView = TView{};
  S.WordView = TView{};
  S.Known = HandleStamps();
  S.TailsReclaimed = false;
  // Whatever changed while the files were closed for idleness counts as another
  // process's change, as it would have with the files open.
  if (released && S.Known != before) S.Foreign = true;
  S.Open = true;
  return true;
}

void CloseFiles() {
  DropSample();
  if (S.Open) {
    DropView(S.IndexView);
    DropView(S.WordView);
    for (int f = FileCount - 1; f >= 0; --f) {
      Fs().Close(S.Files[f]);
      S.Files[f] = InvalidHandle;
    }
  }
  S.Open = false;
  S.Count = 0;
  S.Buffer.reset();
}

void Release() {
  if (!S.Open) return;
  const bool foreign = S.Foreign || Changed();
  CloseFiles();
  S.Released = true;
  if (foreign) S.Known = {};  // never equal to what the disk holds: changed it stays
}

bool Changed() {
  if (!S.Open) return false;
  if (S.Foreign) return true;
  for (int f = 0; f < FileCount; ++f)
    if (Fs().Stamp(S.Paths[f]) != S.Known[f]) return true;
  return false;
}

bool EnsureOpen() {
  ++Uses;
  return S.Open || Open();
}

// ---- Index and lookup ----

int EntryCount() { return S.Open ? S.Count : 0; }

bool ReadIndexRecord(int index, IndexRecord& record) {
  return S.Open && index >= 0 && index < S.Count && ReadRecord(fIndex, index, record);
}

const char* ReadWord(int index) {
  if (!S.Open || index < 0 || index >= S.Count) return nullptr;
  IndexRecord r;
  std::size_t n;
  if (!ReadRecord(fIndex, index, r) || !ReadWordOf(r, S.Small, n)) return nullptr;
  return S.Small;
}

int FindWord(std::string_view key, bool& found) {
  found = false;
  if (!S.Open || key.empty() || S.Count == 0) return 0;
  bool failed;
  int pos = LowerBound(key, found, failed);
  if (found) return pos;
  // The first entry that begins with key, else the one just before where key would stand.
  char buf[MaxWordLength + 1];
  std::string_view w;
  if (pos < S.Count && WordAt(pos, buf, w) && w.size() >= key.size() &&
      CompareVnText(w.substr(0, key.size()), key) == '=')
    return pos;
  return pos > 0 ? pos - 1 : 0;
}

int FindInsertPosition(std::string_view word) {
  if (!S.Open) return -1;
  int pos = InsertPosition(word);
  return pos < 0 ? -1 : pos;
}

// ---- Texts ----

TTextState ReadEntryTextState(int index, const char*& text) {
  text = nullptr;
  IndexRecord r;
  if (!ReadIndexRecord(index, r)) return TTextState::Unreadable;
  return TextOf(r, text);
}

const char* ReadEntryText(int index, bool& inRange) {
  inRange = S.Open && index >= 0 && index < S.Count;
  IndexRecord r;
  if (!inRange || !ReadRecord(fIndex, index, r)) return nullptr;
  return TextOf(r);
}

bool WriteEntryText(int index, std::string_view text) {
  if (!S.Open || index < 0 || index >= S.Count) return false;
  if (text.size() > static_cast<std::size_t>(BufSize())) return Fail(TStoreFailure::Limit);
  TChange change(*this, true);
  IndexRecord r;
  if (!change.Ok() || !Checked(ReadRecord(fIndex, index, r), fIndex)) return false;
  std::string block = CompressBlock(text);
  // The block always goes to the end: overwriting the live slot in place would leave a
  // torn write with neither the old text nor the new. The record follows the block.
  std::int32_t offset;
  if (!Append(fUser, block.data(), block.size(), offset)) return false;
  r.UserOffset = offset;
  r.UserSize = static_cast<std::int32_t>(block.size());
  return WriteRecord(fIndex, index, r);
}

bool HasUserText(int index) {
  IndexRecord r;
  return ReadIndexRecord(index, r) && r.UserOffset >= 0;
}

bool RestoreOriginal(int index) {
  TChange change(*this, true);
  IndexRecord r;
  if (!change.Ok() || !ReadIndexRecord(index, r) || r.OriginalOffset < 0) return false;
  r.UserOffset = NoOffset;
  r.UserSize = 0;
  return WriteRecord(fIndex, index, r);
}

// ---- Adding, deleting, undeleting, renaming ----

bool AddEntry(std::string_view word, int& index) {
  if (!S.Open || !ValidWord(word)) return false;
  TChange change(*this, false);
  if (!change.Ok()) return false;
  int pos = InsertPosition(word);
  if (pos == -1) index = -1;
  if (pos < 0) return false;
  index = pos;
  // The word is on the disk before the index that points at it.
  std::string scrambled(word);
  Scramble(scrambled.data(), scrambled.size());
  IndexRecord r;
  if (!Append(fWords, scrambled.data(), scrambled.size(), r.WordOffset)) return false;
  r.WordLength = static_cast<std::uint8_t>(word.size());
  return Rewrite(fIndex, {{0, pos, nullptr}, {0, 0, &r}, {pos, S.Count - pos, nullptr}});
}

bool DeleteEntry(int index) {
  TChange change(*this, true);
  IndexRecord r;
  if (!change.Ok() || !ReadIndexRecord(index, r)) return false;
  // In the free list first: a failure later leaves the entry in both, never in neither.
  if (!AppendFree(r)) return false;
  return Rewrite(fIndex, {{0, index, nullptr}, {index + 1, S.Count - index - 1, nullptr}});
}

int DeletedCount() { return S.Open ? std::max(RecordCount(fFree), 0) : 0; }

const char* ReadDeletedWord(int index) {
  if (!S.Open || index < 0 || index >= DeletedCount()) return nullptr;
  IndexRecord r;
  std::size_t n;
  if (!ReadRecord(fFree, index, r) || !ReadWordOf(r, S.Small, n)) return nullptr;
  return S.Small;
}

const char* ReadDeletedText(int index) {
  if (!S.Open || index < 0 || index >= DeletedCount()) return nullptr;
  IndexRecord r;
  if (!ReadRecord(fFree, index, r)) return nullptr;
  return TextOf(r);
}

bool UndeleteEntry(int deletedIndex) {
  TChange change(*this, true);
  int deleted = DeletedCount();
  if (!change.Ok() || deletedIndex < 0 || deletedIndex >= deleted) return false;
  IndexRecord r;
  char word[MaxWordLength + 1];
  std::size_t n;
  if (!ReadRecord(fFree, deletedIndex, r) || !ReadWordOf(r, word, n)) return false;
  int pos = InsertPosition(std::string_view(word, n));
  if (pos < 0) return false;
  // The record goes back as it was, pointing at its old word, texts and attachment.
  if (!Rewrite(fIndex, {{0, pos, nullptr}, {0, 0, &r}, {pos, S.Count - pos, nullptr}})) return false;
  return Rewrite(fFree, {{0, deletedIndex, nullptr}, {deletedIndex + 1, deleted - deletedIndex - 1, nullptr}});
}

bool RenameEntry(int& index, std::string_view newWord) {
  if (!S.Open || !ValidWord(newWord) || index < 0 || index >= S.Count) return false;
  TChange change(*this, true);
  if (!change.Ok()) return false;
  int pos = InsertPosition(newWord);
  if (pos < 0) return false;
  IndexRecord old;
  if (!ReadRecord(fIndex, index, old)) return false;
  // The entry keeps everything but its word: its original, its user version and its
  // attachment point at the same blocks. Nothing goes to the free list, so that the
  // undelete window offers no second entry under the old word with the same text.
  IndexRecord r = old;
  std::string scrambled(newWord);
  Scramble(scrambled.data(), scrambled.size());
  if (!Append(fWords, scrambled.data(), scrambled.size(), r.WordOffset)) return false;
  r.WordLength = static_cast<std::uint8_t>(newWord.size());
  // One rewrite takes the old record out and puts the new one in: a failure leaves the
  // entry under its old word, never without it.
  int i = index;
  std::vector<TPiece> pieces;
  int newIndex;
  if (pos <= i) {
    pieces = {{0, pos, nullptr}, {0, 0, &r}, {pos, i - pos, nullptr}, {i + 1, S.Count - i - 1, nullptr}};
    newIndex = pos;
  } else {
    pieces = {{0, i, nullptr}, {i + 1, pos - i - 1, nullptr}, {0, 0, &r}, {pos, S.Count - pos, nullptr}};
    newIndex = pos - 1;
  }
  bool ok = Rewrite(fIndex, pieces);
  if (ok) index = newIndex;
  return ok;
}

// ---- Attachments ----

bool ImportAttachment(int index, const std::string& fileName) {
  TChange change(*this, true);
  IndexRecord r;
  if (!change.Ok() || !ReadIndexRecord(index, r)) return false;
  std::string name = NameOf(fileName);
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  TFileHandle h = Fs().OpenRead(fileName);
  if (h == InvalidHandle) return Fail(TStoreFailure::File, fileName, errno);
  std::int64_t size = Fs().Size(h);
  std::string slot;
  bool ok = size >= 0 && FitsOffset(0, name.size() + 1 + static_cast<std::size_t>(size));
  if (ok) {
    slot.resize(name.size() + 1 + static_cast<std::size_t>(size));
    std::memcpy(slot.data(), name.data(), name.size());
    slot[name.size()] = 0;
    ok = Fs().Read(h, 0, slot.data() + name.size() + 1, static_cast<std::size_t>(size)) == size;
  }
  Fs().Close(h);
  if (!ok) return false;
  // Always a new slot at the end, written and synced before the record points at it:
  // a failure leaves the old attachment whole.
  std::int32_t offset;
  if (!Append(fAttachment, slot.data(), slot.size(), offset)) return false;
  r.AttachmentOffset = offset;
  r.AttachmentSize = static_cast<std::int32_t>(slot.size());
  return WriteRecord(fIndex, index, r);
}

bool ExportAttachment(int index, const std::string& fileName) {
  IndexRecord r;
  std::string slot;
  if (!ReadIndexRecord(index, r) || ReadBlock(fAttachment, r.AttachmentOffset, r.AttachmentSize, slot) != TBlock::Read)
    return false;
  std::size_t zero = slot.find('\0');
  if (zero == std::string::npos) return false;
  TFileHandle h = Fs().Create(fileName);
  if (h == InvalidHandle) return false;
  bool ok = Fs().Write(h, 0, slot.data() + zero + 1, slot.size() - zero - 1);
  ok = Fs().Close(h) && ok;
  if (!ok) Fs().Remove(fileName);
  return ok;
}

const char* AttachmentName(int index) {
  IndexRecord r;
  if (!ReadIndexRecord(index, r) || r.AttachmentOffset < 0 || r.AttachmentSize <= 0) return nullptr;
  std::size_t want = static_cast<std::size_t>(std::min(r.AttachmentSize, MaxWordLength));
  std::int64_t got = Fs().Read(S.Files[fAttachment], r.AttachmentOffset, S.Small, want);
  if (got <= 0) return nullptr;
  S.Small[got] = 0;
  return S.Small;
}

bool HasAttachment(int index) {
  IndexRecord r;
  return ReadIndexRecord(index, r) && r.AttachmentOffset >= 0;
}

// ---- Password ----

const char* ReadPassword() {
  static_assert(PasswordSlotSize <= MaxWordLength);
  if (!S.Open || !ReadPasswordSlot(S.Small)) return nullptr;
  return S.Small;
}

// The decoded slot into out (PasswordSlotSize + 1 bytes), zero-terminated.
bool ReadPasswordSlot(char* out) {
  if (Fs().Read(S.Files[fData], PasswordSlotOffset, out, PasswordSlotSize) != PasswordSlotSize) return false;
  out[PasswordSlotSize] = 0;
  DecodePassword(out);
  return true;
}

// The data file's identity and password, which an unlocking is bound to.
std::optional<std::string> LockIdentity() {
  char slot[PasswordSlotSize + 1];
  std::optional<TFileStamp> data = Fs().Stamp(S.Paths[fData]);
  if (!data || !EnsureOpen() || !ReadPasswordSlot(slot)) return std::nullopt;
  return std::to_string(data->Device) + ':' + std::to_string(data->Inode) + ':' + slot;
}

bool WritePassword(std::string_view password) {
  if (!S.Open || !PasswordFits(password)) return false;
  TChange change(*this, false);
  if (!change.Ok()) return false;
  char slot[PasswordSlotSize + 1] = {};
  std::memcpy(slot, password.data(), password.size());
  EncodePassword(slot);
  return WriteDurable(fData, PasswordSlotOffset, slot, PasswordSlotSize);
}

bool HasPassword() {
  const char* p = ReadPassword();
  // Byte for byte: under the collation every punctuation byte equals every other, so a
  // typed password could otherwise pass for the marker and leave the dictionary open.
  return !p || std::string_view(p) != NoPasswordMarker;
}

// ---- Bulk import ----

// The entries of an import as the locked part sees them: each one's word and text size,
// and the blocks of a batch, made or fetched; false with the failure set.
struct TImportFeed {
  std::size_t Count;
  std::function<TBlockEntry(std::size_t)> At;
  std::function<bool(const std::vector<std::size_t>& batch, std::vector<std::string>& blocks)> Blocks;
};

bool ImportLocked(const TImportFeed& feed, std::vector<TImportSkipped>& skipped,
                  const std::function<void(std::size_t, std::size_t)>& progress,
                  const std::function<bool()>& keepGoing, std::int64_t wordEnd, std::int64_t dataEnd,
                  bool& replaced) {
  replaced = false;
  const int oldCount = S.Count;
  // Words and blocks are gathered and written in large appends.
  std::string words, data;
  constexpr std::size_t Flush = 4 << 20;
  bool ok = true;
  auto flush = [&](TFileId f, std::string& pending, std::int64_t& end) {
    if (pending.empty()) return;
    ok = ok && Checked(Fs().Write(S.Files[f], end, pending.data(), pending.size()), f);
    end += static_cast<std::int64_t>(pending.size());
    pending.clear();
  };

  struct TNew {
    IndexRecord Record;
    int Position;  // in the old index
  };
  std::vector<TNew> fresh;
  fresh.reserve(feed.Count);
  char buf[MaxWordLength + 1];
  int old = 0;  // the merge's place in the old index
  std::vector<std::size_t> batch;  // the entries taken, in order
  std::vector<int> positions;      // their places in the old index
  std::vector<std::string> blocks;
  for (std::size_t e = 0; ok && e < feed.Count;) {
    if (progress) progress(e, feed.Count);
    if (keepGoing && !keepGoing()) {
      ok = Fail(TStoreFailure::Cancelled);
      break;
    }
    // Which entries are taken is decided in order, as the merge with the old index needs.
    batch.clear();
    positions.clear();
    std::size_t textBytes = 0;
    for (; e < feed.Count && batch.size() < ImportBatchEntries && textBytes < ImportBatchBytes; ++e) {
      const TBlockEntry entry = feed.At(e);
      if (!ValidWord(entry.Word)) {
        skipped.push_back({e, TImportSkip::BadWord});
        continue;
      }
      if (entry.HasText && entry.TextSize > static_cast<std::size_t>(BufSize())) {
        skipped.push_back({e, TImportSkip::TooLong});
        continue;
      }
      // Entries come sorted, so each old word is passed once in all.
      char cmp = '>';
      while (old < oldCount) {
        std::string_view w;
        if (!WordAt(old, buf, w)) {
          ok = FileFailed(fWords);
          break;
        }
        cmp = CompareVnText(entry.Word, w);
        if (cmp != '>') break;
        ++old;
      }
      if (!ok) break;
      if (old < oldCount && cmp == '=') {
        skipped.push_back({e, TImportSkip::Duplicate});
        continue;
      }
      batch.push_back(e);
      positions.push_back(old);
      if (entry.HasText) textBytes += entry.TextSize;
    }
    if (!ok || !(ok = feed.Blocks(batch, blocks))) break;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const TBlockEntry entry = feed.At(batch[i]);
      TNew n;
      n.Position = positions[i];
      std::int64_t at = wordEnd + static_cast<std::int64_t>(words.size());
      if (!FitsOffset(at, entry.Word.size())) {
        ok = Fail(TStoreFailure::Limit, std::string(WordFileName), EFBIG);
        break;
      }
      n.Record.WordOffset = static_cast<std::int32_t>(at);
      n.Record.WordLength = static_cast<std::uint8_t>(entry.Word.size());
      std::size_t w0 = words.size();
      words.append(entry.Word);
      Scramble(words.data() + w0, entry.Word.size());
      if (entry.HasText) {
        const std::string& block = blocks[i];
        std::int64_t dat = dataEnd + static_cast<std::int64_t>(data.size());
        if (!FitsOffset(dat, block.size())) {
          ok = Fail(TStoreFailure::Limit, std::string(DataFileName), EFBIG);
          break;
        }
        n.Record.OriginalOffset = static_cast<std::int32_t>(dat);
        n.Record.OriginalSize = static_cast<std::int32_t>(block.size());
        data.append(block);
      }
      fresh.push_back(n);
      if (words.size() >= Flush) flush(fWords, words, wordEnd);
      if (data.size() >= Flush) flush(fData, data, dataEnd);
    }
  }
  flush(fWords, words, wordEnd);
  flush(fData, data, dataEnd);
  Touch(fWords);
  // Words and blocks are durable before the index that points at them exists.
  ok = ok && Checked(Fs().Sync(S.Files[fWords]), fWords) && Checked(Fs().Sync(S.Files[fData]), fData);
  if (!ok) return false;
  if (progress) progress(feed.Count, feed.Count);
  if (fresh.empty()) return true;

  std::vector<TPiece> pieces;
  pieces.reserve(fresh.size() * 2 + 1);
  int from = 0;
  for (const TNew& n : fresh) {
    if (n.Position > from) pieces.push_back({from, n.Position - from, nullptr});
    pieces.push_back({0, 0, &n.Record});
    from = n.Position;
  }
  if (oldCount > from) pieces.push_back({from, oldCount - from, nullptr});
  return Rewrite(fIndex, pieces, replaced);
}


bool ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                   const std::function<void(std::size_t, std::size_t)>& progress,
                   const std::function<bool()>& keepGoing) {
  std::map<const std::string*, std::string> sharedBlocks;  // of the texts that entries share
  TImportFeed feed{entries.size(),
                   [&](std::size_t e) {
                     const TImportEntry& entry = entries[e];
                     return TBlockEntry{entry.Word, entry.TextRef().size(), entry.HasText};
                   },
                   [&](const std::vector<std::size_t>& batch, std::vector<std::string>& blocks) {
                     CompressBatch(entries, batch, blocks, sharedBlocks);
                     return true;
                   }};
  return ImportFeed(feed, skipped, progress, keepGoing);
}

bool ImportBlocks(const std::vector<TBlockEntry>& entries, const TBlockSource& blockOf, const std::string& sourceName,
                  std::vector<TImportSkipped>& skipped, const std::function<void(std::size_t, std::size_t)>& progress,
                  const std::function<bool()>& keepGoing) {
  TImportFeed feed{entries.size(), [&](std::size_t e) { return entries[e]; },
                   [&](const std::vector<std::size_t>& batch, std::vector<std::string>& blocks) {
                     blocks.resize(batch.size());
                     for (std::size_t i = 0; i < batch.size(); ++i) {
                       blocks[i].clear();
                       if (entries[batch[i]].HasText && !blockOf(batch[i], blocks[i]))
                         return Fail(TStoreFailure::File, sourceName, errno);
                     }
                     return true;
                   }};
  return ImportFeed(feed, skipped, progress, keepGoing);
}

bool ImportFeed(const TImportFeed& feed, std::vector<TImportSkipped>& skipped,
                const std::function<void(std::size_t, std::size_t)>& progress,
                const std::function<bool()>& keepGoing) {
  if (!S.Open) return false;
  TChange change(*this, false);
  if (!change.Ok()) return false;
  std::int64_t wordEnd = FileSize(fWords), dataEnd = FileSize(fData);
  if (wordEnd < 0) return FileFailed(fWords);
  if (dataEnd < 0) return FileFailed(fData);
  // Once the new index is in place the import has taken effect, even if syncing its
  // folder failed afterwards.
  bool replaced = false;
  // Nothing points at what a failed import appended: it goes again, so that attempts
  // on a full disk do not pile up dead bytes. The lock keeps other writers out.
  auto dropAppended = [&] {
    Fs().Truncate(S.Files[fWords], wordEnd);
    Fs().Truncate(S.Files[fData], dataEnd);
    Touch(fWords);
  };
  try {
    if (ImportLocked(feed, skipped, progress, keepGoing, wordEnd, dataEnd, replaced) || replaced) return true;
  } catch (...) {  // a block that would not compress, or no memory left
    if (!replaced) dropAppended();
    throw;
  }
  dropAppended();
  return false;
}

};

bool CharsEqual(unsigned char a, unsigned char b) { return CompareVnChar(a, b) == '='; }
bool TextsEqual(std::string_view a, std::string_view b) { return CompareVnText(a, b) == '='; }

std::string StoreErrorText(const TStoreError& error) {
  switch (error.Kind) {
    case TStoreFailure::None:
      return {};
    case TStoreFailure::Changed:
      return error.File + ": changed by another program meanwhile";
    case TStoreFailure::Busy:
      return error.File + ": another program kept the dictionary locked";
    case TStoreFailure::Cancelled:
      return "the import was cancelled; the dictionary keeps the entries it had";
    case TStoreFailure::File:
    case TStoreFailure::Limit:
      break;
  }
  std::string text = error.File.empty() ? std::string() : error.File + ": ";
  return text + (error.Errno ? std::strerror(error.Errno) : "does not fit the dictionary's limits");
}

// ---- Creating ----

bool CreateDictionaryFiles(const std::string& folderPath, std::string_view displayName, TStoreError& error) {
  TFileSystem& fs = FileSystem();
  std::string folder = folderPath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string_view name = displayName.substr(0, displayName.find('\0'));
  name = name.substr(0, MaxHeaderNameLength);
  char header[DataHeaderSize] = {};
  std::memcpy(header, name.data(), name.size());
  std::memcpy(header + name.size() + 1, DataBanner.data(), DataBanner.size());
  std::memcpy(header + PasswordSlotOffset, NoPasswordMarker.data(), NoPasswordMarker.size());
  EncodePassword(header + PasswordSlotOffset);
  bool ok = true;
  // The first failure is told, with errno taken at once.
  auto failed = [&](std::string_view file) {
    if (ok) error = {TStoreFailure::File, std::string(file), errno};
    ok = false;
  };
  for (std::string_view file : StoreFileNames) {
    // Only new files: a name already taken, by a file or a planted link, is not
    // overwritten.
    TFileHandle h = fs.CreateNew(folder + std::string(file));
    if (h == InvalidHandle) {
      failed(file);
      continue;
    }
    if (file == DataFileName && !fs.Write(h, 0, header, sizeof header)) failed(file);
    if (!fs.Sync(h)) failed(file);
    if (!fs.Close(h)) failed(file);
  }
  if (!fs.SyncFolder(folder)) failed(folder);
  return ok;
}

// ---- The object ----

TDictionary::TDictionary(std::string folder, TDictionaryOptions options)
    : F(std::make_unique<TImpl>(std::move(folder), std::move(options))) {}
TDictionary::~TDictionary() = default;

const std::string& TDictionary::Folder() const { return F->S.Folder; }
const TDictionarySettings& TDictionary::Settings() const { return F->Options.Settings; }
TOpenMode TDictionary::Mode() const { return F->Options.Mode; }
void TDictionary::SetOptions(TDictionaryOptions options) {
  F->CloseFiles();
  F->Options = std::move(options);
}
void TDictionary::SetLockWaitHandler(TLockWaitHandler handler) { F->Options.LockWait = std::move(handler); }
const TLockWaitHandler& TDictionary::LockWaitHandler() const { return F->Options.LockWait; }
std::uint64_t TDictionary::UseCount() const { return F->Uses; }

bool TDictionary::Open() { return F->Open(); }
void TDictionary::Close() {
  F->CloseFiles();
  F->S.Released = false;
}
bool TDictionary::IsOpen() const { return F->S.Open; }
bool TDictionary::EnsureOpen() { return F->EnsureOpen(); }
bool TDictionary::Reopen() {
  F->S.Released = false;
  return F->Open();
}
void TDictionary::Release() { F->Release(); }
bool TDictionary::FollowChanges() {
  if (!F->EnsureOpen()) return false;
  if (!Changed()) return true;
  ++F->Changes;
  return Reopen();
}

const TStoreError& TDictionary::LastError() const { return F->Error; }
std::string TDictionary::ErrorText() const { return StoreErrorText(F->Error); }
bool TDictionary::Changed() { return F->Changed() || (F->S.Released && F->EnsureOpen() && F->Changed()); }
const TFileStamps& TDictionary::FileStamps() const { return F->S.Known; }
std::uint64_t TDictionary::ChangeCount() const { return F->Changes; }
int TDictionary::BufferSize() const { return F->BufSize(); }

// Every call that needs the files opens them when they are closed; one that cannot
// answers as for a dictionary without entries.
int TDictionary::EntryCount() { return F->EnsureOpen() ? F->S.Count : 0; }
const char* TDictionary::ReadWord(int index) { return F->EnsureOpen() ? F->ReadWord(index) : nullptr; }
int TDictionary::FindWord(std::string_view key, bool& found) {
  found = false;
  return F->EnsureOpen() ? F->FindWord(key, found) : 0;
}
int TDictionary::FindInsertPosition(std::string_view word) {
  return F->EnsureOpen() ? F->FindInsertPosition(word) : -1;
}
bool TDictionary::ReadIndexRecord(int index, IndexRecord& record) {
  return F->EnsureOpen() && F->ReadIndexRecord(index, record);
}
bool TDictionary::ReadCurrentBlock(const IndexRecord& record, std::string& block) {
  return F->EnsureOpen() && F->CurrentBlock(record, block) == TImpl::TBlock::Read;
}
TTextState TDictionary::ReadEntryTextState(int index, const char*& text) {
  text = nullptr;
  return F->EnsureOpen() ? F->ReadEntryTextState(index, text) : TTextState::Unreadable;
}
const char* TDictionary::ReadEntryText(int index, bool& inRange) {
  inRange = false;
  return F->EnsureOpen() ? F->ReadEntryText(index, inRange) : nullptr;
}
bool TDictionary::WriteEntryText(int index, std::string_view text) {
  return F->EnsureOpen() && F->WriteEntryText(index, text);
}
bool TDictionary::HasUserText(int index) { return F->EnsureOpen() && F->HasUserText(index); }
bool TDictionary::RestoreOriginal(int index) { return F->EnsureOpen() && F->RestoreOriginal(index); }
bool TDictionary::AddEntry(std::string_view word, int& index) { return F->EnsureOpen() && F->AddEntry(word, index); }
bool TDictionary::DeleteEntry(int index) { return F->EnsureOpen() && F->DeleteEntry(index); }
int TDictionary::DeletedCount() { return F->EnsureOpen() ? F->DeletedCount() : 0; }
const char* TDictionary::ReadDeletedWord(int index) { return F->EnsureOpen() ? F->ReadDeletedWord(index) : nullptr; }
const char* TDictionary::ReadDeletedText(int index) { return F->EnsureOpen() ? F->ReadDeletedText(index) : nullptr; }
bool TDictionary::UndeleteEntry(int deletedIndex) { return F->EnsureOpen() && F->UndeleteEntry(deletedIndex); }
bool TDictionary::RenameEntry(int& index, std::string_view newWord) {
  return F->EnsureOpen() && F->RenameEntry(index, newWord);
}
bool TDictionary::ImportAttachment(int index, const std::string& fileName) {
  return F->EnsureOpen() && F->ImportAttachment(index, fileName);
}
bool TDictionary::ExportAttachment(int index, const std::string& fileName) {
  return F->EnsureOpen() && F->ExportAttachment(index, fileName);
}
const char* TDictionary::AttachmentName(int index) { return F->EnsureOpen() ? F->AttachmentName(index) : nullptr; }
bool TDictionary::HasAttachment(int index) { return F->EnsureOpen() && F->HasAttachment(index); }
const char* TDictionary::ReadPassword() { return F->EnsureOpen() ? F->ReadPassword() : nullptr; }
bool TDictionary::WritePassword(std::string_view password) {
  return F->EnsureOpen() && F->WritePassword(password);
}
bool TDictionary::HasPassword() {
  F->EnsureOpen();
  return F->HasPassword();
}

bool TDictionary::Unlocked() const {
  return F->UnlockedIdentity && F->LockIdentity() == F->UnlockedIdentity;
}
void TDictionary::SetUnlocked(bool unlocked) {
  F->UnlockedIdentity.reset();
  if (unlocked) F->UnlockedIdentity = F->LockIdentity();
}

bool TDictionary::ImportEntries(const std::vector<TImportEntry>& entries, std::vector<TImportSkipped>& skipped,
                                const std::function<void(std::size_t, std::size_t)>& progress,
                                const std::function<bool()>& keepGoing) {
  return F->EnsureOpen() && F->ImportEntries(entries, skipped, progress, keepGoing);
}

bool TDictionary::ImportBlocks(const std::vector<TBlockEntry>& entries, const TBlockSource& blockOf,
                               const std::string& sourceName, std::vector<TImportSkipped>& skipped,
                               const std::function<void(std::size_t, std::size_t)>& progress,
                               const std::function<bool()>& keepGoing) {
  return F->EnsureOpen() && F->ImportBlocks(entries, blockOf, sourceName, skipped, progress, keepGoing);
}

}  // namespace tudien
