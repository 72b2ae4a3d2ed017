#include "search/SearchIndex.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <stop_token>
#include <system_error>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/WorkerPool.h"
#include "search/KeyedDigest.h"
#include "search/SearchScan.h"
#include "search/SearchTexts.h"
#include "store/BZip2Block.h"
#include "store/Dictionary.h"
#include "store/StoreConstants.h"
#include "vietnamese/LooseForm.h"
#include "vietnamese/WordPattern.h"

namespace tudien::search {

namespace {

// Bumped whenever what a row holds or how it is folded changes: an older file is rebuilt.
constexpr int SchemaVersion = 2;
constexpr int BusyTimeoutMs = 10000;
// FTS5 keeps no more than this many bytes of a token: a text with a longer one is checked
// at every search instead.
constexpr std::size_t MaxKeptToken = 32768;
// The settings key that holds a dictionary's random key, in its section.
constexpr std::string_view KeySetting = "SearchIndexKey";
// A keyed digest of the index file's and the dictionary's stamps when a process that had
// checked the index last closed it: while both stay as they were, the next process need
// not check the file again.
constexpr std::string_view SealSetting = "SearchIndexSeal";

std::string& ConfiguredCacheFolder() {
  static std::string folder;
  return folder;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Canonical(const std::string& folder) {
  if (char* real = ::realpath(folder.c_str(), nullptr)) {
    std::string path = real;
    std::free(real);
    return path;
  }
  return WithoutSlash(folder);
}

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

std::string StampText(const std::optional<TFileStamp>& s) {
  if (!s) return "-;";
  return std::to_string(s->Device) + ':' + std::to_string(s->Inode) + ':' + std::to_string(s->Size) + ':' +
         std::to_string(s->ModifiedNs) + ';';
}

// The seven files as the dictionary last saw them, as one text.
std::string FilesStamps(const TDictionary& dict) {
  std::string stamps;
  for (const std::optional<TFileStamp>& stamp : dict.FileStamps()) stamps += StampText(stamp);
  return stamps;
}

// The files whose bytes the texts are read from: their identity, size and time.
// Replaced, every record may point to other bytes; cut shorter (they only ever grow), a
// text read before may be gone; changed at the same size, bytes were overwritten in
// place (damage, or another program), and a text read before may read otherwise now.
std::string TextFilesIdentity(const TDictionary& dict) {
  std::string id;
  for (std::string_view file : {DataFileName, UserFileName}) {
    const auto at = std::find(StoreFileNames.begin(), StoreFileNames.end(), file) - StoreFileNames.begin();
    const std::optional<TFileStamp>& s = dict.FileStamps()[static_cast<std::size_t>(at)];
    id += s ? std::to_string(s->Device) + ':' + std::to_string(s->Inode) + ':' + std::to_string(s->Size) + ':' +
                  std::to_string(s->ModifiedNs) + ';'
            : "-;";
  }
  return id;
}

// The same files as when `before` was taken, each as long or longer, and one of the same
// length also of the same time.
bool SameFilesGrown(std::string_view before, std::string_view now) {
  struct TParts {
    std::string_view Identity;
    unsigned long long Size = 0;
    std::string_view Time;
    bool Ok = false;
  };
  auto parts = [](std::string_view field) {
    TParts p;
    const std::size_t time = field.rfind(':');
    if (time == std::string_view::npos || time == 0) return p;
    const std::size_t size = field.rfind(':', time - 1);
    if (size == std::string_view::npos) return p;
    p.Identity = field.substr(0, size);
    p.Size = std::strtoull(std::string(field.substr(size + 1, time - size - 1)).c_str(), nullptr, 10);
    p.Time = field.substr(time + 1);
    p.Ok = true;
    return p;
  };
  for (;;) {
    const std::size_t a = before.find(';'), b = now.find(';');
    if (a == std::string_view::npos || b == std::string_view::npos) return a == b && before.empty() == now.empty();
    const std::string_view x = before.substr(0, a), y = now.substr(0, b);
    const TParts px = parts(x), py = parts(y);
    if (!px.Ok || !py.Ok) {
      if (x != y || x != "-") return false;
    } else if (px.Identity != py.Identity || px.Size > py.Size || (px.Size == py.Size && px.Time != py.Time)) {
      return false;
    }
    before.remove_prefix(a + 1);
    now.remove_prefix(b + 1);
  }
}

// The record fields that locate an entry's texts.
std::string TextRecord(const IndexRecord& r) {
  unsigned char bytes[16];
  EncodeFixed32(bytes, r.OriginalOffset);
  EncodeFixed32(bytes + 4, r.OriginalSize);
  EncodeFixed32(bytes + 8, r.UserOffset);
  EncodeFixed32(bytes + 12, r.UserSize);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Folded bytes as SQLite text: ASCII stays, the zero byte and bytes from 80 become the
// characters U+0100 + byte, so that one byte is one character for the trigrams and for
// GLOB's '?'.
std::string Mapped(std::string_view folded) {
  // Sized first and written in place: every text of a walk passes through here.
  std::size_t size = folded.size();
  for (unsigned char b : folded) size += b == 0 || b >= 0x80;
  std::string out(size, '\0');
  char* p = out.data();
  for (unsigned char b : folded) {
    if (b != 0 && b < 0x80) {
      *p++ = static_cast<char>(b);
    } else {
      const unsigned c = 0x100u + b;
      *p++ = static_cast<char>(0xC0 | (c >> 6));
      *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What the body table's ascii tokenizer takes for a token: ASCII letters and digits, and
// every byte that the mapping makes a character beyond ASCII.
bool IsTokenByte(unsigned char b) {
  return b >= 0x80 || b == 0 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The tokens of folded bytes, as the tokenizer will see them, mapped.
template <typename F>
void ForEachToken(std::string_view folded, F&& f) {
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && !IsTokenByte(static_cast<unsigned char>(folded[i]))) ++i;
    const std::size_t start = i;
    while (i < folded.size() && IsTokenByte(static_cast<unsigned char>(folded[i]))) ++i;
    if (i > start) f(folded.substr(start, i - start));
  }
}

std::string LowerToken(std::string_view token) {
  std::string mapped = Mapped(token);
  for (char& c : mapped)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return mapped;
}

std::string RandomHex() {
  unsigned char bytes[16];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string hex;
  for (unsigned char b : bytes) {
    hex += "0123456789abcdef"[b >> 4];
    hex += "0123456789abcdef"[b & 15];
  }
  return hex;
}

// The dictionary's random key, made once and kept in its settings section (the folder's
// name without its '+', as the store and the tool name it). A settings file that cannot
// be written gives a key of this process alone: each process then builds its own index.
std::string DictionaryKey(const std::string& folder) {
  std::string name = NameOf(WithoutSlash(folder));
  if (!name.empty() && name[0] == DictionaryFolderPrefix) name.erase(0, 1);
  const std::string settings = SettingsFileName();
  if (!settings.empty() && !name.empty()) {
    std::string key = TIniFile(settings).ReadString(name, KeySetting, "");
    if (key.size() == 32) return key;
    if (TIniFile(settings).WriteString(name, KeySetting, RandomHex())) {
      // Read back: another process may have written its own at the same moment.
      key = TIniFile(settings).ReadString(name, KeySetting, "");
      if (key.size() == 32) return key;
    }
  }
  static std::map<std::string, std::string> ofThisProcess;
  std::string& key = ofThisProcess[folder];
  if (key.empty()) key = "process " + RandomHex();
  return key;
}

// The cache folder: made 0700 when missing; one of the user's own that others may enter
// is closed to them and the index files in it, which they may have put there, are
// dropped. Empty when it can be used, else why not.
std::string PrepareCacheFolder(const std::string& cache) {
  for (std::size_t slash = cache.find('/', 1); slash != std::string::npos; slash = cache.find('/', slash + 1))
    ::mkdir(cache.substr(0, slash).c_str(), 0700);
  ::mkdir(cache.c_str(), 0700);
  struct stat st {};
  if (::lstat(cache.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "a link, not a folder";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != ::getuid()) return "a folder of another user";
  if ((st.st_mode & 0077) != 0) {
    if (::chmod(cache.c_str(), 0700) != 0) return std::strerror(errno);
    if (DIR* dir = ::opendir(cache.c_str())) {
      while (const dirent* e = ::readdir(dir))
        if (std::string_view(e->d_name).starts_with("search-")) ::unlink((cache + '/' + e->d_name).c_str());
      ::closedir(dir);
    }
  }
  if (::access(cache.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

bool IsDamage(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

}  // namespace

std::string CacheFolder() {
  if (!ConfiguredCacheFolder().empty()) return ConfiguredCacheFolder();
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache == '/') return WithoutSlash(cache) + "/tudien";
  const char* home = std::getenv("HOME");
  return WithoutSlash(home && *home ? home : "/tmp") + "/.cache/tudien";
}

void SetCacheFolder(std::string folder) { ConfiguredCacheFolder() = WithoutSlash(std::move(folder)); }

std::string IndexFileOf(const std::string& dictionaryFolder) {
  char name[40];
  std::snprintf(name, sizeof name, "/search-%016llx.sqlite",
                static_cast<unsigned long long>(Fnv1a(Canonical(dictionaryFolder))));
  return CacheFolder() + name;
}

// ---- SQLite, thinly ----

class TSearchIndex::TDatabase {
 public:
  class TStatement {
   public:
    TStatement() = default;
    TStatement(sqlite3* db, const char* sql) {
      FRc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr);
    }
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    bool Ok() const { return FStmt != nullptr; }
    int PrepareRc() const { return FRc; }
    sqlite3_stmt* operator*() const { return FStmt; }
    TStatement& Blob(int i, std::string_view b) {
      sqlite3_bind_blob(FStmt, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      return *this;
    }
    TStatement& Text(int i, std::string_view t) {
      sqlite3_bind_text(FStmt, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      return *this;
    }
    TStatement& Int(int i, long long v) {
      sqlite3_bind_int64(FStmt, i, v);
      return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return sqlite3_step(FStmt); }
    void Reset() {
      sqlite3_reset(FStmt);
      sqlite3_clear_bindings(FStmt);
    }
    std::string_view ColumnBlob(int i) const {
      const void* p = sqlite3_column_blob(FStmt, i);
      return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(FStmt, i)))
               : std::string_view();
    }
    long long ColumnInt(int i) const { return sqlite3_column_int64(FStmt, i); }

   private:
    sqlite3_stmt* FStmt = nullptr;
    int FRc = SQLITE_OK;
  };

  ~TDatabase() {
    Statements.clear();
    if (Db) sqlite3_close_v2(Db);
  }

  int Exec(const char* sql) { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }

  TStatement& Prepared(const char* sql) {
    for (auto& s : Statements)
      if (s.first == sql) {
        s.second->Reset();
        return *s.second;
      }
    Statements.emplace_back(sql, std::make_unique<TStatement>(Db, sql));
    return *Statements.back().second;
  }

  sqlite3* Db = nullptr;
  int Failure = SQLITE_OK;  // the first failure of the current operation
  std::vector<std::pair<const char*, std::unique_ptr<TStatement>>> Statements;
};

namespace {

using TStatement = TSearchIndex::TDatabase::TStatement;

}  // namespace

// ---- Opening ----

TSearchIndex::TSearchIndex(TDictionary& dict, const TDictionarySettings& settings)
    : FDict(dict), FSettings(settings), FFolder(dict.Folder()) {
  if (!FFolder.empty() && FFolder.back() != '/') FFolder += '/';
  // An index keeps texts as they read; a dictionary read the other way is another key.
  FCanonical = Canonical(FFolder) + (FSettings.Formated ? "" : "\n(plain texts as they stand)");
  FPath = IndexFileOf(FFolder);
  FKey = DictionaryKey(FFolder);
  if (const std::optional<std::string> secret = KeyFromHex(FKey)) FSecret = *secret;
  FKey = [](std::uint64_t h) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
  }(Fnv1a(FKey + '\n' + FCanonical));
  Open();
}

bool TSearchIndex::Usable() const { return FDb != nullptr; }

bool TSearchIndex::Open() {
  EndSearch();
  FDb.reset();
  FPhase = TPhase::Idle;
  const std::string cache = CacheFolder();
  if (const std::string why = PrepareCacheFolder(cache); !why.empty()) {
    FNotice = CacheUnwritableText(cache, why);
    return false;
  }
  // Anything but a file in the index's place, or in its logs', is no index of ours: a
  // link might lead to another program's database.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat st {};
    if (::lstat((FPath + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) ::unlink((FPath + suffix).c_str());
  }
  return OpenFile();
}

bool TSearchIndex::OpenFile() {
  // SQLite counts its memory under a lock at each allocation unless told not to before
  // its first use; the index has no use for the count.
  [[maybe_unused]] static const int memoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  const std::string cache = CacheFolder();
  FVerified = false;
  FVerifyStep = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto db = std::make_unique<TDatabase>();
    int rc = sqlite3_open_v2(FPath.c_str(), &db->Db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) {
      if (IsDamage(rc) && attempt == 0) {
        db.reset();
        Discard();
        continue;
      }
      FNotice = CacheUnwritableText(cache, db->Db ? sqlite3_errmsg(db->Db) : sqlite3_errstr(rc));
      return false;
    }
    sqlite3_busy_timeout(db->Db, BusyTimeoutMs);
    sqlite3_extended_result_codes(db->Db, 1);
    // A file cut short: SQLite would read the missing pages as zeros. With no
    // write-ahead log beside it, the file holds every page its header counts.
    bool damaged = false;
    struct stat log {
    }, st{};
    const bool hasLog = ::stat((FPath + "-wal").c_str(), &log) == 0 && log.st_size > 0;
    if (::stat(FPath.c_str(), &st) != 0) st.st_size = 0;  // 0: a new file
    if (st.st_size >= 100 && !hasLog) {
      TStatement pages(db->Db, "PRAGMA page_count");
      TStatement size(db->Db, "PRAGMA page_size");
      if (pages.Step() == SQLITE_ROW && size.Step() == SQLITE_ROW)
        damaged = pages.ColumnInt(0) * size.ColumnInt(0) > st.st_size;
      else
        damaged = true;
    }
    rc = damaged ? SQLITE_CORRUPT : db->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    if (rc == SQLITE_OK) {
      // The layout: made here when the file is new, else checked to be ours, of this
      // version and of this dictionary folder.
      // Only a new file takes the write lock at once, to make the layout; reading an
      // existing one's waits for no other process's refresh.
      rc = db->Exec(st.st_size < 100 ? "BEGIN IMMEDIATE" : "BEGIN");
      if (rc == SQLITE_OK) {
        TStatement tables(db->Db, "SELECT count(*) FROM sqlite_master");
        rc = tables.Step() == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db->Db);
        const long long count = rc == SQLITE_OK ? tables.ColumnInt(0) : 0;
        if (rc == SQLITE_OK && count == 0) {
          // entry.id is the row of its text in body; a text indexed anew gets a new row
          // and the old one is left to the next rebuild, since a contentless table
          // forgets what it would need to delete it. The body gathers 4 MB of terms in
          // memory before it writes them out, not 1 MB: a walk then merges far fewer
          // pieces of its index.
          rc = db->Exec(
              "CREATE TABLE meta(key TEXT PRIMARY KEY, value BLOB);"
              "CREATE TABLE entry(id INTEGER PRIMARY KEY, word BLOB NOT NULL UNIQUE, record BLOB NOT NULL,"
              " loose_word TEXT NOT NULL, whole INTEGER NOT NULL DEFAULT 0);"
              "CREATE INDEX entry_whole ON entry(whole) WHERE whole;"
              "CREATE VIRTUAL TABLE body USING fts5(text, tokenize='ascii', content='', detail=none, columnsize=0);"
              "INSERT INTO body(body, rank) VALUES('hashsize', 4194304);"
              "CREATE TABLE term(id INTEGER PRIMARY KEY, word TEXT NOT NULL UNIQUE);"
              "CREATE VIRTUAL TABLE term_text USING fts5(word, tokenize='trigram case_sensitive 1', content='term',"
              " content_rowid='id');");
          if (rc == SQLITE_OK) {
            TStatement meta(db->Db,
                            "INSERT INTO meta(key, value) VALUES('schema', ?1), ('folder', ?2),"
                            " ('stamps', ''), ('texts', ''), ('next', 1), ('dead', 0), ('terms', 0), ('key', ?3)");
            meta.Int(1, SchemaVersion).Text(2, FCanonical).Text(3, FKey);
            FVerified = true;  // made here, by this process
            rc = meta.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db->Db);
          }
        } else if (rc == SQLITE_OK) {
          TStatement meta(db->Db,
                          "SELECT (SELECT value FROM meta WHERE key='schema'),"
                          " (SELECT value FROM meta WHERE key='folder'), (SELECT value FROM meta WHERE key='key')");
          if (!meta.Ok() || meta.Step() != SQLITE_ROW || meta.ColumnInt(0) != SchemaVersion ||
              meta.ColumnBlob(1) != FCanonical || meta.ColumnBlob(2) != FKey)
            rc = SQLITE_CORRUPT;  // another program's file, an older layout, another dictionary
          else {
            TStatement body(db->Db, "SELECT rowid FROM body LIMIT 0");
            TStatement entry(db->Db, "SELECT id, word, record, loose_word, whole FROM entry LIMIT 0");
            TStatement terms(db->Db, "SELECT rowid, word FROM term_text LIMIT 0");
            if (!body.Ok() || !entry.Ok() || !terms.Ok()) rc = SQLITE_CORRUPT;
          }
        }
        if (rc == SQLITE_OK) rc = db->Exec("COMMIT");
        if (rc != SQLITE_OK) db->Exec("ROLLBACK");
      }
    }
    if (rc == SQLITE_OK) {
      FDb = std::move(db);
      FNotice.clear();
      if (!FVerified && !FSecret.empty()) {
        const std::string seal = TIniFile::Current(SettingsFileName())->ReadString(SettingsSection(), SealSetting, "");
        FVerified = !seal.empty() && seal == KeyedDigestHex(FSecret, SealText());
      }
      return true;
    }
    if (attempt == 0 && (IsDamage(rc) || (rc & 0xFF) == SQLITE_ERROR)) {
      db.reset();
      Discard();
      continue;
    }
    FNotice = CacheUnwritableText(cache, db->Db ? sqlite3_errmsg(db->Db) : sqlite3_errstr(rc));
    return false;
  }
  return false;
}

// Removes the file and its log; what it held is rebuilt from the dictionary.
void TSearchIndex::Discard() {
  EndSearch();
  FDb.reset();
  FPhase = TPhase::Idle;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((FPath + suffix).c_str());
}

// ---- Staying current ----

bool TSearchIndex::Current() {
  if (!FDb || !FDict.IsOpen() || FDict.Changed()) return false;
  TStatement& stamps = FDb->Prepared("SELECT value FROM meta WHERE key='stamps'");
  const int rc = stamps.Step();
  if (rc != SQLITE_ROW) {
    if (IsDamage(rc)) {
      Discard();
      Open();
    }
    return false;
  }
  const bool current = stamps.ColumnBlob(0) == FilesStamps(FDict);
  stamps.Reset();
  return current;
}

// The file is outside input: a row taken out of it would hide real matches, since only
// false candidates are ever filtered out. So before its first use in a process it is
// checked against itself and, when current, against the dictionary; any doubt rebuilds
// it. The key was checked on opening.
bool TSearchIndex::Verified() {
  while (!FVerified && FDb)
    if (!VerifyStep()) return false;
  return FVerified;
}

// One step of the check, so that the program's timer can take them one at a time. False
// when the file is locked by another process for now, or was in doubt and could not be
// built again.
bool TSearchIndex::VerifyStep() {
  if (FVerified) return true;
  if (!FDb) return false;
  bool ok = true;
  switch (FVerifyStep) {
    case 0: {
      TStatement check(FDb->Db, "PRAGMA quick_check(1)");
      ok = check.Step() == SQLITE_ROW && check.ColumnBlob(0) == "ok";
      break;
    }
    case 1: {
      // The trigrams index exactly the term table. The check takes the write lock: another
      // process that keeps it is no doubt of the file, only a reason to look again later.
      const int rc = FDb->Exec("INSERT INTO term_text(term_text) VALUES('integrity-check')");
      if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return false;
      ok = rc == SQLITE_OK;
      break;
    }
    case 2: {
      TStatement& behind = FDb->Prepared("SELECT value FROM meta WHERE key='terms'");
      const bool termsBehind = behind.Step() != SQLITE_ROW || behind.ColumnInt(0) != 0;
      behind.Reset();
      // Every token of the texts has its term (a walk adds those it left behind).
      if (!termsBehind) {
        ok = FDb->Exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocabulary USING fts5vocab(main, body, 'row')") ==
             SQLITE_OK;
        TStatement missing(FDb->Db,
                           "SELECT count(*) FROM temp.vocabulary v WHERE NOT EXISTS"
                           " (SELECT 1 FROM term WHERE term.word = v.term)");
        ok = ok && missing.Step() == SQLITE_ROW && missing.ColumnInt(0) == 0;
      }
      break;
    }
    default: {
      // Every entry has its row; a walk would add a missing one, but a current index is
      // not walked.
      const bool current = Current();
      if (current) {
        TStatement rows(FDb->Db, "SELECT count(*) FROM entry");
        ok = rows.Step() == SQLITE_ROW && rows.ColumnInt(0) == FDict.EntryCount();
      }
      ok = ok && SpotCheck(current);
      FVerified = ok;
      break;
    }
  }
  ++FVerifyStep;
  if (ok) return true;
  Discard();
  Open();
  return FVerified;
}

// A few entries taken at random: each has the row of its current record, and the index
// finds it by its tokens. Texts of another dictionary, or taken out, show here.
bool TSearchIndex::SpotCheck(bool current) {
  const int count = FDict.EntryCount();
  std::mt19937 random(std::random_device{}());
  std::string text;
  for (int n = 0; n < std::min(count, 16); ++n) {
    const int index = static_cast<int>(random() % static_cast<unsigned>(count));
    const char* stored = FDict.ReadWord(index);
    IndexRecord record;
    if (!stored || !FDict.ReadIndexRecord(index, record)) continue;
    TStatement& row = FDb->Prepared("SELECT id, record, whole FROM entry WHERE word=?1");
    row.Blob(1, std::string_view(stored, strnlen(stored, MaxWordLength)));
    const bool there = row.Step() == SQLITE_ROW;
    // A row the walk is to write anew says nothing yet.
    const bool due = !there || row.ColumnBlob(1) != TextRecord(record);
    if (due && current) return false;
    const long long id = there ? row.ColumnInt(0) : -1;
    const bool whole = there && row.ColumnInt(2) != 0;
    row.Reset();
    if (due || whole || !ReadSearchableBytes(FDict, FSettings, index, text)) continue;
    FoldForSearch(text, true);
    std::vector<std::string_view> tokens;
    ForEachToken(text, [&](std::string_view token) { tokens.push_back(token); });
    for (std::size_t k = 0; k < std::min<std::size_t>(tokens.size(), 3); ++k) {
      const std::string term = LowerToken(tokens[random() % tokens.size()]);
      TStatement& found = FDb->Prepared(
          "SELECT (SELECT count(*) FROM term WHERE word=?1), (SELECT count(*) FROM body WHERE body MATCH ?2 AND "
          "rowid=?3)");
      found.Text(1, term).Text(2, "\"" + term + "\"").Int(3, id);
      const bool indexed = found.Step() == SQLITE_ROW && found.ColumnInt(0) == 1 && found.ColumnInt(1) == 1;
      found.Reset();
      if (!indexed) return false;
    }
  }
  return true;
}

TRefreshProgress TSearchIndex::Refresh(std::chrono::milliseconds budget) {
  EndSearch();
  const auto until = std::chrono::steady_clock::now() + budget;
  TRefreshProgress progress;
  if (!FDb && (FRebuilt || !Open())) return progress;
  if (!FDict.IsOpen() || FDict.Changed()) {
    FPhase = TPhase::Idle;
    return progress;
  }
  bool ok = true;
  if (FPhase != TPhase::Idle && FilesStamps(FDict) != FWalkStamps) FPhase = TPhase::Idle;  // changed again
  if (FPhase == TPhase::Idle) {
    if (!FVerified) {
      // The check of the file, a step a slice; its progress shows as the walk's start.
      if (!VerifyStep() || !FDb) return progress;
      if (!FVerified) {
        progress.Total = std::max(FDict.EntryCount(), 1);
        return progress;
      }
    }
    if (Current()) {
      progress.Done = progress.Total = FDict.EntryCount();
      progress.Finished = true;
      return progress;
    }
    if (!FDb) return progress;
    ok = StartWalk();
  }
  if (ok && FPhase == TPhase::Walk) ok = WalkSlice(until);
  if (FPhase != TPhase::Walk) StopWorkers();
  if (ok && FPhase == TPhase::Sweep) ok = SweepSlice(until);
  if (ok && FPhase == TPhase::Idle) ok = Finish();
  if (!ok) {
    const int failure = FDb ? FDb->Failure : SQLITE_CORRUPT;
    FPhase = TPhase::Idle;
    StopWorkers();
    if (IsDamage(failure) && !FRebuilt) {
      // Built again from nothing, once per session: a file that keeps failing is left alone.
      FRebuilt = true;
      Discard();
      Open();
    }
    return progress;
  }
  progress.Total = FTotal;
  progress.Done = FPhase == TPhase::Walk ? FNext : FTotal;
  progress.Finished = FPhase == TPhase::Idle && Current();
  return progress;
}

namespace {

// One write transaction; rolled back unless committed.
class TTransaction {
 public:
  explicit TTransaction(TSearchIndex::TDatabase& db) : FDb(db) {
    FDb.Failure = FDb.Exec("BEGIN IMMEDIATE");
    FOpen = FDb.Failure == SQLITE_OK;
  }
  ~TTransaction() {
    if (FOpen) FDb.Exec("ROLLBACK");
  }
  bool Ok() const { return FOpen; }
  bool Commit() {
    if (!FOpen) return false;
    if (FDb.Failure != SQLITE_OK) return false;
    FDb.Failure = FDb.Exec("COMMIT");
    FOpen = FDb.Failure != SQLITE_OK && sqlite3_get_autocommit(FDb.Db) == 0;
    return FDb.Failure == SQLITE_OK;
  }

 private:
  TSearchIndex::TDatabase& FDb;
  bool FOpen = false;
};

}  // namespace

bool TSearchIndex::BeginWrite() {
  FDb->Failure = SQLITE_OK;
  TStatement& counters = FDb->Prepared(
      "SELECT (SELECT value FROM meta WHERE key='next'), (SELECT value FROM meta WHERE key='dead'),"
      " (SELECT value FROM meta WHERE key='terms')");
  const int rc = counters.Step();
  if (rc != SQLITE_ROW) {
    FDb->Failure = rc;
    return false;
  }
  FNextId = counters.ColumnInt(0);
  FDead = counters.ColumnInt(1);
  FTermsBehind = counters.ColumnInt(2) != 0;
  counters.Reset();
  FNewTerms.clear();
  return true;
}

bool TSearchIndex::EndWrite() {
  for (const std::string& term : FNewTerms) {
    TStatement& insert = FDb->Prepared("INSERT INTO term(word) VALUES(?1) ON CONFLICT(word) DO NOTHING");
    insert.Text(1, term);
    int rc = insert.Step();
    if (rc == SQLITE_DONE && sqlite3_changes(FDb->Db) == 1) {
      TStatement& text = FDb->Prepared("INSERT INTO term_text(rowid, word) VALUES(?1, ?2)");
      text.Int(1, sqlite3_last_insert_rowid(FDb->Db)).Text(2, term);
      rc = text.Step();
    }
    if (rc != SQLITE_DONE) {
      FDb->Failure = rc;
      return false;
    }
  }
  TStatement& save = FDb->Prepared(
      "UPDATE meta SET value = CASE key WHEN 'next' THEN ?1 WHEN 'dead' THEN ?2 ELSE ?3 END"
      " WHERE key IN ('next', 'dead', 'terms')");
  save.Int(1, FNextId).Int(2, FDead).Int(3, FTermsBehind ? 1 : 0);
  if (const int rc = save.Step(); rc != SQLITE_DONE) {
    FDb->Failure = rc;
    return false;
  }
  return true;
}

bool TSearchIndex::ClearRows() {
  const int rc = FDb->Exec(
      "DELETE FROM entry; INSERT INTO body(body) VALUES('delete-all');"
      "INSERT INTO term_text(term_text) VALUES('delete-all'); DELETE FROM term;");
  if (rc != SQLITE_OK) {
    FDb->Failure = rc;
    return false;
  }
  FNextId = 1;
  FDead = 0;
  FTermsBehind = false;
  FNewTerms.clear();
  return true;
}

bool TSearchIndex::StartWalk() {
  StopWorkers();
  // Checked before each walk, which is when another writer or a crash may have left
  // something behind; a current index is not read through.
  {
    TStatement check(FDb->Db, "PRAGMA quick_check(1)");
    const int rc = check.Step();
    if (rc != SQLITE_ROW || check.ColumnBlob(0) != "ok") {
      FDb->Failure = IsDamage(rc) || rc == SQLITE_ROW ? SQLITE_CORRUPT : rc;
      return false;
    }
  }
  TTransaction t(*FDb);
  if (!t.Ok() || !BeginWrite()) return false;
  const std::string texts = TextFilesIdentity(FDict);
  TStatement& known = FDb->Prepared("SELECT (SELECT value FROM meta WHERE key='texts'), (SELECT count(*) FROM entry)");
  const int rc = known.Step();
  if (rc != SQLITE_ROW) {
    FDb->Failure = rc;
    return false;
  }
  // Files replaced: every record may now point to other bytes. Many dead rows: a
  // rebuild costs less than carrying them.
  const bool replaced = !SameFilesGrown(known.ColumnBlob(0), texts);
  const bool worn = FDead > 10000 && FDead > known.ColumnInt(1);
  const bool empty = known.ColumnInt(1) == 0;
  known.Reset();
  if ((replaced || worn) && !ClearRows()) return false;
  TStatement& set = FDb->Prepared("UPDATE meta SET value=?1 WHERE key='texts'");
  set.Blob(1, texts);
  if (const int rc2 = set.Step(); rc2 != SQLITE_DONE) FDb->Failure = rc2;
  if (!EndWrite() || !t.Commit()) return false;
  FWalkStamps = FilesStamps(FDict);
  FTotal = FDict.EntryCount();
  FNext = 0;
  FSweepId = 0;
  // Into a table without rows no entry has a row to look up, as long as no other
  // process writes meanwhile: each row written moves the next body row on.
  FIntoEmpty = empty || replaced || worn;
  FIntoEmptyNext = FNextId;
  FPhase = TPhase::Walk;
  return true;
}

bool TSearchIndex::KnownRow(std::string_view word, const std::string& recordBytes, long long& id, bool& unchanged) {
  TStatement& find = FDb->Prepared("SELECT id, record FROM entry WHERE word=?1");
  find.Blob(1, word);
  const int rc = find.Step();
  id = -1;
  unchanged = false;
  if (rc == SQLITE_ROW) {
    id = find.ColumnInt(0);
    unchanged = !recordBytes.empty() && find.ColumnBlob(1) == recordBytes;
    find.Reset();
  } else if (rc != SQLITE_DONE) {
    FDb->Failure = rc;
    return false;
  }
  return true;
}

TSearchIndex::TEntryText TSearchIndex::EntryText(std::string text, bool readable) {
  TEntryText e;
  // A text that cannot be read, or one with a token longer than the index keeps, is
  // left to be read at every search.
  e.Whole = !readable;
  FoldForSearch(text, true);
  e.Mapped = Mapped(text);
  // No token of a shorter text can be too long.
  if (!e.Whole && text.size() * 2 > MaxKeptToken)
    ForEachToken(text, [&](std::string_view token) {
      if (!e.Whole && token.size() * 2 > MaxKeptToken && Mapped(token).size() > MaxKeptToken) e.Whole = true;
    });
  e.Folded = std::move(text);
  return e;
}

bool TSearchIndex::IndexEntry(int index, std::string_view word) {
  // A record that cannot be read gets a row all the same, checked at every search, so
  // that every entry has its row.
  IndexRecord record;
  const std::string recordBytes = FDict.ReadIndexRecord(index, record) ? TextRecord(record) : std::string();
  long long id;
  bool unchanged;
  if (!KnownRow(word, recordBytes, id, unchanged)) return false;
  if (unchanged) return true;
  std::string text;
  const bool readable = !recordBytes.empty() && ReadSearchableBytes(FDict, FSettings, index, text);
  return WriteRow(word, recordBytes, id, EntryText(std::move(text), readable));
}

bool TSearchIndex::WriteRow(std::string_view word, const std::string& recordBytes, long long id,
                            const TEntryText& entry) {
  const bool whole = entry.Whole;
  const std::string& mapped = entry.Mapped;
  const std::string& text = entry.Folded;
  int rc;
  const std::string loose = LooseFormOfVniWord(word);
  const long long newId = FNextId++;
  if (id < 0) {
    TStatement& insert =
        FDb->Prepared("INSERT INTO entry(id, word, record, loose_word, whole) VALUES(?1, ?2, ?3, ?4, ?5)");
    insert.Int(1, newId).Blob(2, word).Blob(3, recordBytes).Text(4, loose).Int(5, whole ? 1 : 0);
    rc = insert.Step();
    if (rc == SQLITE_CONSTRAINT_UNIQUE) {
      // A walk into an empty table that meets a word twice: its row is written anew.
      insert.Reset();
      bool unchanged;
      if (!KnownRow(word, std::string(), id, unchanged)) return false;
    }
  }
  if (id >= 0) {
    TStatement& update = FDb->Prepared("UPDATE entry SET id=?2, record=?3, loose_word=?4, whole=?5 WHERE id=?1");
    update.Int(1, id).Int(2, newId).Blob(3, recordBytes).Text(4, loose).Int(5, whole ? 1 : 0);
    rc = update.Step();
    ++FDead;
  }
  if (rc == SQLITE_DONE) {
    TStatement& body = FDb->Prepared("INSERT INTO body(rowid, text) VALUES(?1, ?2)");
    body.Int(1, newId).Text(2, mapped);
    rc = body.Step();
  }
  if (rc != SQLITE_DONE) {
    FDb->Failure = rc;
    return false;
  }
  if (FPhase == TPhase::Idle) {
    // One entry of the program's own: its terms go in now, each offered once.
    ForEachToken(text, [this](std::string_view token) { FNewTerms.push_back(LowerToken(token)); });
    std::sort(FNewTerms.begin(), FNewTerms.end());
    FNewTerms.erase(std::unique(FNewTerms.begin(), FNewTerms.end()), FNewTerms.end());
  } else {
    // A walk takes the terms from the body's vocabulary when it ends (SyncTerms), far
    // cheaper than term by term; until then the index is not current.
    FTermsBehind = true;
  }
  return true;
}

bool TSearchIndex::DropEntry(long long id) {
  TStatement& drop = FDb->Prepared("DELETE FROM entry WHERE id=?1");
  drop.Int(1, id);
  if (const int rc = drop.Step(); rc != SQLITE_DONE) {
    FDb->Failure = rc;
    return false;
  }
  ++FDead;
  return true;
}

namespace {

// The terms of the body's vocabulary, read on a connection and a thread of their own
// while the writer adds those read so far: reading the vocabulary walks every posting
// list, and takes about as long as writing the terms.
class TVocabularyReader {
 public:
  // Without a thread of its own (the system has none to give) it reads nothing, and the
  // writer reads the vocabulary itself.
  explicit TVocabularyReader(const std::string& path) {
    try {
      FThread = std::jthread([this, path](std::stop_token stop) { Read(path, stop); });
    } catch (const std::system_error&) {
      FDone = true;
    } catch (const std::bad_alloc&) {
      FDone = true;
    }
  }

  // The next terms, in order; false once there are no more. Whether every term came
  // is known after that.
  bool Next(std::vector<std::string>& terms) {
    std::unique_lock lock(FMutex);
    FReady.wait(lock, [this] { return !FChunks.empty() || FDone; });
    if (FChunks.empty()) return false;
    terms = std::move(FChunks.front());
    FChunks.pop_front();
    return true;
  }
  bool Whole() {
    std::lock_guard lock(FMutex);
    return FDone && FWhole;
  }

 private:
  void Read(const std::string& path, std::stop_token stop) {
    bool whole = false;
    try {
      whole = ReadTerms(path, stop);
    } catch (const std::bad_alloc&) {  // the writer reads the rest itself
    }
    {
      std::lock_guard lock(FMutex);
      FDone = true;
      FWhole = whole;
    }
    FReady.notify_one();
  }
  // True when every term was handed over.
  bool ReadTerms(const std::string& path, std::stop_token stop) {
    bool whole = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    // Closed however the reading ends, a lack of memory included.
    struct TClose {
      sqlite3*& Db;
      sqlite3_stmt*& Select;
      ~TClose() {
        sqlite3_finalize(Select);
        sqlite3_close_v2(Db);
      }
    } close{db, select};
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE VIRTUAL TABLE temp.vocabulary USING fts5vocab(main, body, 'row')", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT term FROM temp.vocabulary", -1, &select, nullptr) == SQLITE_OK) {
      constexpr std::size_t ChunkTerms = 4096;
      std::vector<std::string> chunk;
      int rc;
      while (!stop.stop_requested() && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        chunk.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        if (chunk.size() == ChunkTerms) {
          Hand(std::move(chunk));
          chunk.clear();
        }
      }
      if (!chunk.empty()) Hand(std::move(chunk));
      whole = !stop.stop_requested() && rc == SQLITE_DONE;
    }
    return whole;
  }
  void Hand(std::vector<std::string>&& terms) {
    {
      std::lock_guard lock(FMutex);
      FChunks.push_back(std::move(terms));
    }
    FReady.notify_one();
  }

  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::vector<std::string>> FChunks;
  bool FDone = false, FWhole = false;
  std::jthread FThread;  // last: it starts once the rest is in place, and is joined first
};

}  // namespace

bool TSearchIndex::SyncTerms() {
  TTransaction t(*FDb);
  if (!t.Ok() || !BeginWrite()) return false;
  // Terms of the term table from this id on are not yet in its trigram index.
  long long indexedTo = 0;
  auto indexNewTerms = [&] {
    TStatement& last = FDb->Prepared("SELECT coalesce(max(id), 0) FROM term");
    const int rc = last.Step();
    const long long to = rc == SQLITE_ROW ? last.ColumnInt(0) : 0;
    last.Reset();
    if (rc != SQLITE_ROW) {
      FDb->Failure = rc;
      return false;
    }
    if (to > indexedTo) {
      TStatement& add = FDb->Prepared("INSERT INTO term_text(rowid, word) SELECT id, word FROM term WHERE id > ?1");
      add.Int(1, indexedTo);
      if (const int rc2 = add.Step(); rc2 != SQLITE_DONE) {
        FDb->Failure = rc2;
        return false;
      }
    }
    indexedTo = to;
    return true;
  };
  if (!indexNewTerms()) return false;
  // Under this connection's write lock, the other reads the body this one sees; the
  // terms are written and indexed as they come.
  bool whole;
  {
    TVocabularyReader vocabulary(FPath);
    std::vector<std::string> terms;
    while (vocabulary.Next(terms)) {
      for (const std::string& term : terms) {
        TStatement& add = FDb->Prepared("INSERT INTO term(word) VALUES(?1) ON CONFLICT(word) DO NOTHING");
        add.Text(1, term);
        if (const int rc = add.Step(); rc != SQLITE_DONE) {
          FDb->Failure = rc;
          return false;
        }
      }
      if (!indexNewTerms()) return false;
    }
    whole = vocabulary.Whole();
  }
  if (!whole) {
    // The other connection could not read it all: this one reads it.
    if (FDb->Exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocabulary USING fts5vocab(main, body, 'row')") != SQLITE_OK)
      return false;
    TStatement& add =
        FDb->Prepared("INSERT INTO term(word) SELECT term FROM temp.vocabulary WHERE true ON CONFLICT(word) DO NOTHING");
    if (const int rc = add.Step(); rc != SQLITE_DONE) {
      FDb->Failure = rc;
      return false;
    }
    if (!indexNewTerms()) return false;
  }
  FTermsBehind = false;
  return EndWrite() && t.Commit();
}

bool TSearchIndex::ReadWalkBatch(std::vector<TWalkItem>& batch) {
  // Small enough that a slice of the program's timer overruns its budget by little.
  constexpr std::size_t BatchEntries = 128;
  batch.clear();
  for (; FNext < FTotal && batch.size() < BatchEntries; ++FNext) {
    const char* stored = FDict.ReadWord(FNext);
    if (!stored) continue;
    TWalkItem item;
    item.Word.assign(stored, strnlen(stored, MaxWordLength));
    IndexRecord record;
    const bool recordRead = FDict.ReadIndexRecord(FNext, record);
    item.Record = recordRead ? TextRecord(record) : std::string();
    bool unchanged = false;
    if (!FIntoEmpty && !KnownRow(item.Word, item.Record, item.Id, unchanged)) return false;
    if (unchanged) continue;
    if (recordRead) {
      // As the store chooses: the user's version when there is one.
      const bool user = record.UserOffset >= 0;
      const std::int32_t offset = user ? record.UserOffset : record.OriginalOffset;
      const std::int32_t size = user ? record.UserSize : record.OriginalSize;
      item.HasText = offset >= 0 && size > 0;
      item.Readable = !item.HasText || FDict.ReadCurrentBlock(record, item.Block);
    }
    batch.push_back(std::move(item));
  }
  return true;
}

void TSearchIndex::WorkOnText(TWalkItem& item, std::size_t limit) const {
  std::string text;
  bool readable = item.Readable && !item.Record.empty();
  if (readable && item.HasText) {
    try {
      std::string raw;
      readable = DecompressBlock(item.Block, raw, limit);
      // The store hands texts out as C strings: they end at their first zero.
      if (readable) text = SearchableBytes(std::string_view(raw.data(), strnlen(raw.data(), raw.size())), FSettings);
    } catch (const std::exception&) {
      readable = false;  // a damaged block
    }
  }
  item.Block = std::string();
  item.Text = EntryText(std::move(text), readable);
}

// A ring of batches. A long slice keeps many ahead, so that the workers go on through a
// stretch of batches that are quick to write; a short one, as the program's timer gives,
// one besides the batch being written.
struct TSearchIndex::TWalkAhead {
  static constexpr std::size_t Max = 16;
  struct TBatch {
    std::vector<TWalkItem> Items;
    TWorkerPool::TJob Job;
    int Start = 0;
  };
  TBatch Batches[Max];
  std::size_t First = 0, Pending = 0;
};

void TSearchIndex::DropAhead() {
  if (!FAhead || FAhead->Pending == 0) return;
  TWalkAhead& ring = *FAhead;
  FNext = ring.Batches[ring.First].Start;
  for (; ring.Pending > 0; ring.First = (ring.First + 1) % TWalkAhead::Max, --ring.Pending) {
    try {
      FWorkers->Wait(ring.Batches[ring.First].Job);
    } catch (...) {  // its work is dropped with it
    }
  }
}

void TSearchIndex::StopWorkers() {
  DropAhead();
  FWorkers.reset();
  FAhead.reset();  // the texts of its last batches with it
}

bool TSearchIndex::WalkSlice(std::chrono::steady_clock::time_point until) {
  TTransaction t(*FDb);
  if (!t.Ok() || !BeginWrite()) {
    DropAhead();
    return false;
  }
  // Under the write lock: a walk of files that changed meanwhile starts again.
  if (FilesStamps(FDict) != FWalkStamps) {
    FPhase = TPhase::Idle;
    StopWorkers();
    return true;
  }
  if (FNextId != FIntoEmptyNext) FIntoEmpty = false;
  // Batches left by the last slice were read for a table without rows: they are read
  // again once another writer has been.
  if (!FIntoEmpty) DropAhead();
  // This thread reads a batch from the store and hands its texts to the workers, then
  // writes the rows of the batch before it while they decompress and take those texts
  // apart; it helps with a batch when it has nothing else to do. SQLite is used from
  // this thread only. One thread fewer than cores works beside it.
  if (!FWorkers) FWorkers = std::make_unique<TWorkerPool>(std::max(2u, std::thread::hardware_concurrency()) - 1);
  if (!FAhead) FAhead = std::make_unique<TWalkAhead>();
  using TBatch = TWalkAhead::TBatch;
  constexpr std::size_t MaxAhead = TWalkAhead::Max;
  const bool longSlice = until - std::chrono::steady_clock::now() >= std::chrono::milliseconds(200);
  const std::size_t ahead = longSlice ? MaxAhead : 2;
  // A slice into an empty table leaves the batches it has read to the next slice, so
  // that the workers go on while it commits; nothing else decides their rows.
  const bool carry = FIntoEmpty;
  TBatch* batches = FAhead->Batches;
  std::size_t& first = FAhead->First;
  std::size_t& pending = FAhead->Pending;
  bool failed = false, begun = false;
  std::size_t written = 0;
  auto readNext = [&](TBatch& b) {
    b.Start = FNext;
    if (!ReadWalkBatch(b.Items)) {
      FNext = b.Start;
      return false;
    }
    const std::size_t limit = static_cast<std::size_t>(FDict.BufferSize());
    b.Job.Reset(b.Items.size(), [this, &b, limit](std::size_t i) { WorkOnText(b.Items[i], limit); });
    FWorkers->Submit(b.Job);
    return true;
  };
  for (;;) {
    // Batches ahead are read before the first is written, so that the workers have them
    // meanwhile; a slice takes at least one.
    while (!failed && pending < ahead && FNext < FTotal && (!begun || std::chrono::steady_clock::now() < until)) {
      begun = true;
      if (readNext(batches[(first + pending) % MaxAhead]))
        ++pending;
      else
        failed = true;
    }
    if (pending == 0) break;
    if (carry && !failed && written > 0 && FNext < FTotal && std::chrono::steady_clock::now() >= until) break;
    TBatch& current = batches[first];
    try {
      FWorkers->Wait(current.Job);
    } catch (...) {
      DropAhead();
      throw;
    }
    for (const TWalkItem& item : current.Items)
      if (!failed && !WriteRow(item.Word, item.Record, item.Id, item.Text)) failed = true;
    first = (first + 1) % MaxAhead;
    --pending;
    ++written;
    if (failed) {
      // Taken up again from this batch's start: the slice is rolled back.
      DropAhead();
      FNext = current.Start;
    }
  }
  if (!EndWrite() || !t.Commit()) {
    DropAhead();
    return false;
  }
  FIntoEmptyNext = FNextId;
  if (FNext >= FTotal && pending == 0) {
    if (FTermsBehind && !SyncTerms()) return false;
    // Rows of words that are gone: only when there are more rows than entries.
    TStatement& rows = FDb->Prepared("SELECT count(*) FROM entry");
    const int rc = rows.Step();
    if (rc != SQLITE_ROW) {
      FDb->Failure = rc;
      return false;
    }
    FPhase = rows.ColumnInt(0) > FTotal ? TPhase::Sweep : TPhase::Idle;
    rows.Reset();
  }
  return true;
}

bool TSearchIndex::SweepSlice(std::chrono::steady_clock::time_point until) {
  for (;;) {
    TTransaction t(*FDb);
    if (!t.Ok() || !BeginWrite()) return false;
    if (FilesStamps(FDict) != FWalkStamps) {
      FPhase = TPhase::Idle;
      return true;
    }
    std::vector<std::pair<long long, std::string>> rows;
    {
      TStatement& next = FDb->Prepared("SELECT id, word FROM entry WHERE id > ?1 ORDER BY id LIMIT 512");
      next.Int(1, FSweepId);
      int rc;
      while ((rc = next.Step()) == SQLITE_ROW) rows.emplace_back(next.ColumnInt(0), std::string(next.ColumnBlob(1)));
      next.Reset();
      if (rc != SQLITE_DONE) {
        FDb->Failure = rc;
        return false;
      }
    }
    for (const auto& [id, word] : rows) {
      bool found = false;
      const int index = FDict.FindWord(word, found);
      const char* stored = found ? FDict.ReadWord(index) : nullptr;
      if (stored && word == std::string_view(stored, strnlen(stored, MaxWordLength))) continue;
      if (!DropEntry(id)) return false;
    }
    if (!EndWrite() || !t.Commit()) return false;
    if (rows.empty()) {
      FPhase = TPhase::Idle;
      return true;
    }
    FSweepId = rows.back().first;
    if (std::chrono::steady_clock::now() >= until) return true;
  }
}

bool TSearchIndex::Finish() {
  TTransaction t(*FDb);
  if (!t.Ok()) return false;
  // Only the files the walk read are vouched for.
  if (FilesStamps(FDict) != FWalkStamps) return true;
  TStatement& set = FDb->Prepared("UPDATE meta SET value=?1 WHERE key='stamps'");
  set.Blob(1, FWalkStamps);
  if (const int rc = set.Step(); rc != SQLITE_DONE) {
    FDb->Failure = rc;
    return false;
  }
  return t.Commit();
}

// ---- The program's own changes ----

void TSearchIndex::BeforeChange() {
  EndSearch();
  FWasCurrent = Current();
  FChangeMissed = false;
}

void TSearchIndex::EntryChanged(std::string_view word) {
  if (!FDb || !FDict.IsOpen()) {
    FChangeMissed = true;
    return;
  }
  TTransaction t(*FDb);
  if (!t.Ok() || !BeginWrite()) {
    FChangeMissed = true;
    return;
  }
  // Its terms as a walk takes them: a walk under way restarts anyway, the files having
  // changed.
  const TPhase phase = FPhase;
  FPhase = TPhase::Idle;
  bool found = false;
  const int index = FDict.FindWord(word, found);
  const char* stored = found ? FDict.ReadWord(index) : nullptr;
  bool ok;
  if (stored && word == std::string_view(stored, strnlen(stored, MaxWordLength))) {
    ok = IndexEntry(index, word);
  } else {
    TStatement& find = FDb->Prepared("SELECT id FROM entry WHERE word=?1");
    find.Blob(1, word);
    const int rc = find.Step();
    const long long id = rc == SQLITE_ROW ? find.ColumnInt(0) : -1;
    find.Reset();
    ok = rc == SQLITE_DONE || (rc == SQLITE_ROW && DropEntry(id));
  }
  FPhase = phase;
  if (!ok || !EndWrite() || !t.Commit()) FChangeMissed = true;  // only a walk can mend it now
}

void TSearchIndex::AfterChange() {
  const bool wasCurrent = FWasCurrent && !FChangeMissed;
  FWasCurrent = false;
  // Another program's change met inside ours shows as DictionaryChanged: then only a
  // walk can vouch for the index.
  if (!wasCurrent || !FDb || FDict.Changed()) return;
  TTransaction t(*FDb);
  if (!t.Ok()) return;
  TStatement& set = FDb->Prepared("UPDATE meta SET value=?1 WHERE key='stamps'");
  set.Blob(1, FilesStamps(FDict));
  if (const int rc = set.Step(); rc != SQLITE_DONE) FDb->Failure = rc;
  t.Commit();
}

// ---- Searching ----

namespace {

// A piece that matches more terms than this narrows little; it is not asked.
constexpr std::size_t MaxTermsPerPiece = 2000;
// The query asks for at most so many pieces, and so many terms in all: a pattern that
// repeats a common word must not grow a query beyond what the scan costs, and the first
// row of a query of 2,000 terms takes some 50 ms on WordNet.
constexpr std::size_t MaxPieces = 8;
constexpr std::size_t MaxQueryTerms = 2000;
// A long piece is looked up by its first bytes, and the terms found are then checked to
// hold all of it: the trigram query of a piece grows with its length.
constexpr std::size_t MaxPieceAsked = 64;
// Terms read for one piece before it is given up as too common.
constexpr std::size_t MaxTermsRead = 2 * MaxTermsPerPiece;
// Below so many entries the candidates are always worth locating.
constexpr int SmallDictionary = 64;

// The runs of token bytes of the folded pattern, each of three bytes or more, as the
// terms hold them: without repeats, without those inside a longer one (a token holding
// the longer holds the shorter), the longest first, at most MaxPieces.
std::vector<std::string> QueryPieces(std::string_view folded) {
  std::vector<std::string> runs;
  ForEachToken(folded, [&](std::string_view run) {
    if (run.size() >= 3) runs.push_back(LowerToken(run));
  });
  std::sort(runs.begin(), runs.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  std::vector<std::string> pieces;
  for (std::string& run : runs) {
    if (pieces.size() == MaxPieces) break;
    if (std::none_of(pieces.begin(), pieces.end(),
                     [&](const std::string& p) { return p.find(run) != std::string::npos; }))
      pieces.push_back(std::move(run));
  }
  return pieces;
}

// The first bytes of a mapped piece, whole characters only.
std::string_view AskedPart(std::string_view piece) {
  if (piece.size() <= MaxPieceAsked) return piece;
  std::size_t end = MaxPieceAsked;
  while (end > 0 && (static_cast<unsigned char>(piece[end]) & 0xC0) == 0x80) --end;
  return piece.substr(0, end);
}

}  // namespace

// A search under way: the candidates' words as the query gives them, then their entries
// in index order, then each checked against its text. Candidates past a third of the
// entries turn it into a reading of every entry, in order: locating and reading each
// costs more than the scan's reading of an entry.
struct TSearchIndex::TSlicedSearch {
  enum class TPhase { Candidates, Locate, Check } Phase = TPhase::Candidates;
  TWordPattern Matcher;
  bool Loose = false;
  bool Everything = false;  // checks every entry, not the candidates
  int Count = 0;            // the dictionary's entries when it began
  std::vector<std::string> Words;
  std::vector<int> Entries;
  std::size_t Next = 0;
  TDatabase::TStatement* Candidates = nullptr;  // while reading the candidates
  explicit TSlicedSearch(std::string_view folded) : Matcher(folded) {}
};

TSearchIndex::~TSearchIndex() {
  StopWorkers();
  if (!FDb || !FVerified || FSecret.empty() || SettingsFileName().empty()) return;
  // Closed first: the last connection to close folds its log into the file.
  EndSearch();
  FDb.reset();
  const std::string seal = KeyedDigestHex(FSecret, SealText());
  TIniFile settings(SettingsFileName());
  if (settings.ReadString(SettingsSection(), SealSetting, "") != seal)
    settings.WriteString(SettingsSection(), SealSetting, seal);
}

std::string TSearchIndex::SettingsSection() const {
  std::string name = NameOf(WithoutSlash(FFolder));
  if (!name.empty() && name[0] == DictionaryFolderPrefix) name.erase(0, 1);
  return name;
}

// What the seal vouches for: the index file as it lies (its log empty or gone), and the
// dictionary's files as the index last saw them.
std::string TSearchIndex::SealText() const {
  TFileSystem& files = FileSystem();
  std::optional<TFileStamp> log = files.Stamp(FPath + "-wal");
  if (log && log->Size == 0) log.reset();
  return StampText(files.Stamp(FPath)) + StampText(log) + FilesStamps(FDict) + FCanonical;
}

namespace {

// The full-text match drives, row by row: "id IN (subquery)" would gather every row of
// it at the first step, half a second for a common word. The entries whose text the
// index cannot vouch for come beside them.
constexpr const char* CandidatesSql =
    "SELECT entry.word FROM body CROSS JOIN entry ON entry.id = body.rowid WHERE body MATCH ?1"
    " UNION ALL SELECT word FROM entry WHERE whole";
constexpr const char* WholeSql = "SELECT word FROM entry WHERE whole";

}  // namespace

bool TSearchIndex::StartSearch(std::string_view pattern, bool loose) {
  EndSearch();
  FLastCandidates = FLastQueryTerms = FLastQueryGroups = 0;
  FLastUnreadable.clear();
  if (!Current() || !Verified() || !Current()) return false;
  const std::string contains = ContainsPattern(pattern);
  // Every text that matches holds each piece of the loosely folded pattern inside one of
  // its tokens: one of the terms that contain the piece, for each piece.
  bool none = false;
  auto fail = [&](int rc) {
    if (IsDamage(rc)) {
      Discard();
      Open();
    }
    return false;
  };
  std::vector<std::pair<std::size_t, std::string>> groups;  // terms, the OR of them
  for (const std::string& piece : QueryPieces(FoldPattern(contains, true))) {
    if (piece.size() > MaxKeptToken) {
      none = true;  // no token the index keeps is that long
      break;
    }
    const std::string_view asked = AskedPart(piece);
    TStatement& terms = FDb->Prepared("SELECT word FROM term_text WHERE term_text MATCH ?1");
    terms.Text(1, "\"" + std::string(asked) + "\"");
    std::string group;
    std::size_t count = 0, read = 0;
    int rc = SQLITE_ROW;
    while (count <= MaxTermsPerPiece && read < MaxTermsRead && (rc = terms.Step()) == SQLITE_ROW) {
      ++read;
      const std::string_view term = terms.ColumnBlob(0);
      if (asked.size() < piece.size() && term.find(piece) == std::string_view::npos) continue;
      ++count;
      group += group.empty() ? "\"" : " OR \"";
      group += term;
      group += '"';
    }
    const bool complete = rc == SQLITE_DONE;
    terms.Reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
    if (!complete) continue;  // too common to narrow
    if (count == 0) {
      none = true;
      break;
    }
    groups.emplace_back(count, std::move(group));
  }
  std::string expression;
  if (!none) {
    // The narrowest groups first, as many as the query takes.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t total = 0;
    for (const auto& [count, group] : groups) {
      if (total + count > MaxQueryTerms) break;
      total += count;
      ++FLastQueryGroups;
      expression += expression.empty() ? "(" : " AND (";
      expression += group + ")";
    }
    FLastQueryTerms = static_cast<int>(total);
    if (expression.empty()) return false;  // nothing to narrow by: the scan is as fast
  }
  FSearch = std::make_unique<TSlicedSearch>(FoldPattern(contains, loose));
  FSearch->Loose = loose;
  FSearch->Count = FDict.EntryCount();
  // Stepped across slices: nothing else may use this statement until the search ends.
  FSearch->Candidates = none ? &FDb->Prepared(WholeSql) : &FDb->Prepared(CandidatesSql).Text(1, expression);
  return true;
}

TSearchProgress TSearchIndex::StepSearch(std::chrono::milliseconds budget, std::vector<int>& found) {
  TSearchProgress progress;
  if (!FSearch || !FDb || !FDict.IsOpen() || FDict.EntryCount() != FSearch->Count) {
    EndSearch();
    progress.Failed = true;
    return progress;
  }
  using TClock = std::chrono::steady_clock;
  const TClock::time_point until =
      budget >= std::chrono::hours(24) ? TClock::time_point::max() : TClock::now() + budget;
  // At least one step per slice, so that a search of no budget still ends.
  bool first = true;
  auto go = [&] {
    if (first) return !(first = false);
    return TClock::now() < until;
  };
  TSlicedSearch& s = *FSearch;
  using TPhase = TSlicedSearch::TPhase;
  if (s.Phase == TPhase::Candidates) {
    TStatement& candidates = *s.Candidates;
    // Past a third of the entries, reading them all in order costs less than locating
    // each.
    const std::size_t most =
        s.Count < SmallDictionary ? static_cast<std::size_t>(s.Count) * 2 + 1 : static_cast<std::size_t>(s.Count) / 3;
    int rc = SQLITE_ROW;
    while (go() && (rc = candidates.Step()) == SQLITE_ROW) {
      s.Words.emplace_back(candidates.ColumnBlob(0));
      if (s.Words.size() > most) {
        s.Everything = true;
        rc = SQLITE_DONE;
        break;
      }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      EndSearch();
      if (IsDamage(rc)) {
        Discard();
        Open();
      }
      progress.Failed = true;
      return progress;
    }
    if (rc == SQLITE_DONE) {
      candidates.Reset();
      s.Candidates = nullptr;
      if (s.Everything) {
        FLastCandidates = s.Count;
        s.Words.clear();
        s.Words.shrink_to_fit();
        s.Phase = TPhase::Check;
        s.Next = 0;
      } else {
        s.Phase = TPhase::Locate;
        FLastCandidates = static_cast<int>(s.Words.size());
        s.Entries.reserve(s.Words.size());
      }
    }
  }
  if (s.Phase == TPhase::Locate) {
    for (; s.Next < s.Words.size() && go(); ++s.Next) {
      const std::string& word = s.Words[s.Next];
      bool exact = false;
      const int index = FDict.FindWord(word, exact);
      const char* stored = exact ? FDict.ReadWord(index) : nullptr;
      if (stored && word == std::string_view(stored, strnlen(stored, MaxWordLength))) s.Entries.push_back(index);
    }
    if (s.Next == s.Words.size()) {
      std::sort(s.Entries.begin(), s.Entries.end());
      s.Entries.erase(std::unique(s.Entries.begin(), s.Entries.end()), s.Entries.end());
      s.Phase = TPhase::Check;
      s.Next = 0;
    }
  }
  const std::size_t toCheck = s.Everything ? static_cast<std::size_t>(s.Count) : s.Entries.size();
  if (s.Phase == TPhase::Check) {
    std::string text;
    for (; s.Next < toCheck && go(); ++s.Next) {
      const int index = s.Everything ? static_cast<int>(s.Next) : s.Entries[s.Next];
      if (!ReadSearchableBytes(FDict, FSettings, index, text)) {
        FLastUnreadable.push_back(index);
        continue;
      }
      FoldForSearch(text, s.Loose);
      if (s.Matcher.Matches(text)) found.push_back(index);
    }
  }
  // Locating and checking, each candidate once; the count is not known while reading them.
  const bool checking = s.Phase == TPhase::Check;
  const int words = s.Everything ? 0 : static_cast<int>(s.Words.size());
  progress.Total = s.Phase == TPhase::Candidates ? 0 : words + static_cast<int>(toCheck);
  progress.Done = s.Phase == TPhase::Candidates ? words
                  : checking                    ? words + static_cast<int>(s.Next)
                                                : static_cast<int>(s.Next);
  progress.Finished = checking && s.Next == toCheck;
  if (progress.Finished) {
    progress.Done = progress.Total;
    FSearch.reset();
  }
  return progress;
}

void TSearchIndex::EndSearch() {
  if (!FSearch) return;
  if (FSearch->Candidates) FSearch->Candidates->Reset();
  FSearch.reset();
}

// No memory, or no thread, for a step is a failure of that step, never the end of the
// program: a walk's slice is rolled back and taken up again at the next step, and after
// a few such steps in a row the index is given up for this run, with a notice; a search
// is left to the scan.
TRefreshProgress TSearchIndex::RefreshStep(std::chrono::milliseconds budget) {
  constexpr int ShortTries = 3;
  if (FShortOfMemory >= ShortTries) return {};
  try {
    TRefreshProgress progress = Refresh(budget);
    FShortOfMemory = 0;
    return progress;
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  FPhase = TPhase::Idle;
  FSearch.reset();
  StopWorkers();
  if (++FShortOfMemory >= ShortTries) {
    FDb.reset();  // and its memory
    FNotice = NoMemoryForIndexText();
  }
  return {};
}

bool TSearchIndex::BeginSearch(std::string_view pattern, bool loose) {
  try {
    return StartSearch(pattern, loose);
  } catch (const std::bad_alloc&) {
    FSearch.reset();
    return false;
  }
}

TSearchProgress TSearchIndex::SearchStep(std::chrono::milliseconds budget, std::vector<int>& found) {
  try {
    return StepSearch(budget, found);
  } catch (const std::bad_alloc&) {
    EndSearch();
    TSearchProgress progress;
    progress.Failed = true;
    return progress;
  }
}

std::optional<std::vector<int>> TSearchIndex::Search(std::string_view pattern, bool loose) {
  if (!BeginSearch(pattern, loose)) return std::nullopt;
  std::vector<int> found;
  for (;;) {
    const TSearchProgress p = SearchStep(std::chrono::milliseconds::max(), found);
    if (p.Failed) return std::nullopt;
    if (p.Finished) return found;
  }
}

}  // namespace tudien::search
