#include "platform/store/store.h"

#include "platform/core/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <variant>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The type column of the kv table; the numbers are on disk, never renumber them.
enum class Type : int { Int = 0, Float = 1, String = 2 };

using Value = std::variant<int, float, std::string>;

// Lets the cache be searched with a string_view, so a look-up builds no std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

const std::string kEmpty;

bool Same(const Value& v, int x) { return std::holds_alternative<int>(v) && std::get<int>(v) == x; }
// Bitwise, so 0.0f and -0.0f count as different values and both get saved.
bool Same(const Value& v, float x) {
    const float* f = std::get_if<float>(&v);
    return f && std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(x);
}
bool Same(const Value& v, std::string_view x) {
    return std::holds_alternative<std::string>(v) && std::get<std::string>(v) == x;
}

void Assign(Value& v, int x) { v = x; }
void Assign(Value& v, float x) { v = x; }
void Assign(Value& v, std::string_view x) {
    if (auto* s = std::get_if<std::string>(&v)) s->assign(x); // keeps the old buffer
    else v.emplace<std::string>(x);
}

Type TypeOf(int) { return Type::Int; }
Type TypeOf(float) { return Type::Float; }
Type TypeOf(std::string_view) { return Type::String; }

int BindValue(sqlite3_stmt* st, int i, int x) { return sqlite3_bind_int(st, i, x); }
int BindValue(sqlite3_stmt* st, int i, float x) { return sqlite3_bind_double(st, i, x); }
int BindValue(sqlite3_stmt* st, int i, std::string_view x) {
    // A null pointer would bind SQL NULL, and a length past SQLite's limit must fail rather than wrap.
    const int n = static_cast<int>(std::min<size_t>(x.size(), INT32_MAX));
    return sqlite3_bind_text(st, i, x.data() ? x.data() : "", n, SQLITE_STATIC);
}

[[gnu::format(printf, 1, 2)]] std::string Printf(const char* fmt, ...);
std::string Printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Runs `sql`, which returns at most one text row; empty string for no row.
// Returns false with SQLite's message in `err` when it fails.
bool QueryText(sqlite3* db, const char* sql, std::string& out, std::string& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
        out = text ? reinterpret_cast<const char*>(text) : "";
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) err = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

std::string ColumnString(sqlite3_stmt* st, int col) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Adds one (key, type, value) row to the cache; false when the row is not one this store writes.
bool ReadRow(sqlite3_stmt* st, Cache& cache) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
    const int kind = sqlite3_column_type(st, 2);
    Value& v = cache[ColumnString(st, 0)];
    switch (static_cast<Type>(sqlite3_column_int(st, 1))) {
    case Type::Int: {
        const int64_t i = sqlite3_column_int64(st, 2);
        v = static_cast<int>(i);
        return kind == SQLITE_INTEGER && i == static_cast<int>(i);
    }
    case Type::Float: v = static_cast<float>(sqlite3_column_double(st, 2)); return kind == SQLITE_FLOAT;
    case Type::String: v = ColumnString(st, 2); return kind == SQLITE_TEXT;
    }
    return false;
}

// The first line of an integrity report that names a problem (the report starts with a "*** in database" line).
std::string FirstProblem(const std::string& report) {
    size_t start = 0;
    while (report.compare(start, 3, "***") == 0 && report.find('\n', start) != std::string::npos)
        start = report.find('\n', start) + 1;
    return report.substr(start, report.find('\n', start) - start);
}

// Creates the missing folders of `dir`, each readable by its owner only.
// Folders that already exist keep their permissions: they may be shared ones.
bool MakeFolders(const fs::path& dir, std::string& err) {
    fs::path sofar;
    for (const fs::path& part : dir) {
        sofar /= part;
        if (mkdir(sofar.c_str(), 0700) == 0) {
            chmod(sofar.c_str(), 0700); // mkdir's mode went through the umask
            continue;
        }
        struct stat s {};
        if (errno == EEXIST && stat(sofar.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) continue;
        err = Printf("could not create folder '%s' (%s)", sofar.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Creates the file as 0600 before SQLite sees it: SQLite gives the -wal and -shm
// files the main file's permissions, so the whole set stays private.
bool PrepareFile(const std::string& path, std::string& err) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
        // Make the new directory entry durable too.
        fs::path dir = fs::path(path).parent_path();
        int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
        return true;
    }
    struct stat s {};
    if (errno != EEXIST || stat(path.c_str(), &s) != 0) {
        err = Printf("could not create the file (%s)", std::strerror(errno));
        return false;
    }
    if (!S_ISREG(s.st_mode)) {
        err = "is not a regular file";
        return false;
    }
    // A file reached through a link is the user's own arrangement: its mode stays. A file of
    // ours left readable by others loses that, and nothing else (a read-only one stays so).
    struct stat l {};
    if (lstat(path.c_str(), &l) == 0 && S_ISREG(l.st_mode) && (l.st_mode & 077) != 0)
        chmod(path.c_str(), l.st_mode & 0700);
    return true;
}

// The owner took write permission away from the file: the store reads it and writes nothing.
bool MarkedReadOnly(const std::string& path) {
    struct stat s {};
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & S_IWUSR) == 0;
}

// What keeps the store from writing, in words for the player, from the system's error.
std::string EnvironmentReason(int code, int systemErrno) {
    switch (systemErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "disk full";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "no permission to write the save file";
    default: break;
    }
    switch (code & 0xff) {
    case SQLITE_FULL: return "disk full";
    case SQLITE_READONLY: return "the save file is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return "the save file cannot be opened for writing";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "the save file is in use by another program";
    case SQLITE_NOMEM: return "out of memory";
    default: return "the save file cannot be written (disk error)";
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames the store and its -wal/-shm files to a free "<path>.corrupt-<time>" name.
// Returns the new name of the main file, or "" with the reason in `err`.
std::string MoveAside(const std::string& path, std::string& err) {
    std::string aside = path + ".corrupt-" + Timestamp();
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        err = std::strerror(errno);
        return "";
    }
    for (const char* suffix : {"-wal", "-shm"})
        std::rename((path + suffix).c_str(), (aside + suffix).c_str()); // absent is fine
    return aside;
}

} // namespace

struct Store::Impl {
    Cache cache;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::string path;
    std::string notice;        // the latest thing the player should be told ("" for none)
    uint64_t noticeSerial = 0; // counts notices, so a front end shows each one once
    uint64_t commits = 0;
    uint64_t writeDigest = 0;
    bool fresh = false; // the file held no table yet
    // Progress is not being saved because of the disk or the file's permissions (not its content):
    // the file is left as it is, and writing is tried again now and then.
    bool blocked = false;
    bool failedSinceLastSave = false;
    int lastCode = SQLITE_OK, lastErrno = 0;
    std::chrono::steady_clock::time_point nextRetry{};
    const char* vfs = nullptr; // a test file system layer; nullptr: the default one

    ~Impl() { Close(); }

    void Tell(std::string text, log::Level level) {
        notice = std::move(text);
        ++noticeSerial;
        log::WriteText(level, notice);
    }

    // Opens `file` and loads it into the cache. On failure everything is closed again, the reason
    // (to follow "store '<path>': ") is returned, and `damaged` tells whether the file's own content
    // is at fault (header, integrity check, layout) rather than the disk or its permissions.
    std::string Attach(const char* file, bool& damaged) {
        std::string why = Check(file);
        lastCode = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        lastErrno = db ? sqlite3_system_errno(db) : 0;
        damaged = !why.empty() && ContentFault(lastCode & 0xff);
        if (why.empty()) {
            why = Prepare();
            if (!why.empty()) {
                lastCode = sqlite3_extended_errcode(db);
                lastErrno = sqlite3_system_errno(db);
            }
        }
        if (!why.empty()) Close(false);
        return why;
    }

    // A result that can only come from the bytes of the file: corruption, not a database, or a
    // check of ours that found the content wrong (SQLite itself then reported nothing).
    static bool ContentFault(int primary) {
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
               primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE ||
               primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH;
    }

    // Reads the values of a file that cannot be written, so the player keeps seeing their
    // progress. Nothing is written to the file or beside it.
    void LoadReadOnly(const std::string& file) {
        for (const char* how : {"", "?immutable=1"}) {
            sqlite3* ro = nullptr;
            const std::string uri = "file:" + UriPath(file) + how;
            if (sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs) == SQLITE_OK) {
                db = ro;
                std::string why = Load();
                db = nullptr;
                sqlite3_close(ro);
                if (why.empty()) return;
                cache.clear();
                continue;
            }
            sqlite3_close(ro);
        }
    }

    static std::string UriPath(const std::string& file) {
        std::string out;
        for (char c : file) {
            if (c == '%' || c == '?' || c == '#') out += Printf("%%%02X", static_cast<unsigned char>(c));
            else out += c;
        }
        return out;
    }

    // While blocked: tries the file again, at most every few seconds. True once it can be written.
    bool Retry() {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextRetry) return false;
        nextRetry = now + std::chrono::seconds(5);
        if (MarkedReadOnly(path)) return false;
        std::string err;
        const fs::path dir = fs::path(path).parent_path();
        if ((!dir.empty() && !MakeFolders(dir, err)) || !PrepareFile(path, err)) return false;
        Cache kept = std::move(cache);
        cache.clear();
        bool damaged = false;
        if (!Attach(path.c_str(), damaged).empty()) {
            cache = std::move(kept);
            return false;
        }
        blocked = false;
        failedSinceLastSave = false;
        Tell(Printf("store '%s': progress is being saved again", path.c_str()), log::Level::Info);
        return true;
    }

    // Reads the file without writing to it, so a file that gets moved aside is moved as it was found.
    std::string Check(const char* file) {
        if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs) != SQLITE_OK)
            return Printf("could not be opened (%s)", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_busy_timeout(db, 2000);
        // Closing must not fold a log into a file that turns out to be unusable: both get moved aside as found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        std::string text, err;
        auto unreadable = [&err] { return Printf("is not a readable store (%s)", err.c_str()); };
        // The full check: the quick one passes rows stored out of key order, where a write can
        // land and be lost again.
        if (!QueryText(db, "PRAGMA integrity_check", text, err)) return unreadable();
        if (text != "ok") return Printf("failed its integrity check (%s)", FirstProblem(text).c_str());
        const char* columns =
            "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('kv') ORDER BY cid)";
        if (!QueryText(db, columns, text, err)) return unreadable();
        if (text == "key,type,value") return Load();
        if (!text.empty()) return Printf("has the wrong table layout (columns %s)", text.c_str());
        if (!QueryText(db, "SELECT count(*) FROM sqlite_schema", text, err)) return unreadable();
        if (text != "0") return "holds other data and no store table";
        fresh = true;
        return "";
    }

    // Switches the checked file to durable writes and readies the one statement that writes.
    std::string Prepare() {
        std::string text, err;
        // Every commit is synced to the log before it returns; the log is folded in on close.
        if (!QueryText(db, "PRAGMA journal_mode=WAL", text, err) ||
            !QueryText(db, "PRAGMA synchronous=FULL", text, err))
            return Printf("could not be set up for safe writes (%s)", err.c_str());
        const char* create =
            "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
        if (fresh && !QueryText(db, create, text, err)) return Printf("could not be written (%s)", err.c_str());
        const char* sql = "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)";
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
            return Printf("could not be written (%s)", sqlite3_errmsg(db));
        return "";
    }

    std::string Load() {
        sqlite3_stmt* st = nullptr;
        std::string why;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &st, nullptr) != SQLITE_OK)
            return Printf("is not a readable store (%s)", sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (ReadRow(st, cache)) continue;
            why = Printf("has a malformed row (key '%s')", ColumnString(st, 0).c_str());
            break;
        }
        if (why.empty() && rc != SQLITE_DONE) why = Printf("is not a readable store (%s)", sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return why;
    }

    template <class T>
    bool Set(std::string_view key, T value) {
        auto it = cache.find(key);
        if (it != cache.end() && Same(it->second, value)) return true;
        const int keyLen = static_cast<int>(std::min<size_t>(key.size(), 200)); // as much as a log line needs
        if (!db && !(blocked && Retry())) {
            if (!blocked)
                LOG_ERROR("store: key '%.*s' not saved: the store is closed", keyLen, key.data());
            else if (!failedSinceLastSave) // said once: the player already has the notice
                LOG_ERROR("store: key '%.*s' not saved: progress is not being saved (later keys are not listed)",
                          keyLen, key.data());
            failedSinceLastSave = true;
            return false;
        }
        int rc = BindValue(upsert, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 2, static_cast<int>(TypeOf(value)));
        if (rc == SQLITE_OK) rc = BindValue(upsert, 3, value);
        errno = 0;
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        const int stepErrno = errno;
        if (rc != SQLITE_DONE) {
            LOG_ERROR("store '%s': could not save key '%.*s' (%s); the previous value stays", path.c_str(), keyLen,
                      key.data(), sqlite3_errmsg(db));
            // The player hears of it once, until a save works again.
            if (!failedSinceLastSave && !path.empty())
                Tell(EnvironmentReason(sqlite3_extended_errcode(db),
                                       sqlite3_system_errno(db) ? sqlite3_system_errno(db) : stepErrno) +
                         ": progress is not being saved",
                     log::Level::Error);
            failedSinceLastSave = true;
        }
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) return false;
        failedSinceLastSave = false;
        ++commits;
        FoldWrite(key, value);
        if (it == cache.end()) it = cache.try_emplace(std::string(key)).first;
        Assign(it->second, value);
        return true;
    }

    // FNV-1a over key, type and value bits, chained from the previous digest.
    static uint64_t Fold(uint64_t h, const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
        return h;
    }
    void FoldWrite(std::string_view key, int v) { FoldTyped(key, 'i', &v, sizeof v); }
    void FoldWrite(std::string_view key, float v) { FoldTyped(key, 'f', &v, sizeof v); }
    void FoldWrite(std::string_view key, std::string_view v) { FoldTyped(key, 's', v.data(), v.size()); }
    void FoldTyped(std::string_view key, char type, const void* data, size_t n) {
        uint64_t h = writeDigest ? writeDigest : 0xcbf29ce484222325ull;
        h = Fold(h, key.data(), key.size());
        h = Fold(h, &type, 1);
        const uint64_t size = n;
        h = Fold(h, &size, sizeof size);
        writeDigest = Fold(h, data, n);
    }

    template <class T>
    const T* Find(std::string_view key) const {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
    }

    // `healthy` is false for a file that failed its checks: that one is left exactly as found.
    void Close(bool healthy = true) {
        cache.clear();
        if (!db) return;
        sqlite3_finalize(upsert);
        upsert = nullptr;
        if (healthy) {
            // Fold the log back into the main file so the store is one file at rest.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr); // lets SQLite remove the empty log
        }
        sqlite3_close(db);
        db = nullptr;
    }
};

std::string Store::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmora/store.sqlite";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return "velmora/store.sqlite";
    return std::string(home) + "/.local/share/velmora/store.sqlite";
}

std::string Store::ResolvePath(std::optional<std::string> cliPath) {
    if (cliPath && !cliPath->empty()) return *cliPath;
    const char* env = std::getenv("VELMORA_STORE");
    if (env && env[0]) return env;
    return DefaultPath();
}

Store Store::Open(const std::string& path) { return Open(path, nullptr); }

Store Store::Open(const std::string& path, const char* vfs) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->vfs = vfs;
    const char* p = path.c_str();
    // The game runs on without saving rather than stop: the player is told, once.
    auto unsaved = [&impl](std::string text) {
        impl->Tell(std::move(text) + "; progress will not be saved this run", log::Level::Error);
        return Store(std::move(impl));
    };
    // The disk or the file's permissions stop the store, not its content: the file stays exactly
    // where and as it is, its values are read, and saving is tried again later.
    auto blocked = [&impl, p](const std::string& reason, const std::string& detail) {
        impl->LoadReadOnly(impl->path);
        impl->blocked = true;
        impl->nextRetry = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        log::WriteText(log::Level::Error, Printf("store '%s': %s; the file is left as it is", p, detail.c_str()));
        impl->Tell(reason + ": progress is not being saved", log::Level::Error);
        return Store(std::move(impl));
    };

    std::string why;
    fs::path dir = fs::path(path).parent_path();
    if ((!dir.empty() && !MakeFolders(dir, why)) || !PrepareFile(path, why)) {
        const int e = errno;
        return blocked(EnvironmentReason(SQLITE_CANTOPEN, e), why);
    }
    if (MarkedReadOnly(path)) return blocked("the save file is read-only", "the file is marked read-only");
    bool damaged = false;
    why = impl->Attach(p, damaged);
    if (why.empty()) {
        for (const char* suffix : {"-wal", "-shm"}) chmod((path + suffix).c_str(), 0600);
        return Store(std::move(impl));
    }
    if (!damaged) return blocked(EnvironmentReason(impl->lastCode, impl->lastErrno), why);

    std::string err;
    const std::string aside = MoveAside(path, err);
    if (aside.empty())
        return unsaved(Printf("store '%s': %s, and it could not be moved aside (%s)", p, why.c_str(), err.c_str()));
    std::string fresh;
    if (PrepareFile(path, fresh)) fresh = impl->Attach(p, damaged);
    if (!fresh.empty())
        return unsaved(Printf("store '%s': %s; moved it aside to '%s', but the fresh store %s", p, why.c_str(),
                              aside.c_str(), fresh.c_str()));
    impl->Tell(Printf("store '%s': %s; moved it aside to '%s' and started a fresh store", p, why.c_str(), aside.c_str()),
               log::Level::Warn);
    return Store(std::move(impl));
}

Store Store::OpenInMemory() {
    auto impl = std::make_unique<Impl>();
    bool damaged = false;
    std::string why = impl->Attach(":memory:", damaged);
    if (!why.empty()) LOG_ERROR("store (in memory): %s", why.c_str());
    return Store(std::move(impl));
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

int Store::GetInt(std::string_view key) const {
    const int* v = impl_ ? impl_->Find<int>(key) : nullptr;
    return v ? *v : 0;
}

float Store::GetFloat(std::string_view key) const {
    const float* v = impl_ ? impl_->Find<float>(key) : nullptr;
    return v ? *v : 0.0f;
}

const std::string& Store::GetString(std::string_view key) const {
    const std::string* v = impl_ ? impl_->Find<std::string>(key) : nullptr;
    return v ? *v : kEmpty;
}

bool Store::HasKey(std::string_view key) const { return impl_ && impl_->cache.find(key) != impl_->cache.end(); }

bool Store::SetInt(std::string_view key, int value) { return impl_ && impl_->Set(key, value); }

bool Store::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        LOG_WARN("store: key '%.*s': NaN can't be stored; the previous value stays", static_cast<int>(key.size()),
                 key.data());
        return false;
    }
    return impl_ && impl_->Set(key, value);
}

bool Store::SetString(std::string_view key, std::string_view value) { return impl_ && impl_->Set(key, value); }

const std::string& Store::Path() const { return impl_ ? impl_->path : kEmpty; }
const std::string& Store::ReplacedNotice() const { return impl_ ? impl_->notice : kEmpty; }
const std::string& Store::Notice() const { return impl_ ? impl_->notice : kEmpty; }
uint64_t Store::NoticeSerial() const { return impl_ ? impl_->noticeSerial : 0; }
bool Store::Saving() const { return impl_ && impl_->db && !impl_->blocked; }
uint64_t Store::CommitCount() const { return impl_ ? impl_->commits : 0; }

uint64_t Store::WriteDigest() const { return impl_ ? impl_->writeDigest : 0; }

void Store::RestartWriteDigest() {
    if (impl_) impl_->writeDigest = 0;
}

std::vector<std::pair<std::string, std::string>> Store::Entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!impl_) return out;
    out.reserve(impl_->cache.size());
    for (const auto& [key, v] : impl_->cache) {
        char buf[48];
        if (const int* i = std::get_if<int>(&v)) {
            std::snprintf(buf, sizeof buf, "i %d", *i);
            out.emplace_back(key, buf);
        } else if (const float* f = std::get_if<float>(&v)) {
            std::snprintf(buf, sizeof buf, "f %a", static_cast<double>(*f)); // exact
            out.emplace_back(key, buf);
        } else {
            out.emplace_back(key, "s " + std::get<std::string>(v));
        }
    }
    std::sort(out.begin(), out.end()); // the cache's own order is a hash table's
    return out;
}

bool Store::SetEntry(std::string_view key, std::string_view typed) {
    if (typed.size() < 2 || typed[1] != ' ') return false;
    const std::string rest(typed.substr(2));
    char* end = nullptr;
    switch (typed[0]) {
    case 'i': {
        const long long v = std::strtoll(rest.c_str(), &end, 10);
        if (rest.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        return SetInt(key, static_cast<int>(v));
    }
    case 'f': {
        const float v = std::strtof(rest.c_str(), &end);
        if (rest.empty() || *end != '\0') return false;
        return SetFloat(key, v);
    }
    case 's': return SetString(key, rest);
    default: return false;
    }
}
bool Store::IsOpen() const { return impl_ && impl_->db; }

void Store::Close() {
    if (impl_) impl_->Close();
}

} // namespace platform
