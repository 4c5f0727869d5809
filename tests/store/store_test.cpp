/*
 * Checks that the SQLite-backed store keeps what it says it saved, through reopening, killed
 * processes, power loss, full disks, damaged files and restricted permissions. The fixture gives a
 * test its own temporary folder, and most tests write through one Store and read through a second
 * one, so that answers must come from the file. Kills and file-size limits happen in child
 * processes, which report through a pipe or their exit code. Power loss is simulated by a file
 * layer registered with SQLite, and heap use is counted by replacing the global operator new.
 */
#include "platform/store/store.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <map>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Counts heap allocations so a test can show a path makes none.
static std::atomic<long> gAllocations{0};
// Replaces the allocator for the whole test program. The default array form forwards here, so
// arrays count too, but memory taken with malloc directly does not. A request for 0 bytes asks
// malloc for 1, because malloc(0) may return null and operator new must not.
[[gnu::noinline]] void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The memory came from malloc, so both forms of delete have to give it back with free. Leaving
// either to the library could mix two allocators.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using platform::Store;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "store-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters, so it needs the string's own
        // writable buffer.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / "store.sqlite").string();
        // The log is shared by the whole process, and lines left by an earlier test would upset
        // the counts made here.
        platform::log::Clear();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string path;
};

// A file that cannot be opened reads as an empty string, which lets callers compare a -wal file
// that may not exist.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are written when the
// function returns.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Permission bits only. A file that cannot be examined gives 0xFFFF, which no mode masked with
// 07777 can equal, so the comparison fails instead of passing by chance.
unsigned Mode(const fs::path& p) {
    struct stat s {};
    return stat(p.c_str(), &s) == 0 ? s.st_mode & 07777 : 0xFFFFu;
}

// Compares floats by their bits, since == treats 0.0 and -0.0 as equal.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Values and types

struct Read {
    // One key and the answer wanted from each getter. A getter whose type is not the stored one
    // must give 0, 0.0f or an empty string; nothing is converted.
    std::string key;
    bool has;
    int i;
    float f;
    std::string s;
};

// The write step runs against several stores, so it may use nothing but the Store it is given.
struct TypeCase {
    const char* name;
    std::function<void(Store&)> write;
    std::vector<Read> reads;
};

// The length is given because building from the literal alone would stop at the NUL after "a". The
// bytes are a, NUL, b, a space and the two bytes of one UTF-8 letter, 6 in all.
const std::string kNul("a\0b \xc3\xbc", 6);
const char* kInjection = "'); DROP TABLE kv; --";

// Where a key is written twice, the last write decides the type as well as the value: after the
// float 1.0 is replaced by the int 1, GetFloat gives 0 again.
const TypeCase kTypeCases[] = {
    {"absent key reads defaults", [](Store&) {}, {{"missing", false, 0, 0.0f, ""}}},
    {"int", [](Store& s) { s.SetInt("coins", 42); }, {{"coins", true, 42, 0.0f, ""}}},
    {"int limits", [](Store& s) { s.SetInt("lo", INT_MIN); s.SetInt("hi", INT_MAX); },
     {{"lo", true, INT_MIN, 0.0f, ""}, {"hi", true, INT_MAX, 0.0f, ""}}},
    {"float", [](Store& s) { s.SetFloat("volume", 0.7f); }, {{"volume", true, 0, 0.7f, ""}}},
    {"float edge values",
     [](Store& s) {
         // Negative zero is the reason ExpectReads compares bits: a store that dropped the sign
         // would pass an ordinary comparison.
         s.SetFloat("neg0", -0.0f); s.SetFloat("inf", std::numeric_limits<float>::infinity());
         s.SetFloat("denorm", std::numeric_limits<float>::denorm_min());
     },
     {{"neg0", true, 0, -0.0f, ""},
      {"inf", true, 0, std::numeric_limits<float>::infinity(), ""},
      {"denorm", true, 0, std::numeric_limits<float>::denorm_min(), ""}}},
    {"string", [](Store& s) { s.SetString("name", "Ayla"); }, {{"name", true, 0, 0.0f, "Ayla"}}},
    {"empty string is a value", [](Store& s) { s.SetString("blank", ""); }, {{"blank", true, 0, 0.0f, ""}}},
    {"null string_view is an empty string", [](Store& s) { s.SetString("none", std::string_view()); },
     {{"none", true, 0, 0.0f, ""}}},
    {"string with NUL and UTF-8", [](Store& s) { s.SetString("raw", kNul); }, {{"raw", true, 0, 0.0f, kNul}}},
    {"int then string", [](Store& s) { s.SetInt("k", 3); s.SetString("k", "x"); }, {{"k", true, 0, 0.0f, "x"}}},
    {"string then float", [](Store& s) { s.SetString("k", "x"); s.SetFloat("k", 2.5f); }, {{"k", true, 0, 2.5f, ""}}},
    {"float then int", [](Store& s) { s.SetFloat("k", 1.0f); s.SetInt("k", 1); }, {{"k", true, 1, 0.0f, ""}}},
    {"keys are case-sensitive", [](Store& s) { s.SetInt("Level", 1); s.SetInt("level", 2); },
     {{"Level", true, 1, 0.0f, ""}, {"level", true, 2, 0.0f, ""}, {"LEVEL", false, 0, 0.0f, ""}}},
    {"SQL-looking key and value stored verbatim",
     [](Store& s) { s.SetString(kInjection, "a'b;\"c"); s.SetInt("x' OR '1'='1", 7); s.SetInt("after", 1); },
     {{kInjection, true, 0, 0.0f, "a'b;\"c"}, {"x' OR '1'='1", true, 7, 0.0f, ""}, {"x", false, 0, 0.0f, ""},
      {"after", true, 1, 0.0f, ""}}},
};

void ExpectReads(const Store& s, const TypeCase& c, const char* when) {
    for (const Read& r : c.reads) {
        SCOPED_TRACE(std::string(c.name) + ", key '" + r.key + "', " + when);
        EXPECT_EQ(s.HasKey(r.key), r.has);
        EXPECT_EQ(s.GetInt(r.key), r.i);
        EXPECT_EQ(Bits(s.GetFloat(r.key)), Bits(r.f)) << s.GetFloat(r.key);
        EXPECT_EQ(s.GetString(r.key), r.s);
    }
}

TEST_F(StoreTest, ValuesFollowTypeRulesAndSurviveReopen) {
    for (const TypeCase& c : kTypeCases) {
        Store memory = Store::OpenInMemory();
        c.write(memory);
        ExpectReads(memory, c, "in memory");

        // Each case starts without a file, so keys from the case before cannot answer for this
        // one.
        fs::remove(path);
        Store file = Store::Open(path);
        c.write(file);
        ExpectReads(file, c, "written");
        // Closed first, so the next reads come from what reached the file and not from this
        // object's memory. The reopened store is a temporary and closes at the end of its
        // statement, before the next case deletes the file.
        file.Close();
        ExpectReads(Store::Open(path), c, "reopened");
    }
}

TEST_F(StoreTest, UnchangedWriteTouchesNeitherDiskNorHeap) {
    // Keys and text past the small-string buffer, so any copy of them would allocate.
    constexpr const char* kCoins = "progress.world1.coins";
    constexpr const char* kVolume = "settings.audio.volume";
    constexpr const char* kName = "profile.player.name";
    const std::string longText(100, 'z');
    Store s = Store::Open(path);
    // The first writes are expected to allocate and commit. They happen before the baselines are
    // taken.
    ASSERT_TRUE(s.SetInt(kCoins, 5) && s.SetFloat(kVolume, 0.5f) && s.SetString(kName, longText));
    const uint64_t commits = s.CommitCount();
    const auto walSize = fs::file_size(path + "-wal");

    // Up to the comparison below nothing may allocate apart from the store itself, so the loop
    // gathers its result in ok instead of using test macros.
    const long before = gAllocations;
    bool ok = true;
    for (int frame = 0; frame < 100; ++frame) {
        ok &= s.SetInt(kCoins, 5) && s.SetFloat(kVolume, 0.5f) && s.SetString(kName, longText);
        // Reading counts too: a GetString that returned a copy of the 100 characters would
        // allocate and show up in the total.
        ok &= s.GetInt(kCoins) == 5 && s.GetFloat(kVolume) == 0.5f && s.GetString(kName).size() == longText.size();
    }
    EXPECT_EQ(gAllocations - before, 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s.CommitCount(), commits);
    EXPECT_EQ(fs::file_size(path + "-wal"), walSize);

    // Same number, other type; same float, other sign: both are changes and get saved.
    EXPECT_TRUE(s.SetFloat(kCoins, 5.0f) && s.SetFloat(kVolume, -0.5f));
    // One commit per changed value. The coins went from int 5 to float 5.0, so equal numbers of
    // different types must not be taken for an unchanged write.
    EXPECT_EQ(s.CommitCount(), commits + 2);
    EXPECT_GT(fs::file_size(path + "-wal"), walSize);
}

// Durability

bool ReadAll(int fd, void* out, size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        ssize_t got = read(fd, p, n);
        if (got <= 0) return false;
        p += got, n -= static_cast<size_t>(got);
    }
    return true;
}

// The i-th write of round r; i % 3 picks the type so every kind of row lives through kills.
std::string KillKey(int r, int i) { return "r" + std::to_string(r) + "/" + std::to_string(i); }
// i stays below 100000, so rounds never share a value. The largest, 19 * 100000 + 99999 = 1999999,
// is below 2^24, so float(v) is exact and can be compared with ==.
int KillValue(int r, int i) { return r * 100000 + i; }

// The writer process. It leaves through _exit, so the test framework's cleanup and the output
// buffers inherited from the parent are not run a second time. Code 2 means a write was refused
// and 3 that the pipe failed.
[[noreturn]] void KillChild(const std::string& path, int round, int ackFd) {
    platform::log::GetSettings().echo = false;
    Store s = Store::Open(path);
    for (int i = 0; i < 100000; ++i) {
        const std::string key = KillKey(round, i);
        const int v = KillValue(round, i);
        bool ok = i % 3 == 0   ? s.SetInt(key, v)
                  : i % 3 == 1 ? s.SetFloat(key, float(v))
                               : s.SetString(key, std::to_string(v));
        // The marker "last" is saved after the key itself, so a saved marker implies that its key
        // was saved too.
        if (!ok || !s.SetInt("last", v)) _exit(2);
        // Sent only after both writes returned true. This is the acknowledgement that the parent
        // holds the store to.
        if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
    }
    // Reached only if the kill never comes. The parent then sees a normal exit and fails the
    // round.
    _exit(0);
}

// SIGKILL ends the process but not the operating system, so data already handed to the kernel
// survives. This covers a dying program; loss of unsynced data is the subject of the power-loss
// test further down.
TEST_F(StoreTest, KillNineLosesNoAcknowledgedWrite) {
    constexpr int kRounds = 20;
    // The fixed seed repeats the same kill points and delays on each run, though the scheduler
    // still varies what they hit.
    std::mt19937 rng(20240611);
    // Holds counts, not indexes: after acknowledgement i the entry is i + 1, and 0 means none
    // arrived.
    std::vector<int> acked(kRounds, 0);

    for (int r = 0; r < kRounds; ++r) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // All rounds share one file, so each child also has to open whatever the previous kill
        // left behind.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KillChild(path, r, fds[1]);
        }
        // The parent must drop its copy of the write end. Otherwise the pipe would never report
        // its end, and draining it after the kill would hang.
        close(fds[1]);
        const int killAfter = std::uniform_int_distribution<int>(1, 150)(rng);
        int i = 0;
        while (acked[r] < killAfter && ReadAll(fds[0], &i, sizeof i)) acked[r] = i + 1;
        usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng)); // land the kill anywhere in a commit
        kill(pid, SIGKILL);
        while (ReadAll(fds[0], &i, sizeof i)) acked[r] = i + 1; // acks already in the pipe count too
        close(fds[0]);
        int status = 0;
        // Waits until the child is gone, so the next round does not open the file while the old
        // writer still exists.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << r << ": the writer failed, exit " << WEXITSTATUS(status);
    }

    Store s = Store::Open(path);
    // Files left by a kill must be recovered in place. A notice here would mean that one was taken
    // for damaged and replaced.
    EXPECT_EQ(s.ReplacedNotice(), "");
    int missing = 0;
    for (int r = 0; r < kRounds; ++r) {
        for (int i = 0; i < acked[r]; ++i) {
            const std::string key = KillKey(r, i);
            const int v = KillValue(r, i);
            bool ok = i % 3 == 0 ? s.GetInt(key) == v
                    : i % 3 == 1 ? s.GetFloat(key) == float(v)
                                 : s.GetString(key) == std::to_string(v);
            // Names the first five losses only, to keep the output readable; the total is still
            // checked below.
            if (!ok && ++missing <= 5) ADD_FAILURE() << "acknowledged key '" << key << "' lost";
        }
    }
    EXPECT_EQ(missing, 0);
    // If the last round acknowledged 10 writes, the last index is 9 and the value 1900009. The
    // kill may land after the next write was saved but before its acknowledgement was sent, so
    // 1900010 is accepted as well.
    const int lastAck = KillValue(kRounds - 1, acked.back() - 1);
    EXPECT_TRUE(s.GetInt("last") == lastAck || s.GetInt("last") == lastAck + 1) << s.GetInt("last");
}

// Simulated power loss: a file system layer under SQLite that remembers each file as it was at
// its last sync. At a chosen moment the power goes: from then on nothing reaches the disk, and
// every file is put back as it was last synced (what a disk holds after the power comes back).
namespace powerloss {

// SQLite allocates this block as raw bytes and passes it back as a sqlite3_file pointer. base must
// therefore stay the first member, and path is constructed in Open and destroyed in Close by hand.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    std::string path;
};

// Shared by all files of the layer, because the power fails for all of them at the same moment.
struct State {
    sqlite3_vfs* real = nullptr;
    long opsLeft = -1; // writes and syncs until the power goes; negative: never
    bool off = false;
    std::map<std::string, std::string> synced; // path -> bytes as of its last sync
} g;

// Counts one write, truncate, sync or delete and tells whether it may happen. With opsLeft at 2,
// two operations pass and the third turns the power off. With 0 the very first one fails. Once
// off, it stays off until Restore.
bool Tick() {
    if (g.off) return false;
    if (g.opsLeft >= 0 && g.opsLeft-- == 0) g.off = true;
    return !g.off;
}

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

std::string Contents(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0) real->pMethods->xRead(real, bytes.data(), static_cast<int>(size), 0);
    return bytes;
}

// Does not ask Tick: handles and memory must be released even after the power has gone.
int Close(sqlite3_file* f) {
    File* file = reinterpret_cast<File*>(f);
    int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    sqlite3_free(file->real);
    file->path.~basic_string();
    return rc;
}
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), out, n, at); }
// A write reaches the real file at once but is not yet durable. Restore throws it away unless a
// Sync of the same file followed.
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    if (!Tick()) return SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (!Tick()) return SQLITE_IOERR_TRUNCATE;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int) {
    // Asked before the copy is taken, so a sync during which the power fails makes nothing
    // durable.
    if (!Tick()) return SQLITE_IOERR_FSYNC;
    File* file = reinterpret_cast<File*>(f);
    g.synced[file->path] = Contents(file->real); // durable from here on (no real sync needed)
    return SQLITE_OK;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int Control(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The shared-memory calls go straight through and are not counted, since they touch memory and not
// the disk.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }

// Version 2 of the table includes the shared-memory methods, which SQLite's write-ahead log needs.
// The last two entries belong to version 3, and SQLite does not look at them here.
const sqlite3_io_methods kMethods = {2,        Close,     Read,     Write,          Truncate,   Sync,
                                     FileSize, Lock,      Unlock,   CheckLock,      Control,    SectorSize,
                                     Characteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose only when pMethods is set. It stays null until the open has succeeded,
    // so the failure paths below free the inner handle themselves.
    file->base.pMethods = nullptr;
    file->real = static_cast<sqlite3_file*>(sqlite3_malloc(g.real->szOsFile));
    if (!file->real) return SQLITE_NOMEM;
    std::memset(file->real, 0, static_cast<size_t>(g.real->szOsFile));
    const int rc = g.real->xOpen(g.real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(file->real);
        return rc;
    }
    // SQLite may pass a null name for a temporary file. The string is constructed only on success,
    // which matches its destruction in Close.
    new (&file->path) std::string(name ? name : "");
    file->base.pMethods = &kMethods;
    // A file that existed before counts as synced as it is; a new one as empty.
    if (!g.synced.count(file->path)) g.synced[file->path] = Contents(file->real);
    return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (!Tick()) return SQLITE_IOERR_DELETE;
    // Forgotten here so that Restore does not bring a deleted file back. A deletion counts as
    // lasting at once.
    g.synced.erase(name);
    return g.real->xDelete(g.real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g.real->xAccess(g.real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g.real->xFullPathname(g.real, name, n, out); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g.real->xRandomness(g.real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g.real->xSleep(g.real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g.real->xCurrentTime(g.real, out); }

sqlite3_vfs* Register() {
    // Static because SQLite keeps the pointer after registration. The initialiser runs once, and
    // it finds the real layer first because the path limit is copied from it.
    static sqlite3_vfs vfs = [] {
        g.real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v {};
        v.iVersion = 1;
        v.szOsFile = static_cast<int>(sizeof(File));
        v.mxPathname = g.real->mxPathname;
        v.zName = "velmora-powerloss";
        v.xOpen = Open;
        v.xDelete = Delete;
        v.xAccess = Access;
        v.xFullPathname = FullPathname;
        v.xRandomness = Randomness;
        v.xSleep = Sleep;
        v.xCurrentTime = CurrentTime;
        return v;
    }();
    // The 0 keeps the platform's own layer as the default, so only stores that ask for this one by
    // name are affected.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? &vfs : nullptr;
}

// The power comes back: every file holds what it held at its last sync; the shared-memory
// index is gone (it lives in memory on a real device).
void Restore(const std::string& storePath) {
    // Call this only after the store has closed, since the files are overwritten beneath it. A
    // file created but never synced comes back empty.
    for (const auto& [path, bytes] : g.synced) WriteFile(path, bytes);
    std::error_code ec;
    fs::remove(storePath + "-shm", ec);
    g.synced.clear();
    g.off = false;
    g.opsLeft = -1;
}

} // namespace powerloss

TEST_F(StoreTest, PowerLossAtAnyPointKeepsEveryWriteAcknowledgedBeforeIt) {
    platform::log::Quiet quiet;
    ASSERT_NE(powerloss::Register(), nullptr);
    std::mt19937 rng(20261224);
    // Kept across rounds, so a value saved in round 3 must also outlive the failures of the later
    // rounds.
    std::map<std::string, int> acknowledged; // over every round: what the store said it saved
    int lostPower = 0;
    for (int round = 0; round < 30; ++round) {
        // 0 cuts the power at the first counted operation; large values may outlast the round's 40
        // writes.
        powerloss::g.opsLeft = std::uniform_int_distribution<long>(0, 120)(rng);
        {
            Store s = Store::Open(path, "velmora-powerloss");
            for (int i = 0; i < 40; ++i) {
                // From i = 25 on, keys from k0 upwards are written again. In round 3, k0 first
                // gets 3000 and then 3025.
                const std::string key = "k" + std::to_string(i % 25); // rewrites too
                const int value = round * 1000 + i;
                // A refused write leaves the older value as the expected one. The equality check
                // below therefore also fails if a write reported as lost turns up after the
                // restart.
                if (s.SetInt(key, value)) acknowledged[key] = value;
            }
            // Read while the store is still open, so a power cut during closing is not counted.
            lostPower += powerloss::g.off;
        } // closing writes nothing once the power is off
        powerloss::Restore(path);
        // Opened through the ordinary file layer, the way a game would after a restart.
        Store after = Store::Open(path);
        ASSERT_EQ(after.ReplacedNotice(), "") << "round " << round << ": the file is not damaged by a power loss";
        for (const auto& [key, value] : acknowledged)
            ASSERT_EQ(after.GetInt(key), value) << "round " << round << ": acknowledged '" << key << "' lost";
    }
    // Guards the test itself: if the store came to need far fewer disk operations, the power would
    // rarely fail and the rounds would prove little.
    EXPECT_GT(lostPower, 20) << "most rounds lose power part way";
}

// Runs in a child process: the file-size limit must not reach the test runner.
[[noreturn]] void WriteUnderFileSizeLimit(const std::string& path) {
    platform::log::GetSettings().echo = false;
    bool ok = true;
    // Prints what went wrong and remembers it. The parent sees only the exit code, so a failure
    // must be carried there by ok.
    auto check = [&ok](bool cond, const char* what) {
        if (!cond) fprintf(stderr, "%s\n", what), ok = false;
    };
    Store f = Store::Open(path);
    check(f.SetString("name", "before"), "first write failed");
    // By default, growing a file past the limit kills the process. With the signal ignored the
    // write fails with an error instead, which is what the store must handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // Only the soft limit is lowered, which allows it to be raised again below. 256 KiB leaves
    // room for the small first write but not for the value of 1 MiB.
    tight.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &tight);
    check(!f.SetString("name", std::string(1 << 20, 'x')), "oversized write reported saved");
    check(platform::log::Count("could not save key 'name'") == 1, "not exactly one log line");
    // The serial tells whether a new notice was raised. Another failure of the same kind must
    // leave it unchanged, so the player is not told again and again.
    const uint64_t serial = f.NoticeSerial();
    check(f.Notice() == "disk full: progress is not being saved", "the player is not told why");
    if (f.Notice() != "disk full: progress is not being saved") fprintf(stderr, "notice: %s\n", f.Notice().c_str());
    check(!f.SetString("name", std::string(1 << 20, 'y')) && f.NoticeSerial() == serial,
          "a second failure told the player again");
    setrlimit(RLIMIT_FSIZE, &old);
    // Memory must not run ahead of the disk: after a refused write the getter still gives the last
    // saved value.
    check(f.GetString("name") == "before", "failed write changed the cache");
    // With space available again the same store object must go on saving, without being reopened.
    check(f.SetInt("after", 1), "store stuck after a failed commit");
    f.Close();
    Store again = Store::Open(path);
    check(again.GetString("name") == "before" && again.GetInt("after") == 1, "reopened store lost acknowledged writes");
    _exit(ok ? 0 : 1);
}

TEST_F(StoreTest, FailedCommitIsReportedAndNotKept) {
    platform::log::Quiet quiet;
    Store s = Store::OpenInMemory();
    ASSERT_TRUE(s.SetFloat("speed", 2.0f));
    // NaN is refused before it reaches the disk, and the earlier value stays.
    EXPECT_FALSE(s.SetFloat("speed", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(s.GetFloat("speed"), 2.0f);
    EXPECT_EQ(platform::log::Count("key 'speed': NaN"), 1u);

    // A file-size limit makes the disk refuse the commit, as a full disk would.
    EXPECT_EXIT(WriteUnderFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
}

// Files on disk

// Builds a database with SQLite directly, the way a damaged or foreign file might look.
void MakeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void MakeStoreWithManyKeys(const std::string& path) {
    Store s = Store::Open(path);
    // The values alone take 300 * 40 = 12000 bytes, so the file reaches past offset 4096 * 2 + 8 =
    // 8200, where the damaged-page case writes.
    for (int i = 0; i < 300; ++i) s.SetString("key" + std::to_string(i), std::string(40, char('a' + i % 26)));
}

// make leaves a bad file at the given path, and reason is text that the resulting notice has to
// contain.
struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason; // part of the log line
};

// The table layout the store accepts. The cases built on it are wrong in a row and in nothing
// else, so the row check is what must catch them.
const char* kGoodTable = "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";

const CorruptCase kCorruptCases[] = {
    {"not a database",
     [](const std::string& p) {
         std::string junk;
         for (int i = 0; i < 300; ++i) junk += "this is not a store. ";
         WriteFile(p, junk);
         // A leftover log next to the bad file. If it stayed behind, SQLite could try to apply it
         // to the fresh store.
         WriteFile(p + "-wal", "stale log");
     },
     "not a readable store"},
    {"damaged page",
     [](const std::string& p) {
         MakeStoreWithManyKeys(p);
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         // With pages of 4096 bytes this is 8 bytes into the third page, so the start of the file
         // still looks like a healthy database.
         f.seekp(4096 * 2 + 8);
         f << std::string(200, '\xee');
     },
     ""},
    {"truncated",
     [](const std::string& p) {
         MakeStoreWithManyKeys(p);
         fs::resize_file(p, fs::file_size(p) / 2);
     },
     ""},
    {"another program's database", [](const std::string& p) { MakeDatabase(p, "CREATE TABLE scores (x);"); },
     "no store table"},
    {"wrong columns", [](const std::string& p) { MakeDatabase(p, "CREATE TABLE kv (key TEXT, value);"); },
     "wrong table layout"},
    {"unknown type",
     [](const std::string& p) {
         // The columns are right but 7 is not a type the store knows.
         MakeDatabase(p, (std::string(kGoodTable) + "INSERT INTO kv VALUES ('a', 7, 1);").c_str());
     },
     "malformed row (key 'a')"},
    {"rows out of key order (a damage the quick check misses; found by fuzzing)",
     [](const std::string& p) { fs::copy_file(VELMORA_FUZZ_CORPUS "/store/rows_out_of_key_order.sqlite", p); },
     "failed its integrity check"},
    {"int row holding text",
     [](const std::string& p) {
         // Type 0 marks a whole number, so the text 'x' contradicts its own row.
         MakeDatabase(p, (std::string(kGoodTable) + "INSERT INTO kv VALUES ('b', 0, 'x');").c_str());
     },
     "malformed row (key 'b')"},
};

TEST_F(StoreTest, CorruptFileIsMovedAsideAndReported) {
    platform::log::Quiet quiet;
    for (const CorruptCase& c : kCorruptCases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, so a file set aside earlier cannot be mistaken for
        // this one's.
        fs::remove_all(dir);
        fs::create_directory(dir);
        platform::log::Clear();
        c.make(path);
        const std::string original = ReadFile(path);
        // Both files are read before opening, because Open moves them. A case without a log gives
        // an empty string on both sides of the later comparison.
        const std::string wal = ReadFile(path + "-wal");

        Store s = Store::Open(path);
        const std::string& notice = s.ReplacedNotice();
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        // The text shown to the player is also the text logged, and it is logged once.
        EXPECT_EQ(platform::log::Count(notice), 1u) << notice;

        // The notice names the old file and where it went; the bytes are there as they were.
        const std::string prefix = path + ".corrupt-";
        size_t at = notice.find(prefix);
        ASSERT_NE(at, std::string::npos) << notice;
        EXPECT_NE(notice.find("'" + path + "'"), std::string::npos) << notice;
        // The new name is quoted in the notice, so it runs from the prefix up to the next quote
        // mark.
        const std::string aside = notice.substr(at, notice.find('\'', at) - at);
        // 15 characters: 8 for the date, the dash and 6 for the time.
        EXPECT_EQ(aside.size(), prefix.size() + 15) << aside; // YYYYMMDD-HHMMSS
        EXPECT_EQ(ReadFile(aside), original);
        EXPECT_EQ(ReadFile(aside + "-wal"), wal) << "the old log must move with its file";

        // The fresh store works and stays.
        EXPECT_FALSE(s.HasKey("key1"));
        EXPECT_TRUE(s.SetInt("fresh", 1));
        s.Close();
        Store again = Store::Open(path);
        // The replacement must itself pass the checks, or each start would set another file aside
        // and lose the progress again.
        EXPECT_EQ(again.ReplacedNotice(), "");
        EXPECT_EQ(again.GetInt("fresh"), 1);
    }
}

// Opens a healthy store while the disk refuses to grow any file (as a full one does); runs in a
// child process so the limit stays there.
[[noreturn]] void OpenOnFullDisk(const std::string& path) {
    platform::log::GetSettings().echo = false;
    signal(SIGXFSZ, SIG_IGN);
    rlimit tight {};
    getrlimit(RLIMIT_FSIZE, &tight);
    // With a limit of 1 byte practically no write can succeed, including those SQLite needs to set
    // up its log.
    tight.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &tight);
    Store s = Store::Open(path);
    // Values stay readable without a working disk. Saving() says that nothing is kept, and the
    // refused write must leave 5 in place.
    bool ok = s.ReplacedNotice() == "disk full: progress is not being saved" && s.GetInt("LevelOpen") == 5 &&
              s.GetString("name") == "Ayla" && !s.Saving() && !s.SetInt("LevelOpen", 6) && s.GetInt("LevelOpen") == 5;
    if (!ok) fprintf(stderr, "notice '%s', LevelOpen %d\n", s.ReplacedNotice().c_str(), s.GetInt("LevelOpen"));
    _exit(ok ? 0 : 1);
}

bool MovedAside(const fs::path& dir) {
    // Looks for the marker in any name, because the time stamp after it is not known beforehand.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

TEST_F(StoreTest, FaultsOfTheDiskOrPermissionsKeepTheFileAndItsValues) {
    platform::log::Quiet quiet;
    auto makeHealthy = [this] {
        Store s = Store::Open(path);
        ASSERT_TRUE(s.SetInt("LevelOpen", 5) && s.SetString("name", "Ayla"));
    };

    // A full disk: the good file stays where it is, the player is told, and with space again
    // every value is there.
    makeHealthy();
    // Taken after the helper's store has closed, so the file is at rest and can be compared byte
    // by byte.
    const std::string before = ReadFile(path);
    EXPECT_EXIT(OpenOnFullDisk(path), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(MovedAside(dir));
    EXPECT_EQ(ReadFile(path), before);
    {
        Store again = Store::Open(path);
        EXPECT_EQ(again.ReplacedNotice(), "");
        EXPECT_EQ(again.GetInt("LevelOpen"), 5);
        EXPECT_EQ(again.GetString("name"), "Ayla");
        // Leaves 6 in the file, which the read-only and link sections below expect. The sections
        // run in order and build on each other.
        EXPECT_TRUE(again.SetInt("LevelOpen", 6));
    }

    // A file its owner made read-only is read, never written, and keeps its mode.
    chmod(path.c_str(), 0400);
    const std::string readOnly = ReadFile(path);
    {
        Store s = Store::Open(path);
        // The text differs from that of a full disk, so the player learns the actual cause.
        EXPECT_EQ(s.ReplacedNotice(), "the save file is read-only: progress is not being saved");
        EXPECT_EQ(s.GetInt("LevelOpen"), 6);
        EXPECT_FALSE(s.SetInt("LevelOpen", 7));
    }
    EXPECT_EQ(Mode(path), 0400u);
    EXPECT_EQ(ReadFile(path), readOnly);
    EXPECT_FALSE(MovedAside(dir));

    // A store reached through a link works, and the target keeps the mode its owner gave it.
    chmod(path.c_str(), 0644);
    const std::string link = (dir / "link.sqlite").string();
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    {
        Store s = Store::Open(link);
        EXPECT_EQ(s.ReplacedNotice(), "");
        EXPECT_EQ(s.GetInt("LevelOpen"), 6);
        EXPECT_TRUE(s.SetInt("LevelOpen", 8));
    }
    // Here the mode is left alone, while a file opened directly under its own name is tightened to
    // 0600, as the next test shows.
    EXPECT_EQ(Mode(path), 0644u);
}

TEST_F(StoreTest, FolderAndFilesAreOwnerOnly) {
    // With this mask new folders would ordinarily get 0755 and files 0644, so the stricter modes
    // below must come from the store. The mask belongs to the whole process and is put back at the
    // end.
    const mode_t oldMask = umask(022);
    const fs::path nested = dir / "data" / "velmora";
    Store s = Store::Open((nested / "store.sqlite").string());
    EXPECT_TRUE(s.SetInt("coins", 1)); // the write brings the log file into being
    EXPECT_EQ(Mode(dir / "data"), 0700u);
    EXPECT_EQ(Mode(nested), 0700u);
    // The store is still open, which keeps the log and its index in place. They carry the same
    // player data, so they need the same protection.
    for (const char* name : {"store.sqlite", "store.sqlite-wal", "store.sqlite-shm"})
        EXPECT_EQ(Mode(nested / name), 0600u) << name;

    // A store file left readable by others is tightened when opened.
    WriteFile(path, "");
    // An empty file is valid to SQLite as a new database, so the store opens it in place and only
    // the mode is at fault.
    chmod(path.c_str(), 0644);
    Store loose = Store::Open(path);
    EXPECT_TRUE(loose.SetInt("coins", 1));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Mode(path + "-wal"), 0600u);
    umask(oldMask);
}

TEST_F(StoreTest, UnusableFolderGivesAClosedStoreThatRefusesWrites) {
    platform::log::Quiet quiet;
    WriteFile(dir / "file", "x");
    // The parent is a regular file, so no folder can be made there and the open has to fail
    // whatever the permissions are.
    Store s = Store::Open((dir / "file" / "store.sqlite").string()); // a file where a folder should be
    EXPECT_FALSE(s.IsOpen());
    EXPECT_NE(s.ReplacedNotice().find("progress is not being saved"), std::string::npos) << s.ReplacedNotice();
    EXPECT_FALSE(s.SetInt("coins", 1));
    // Getters of a closed store give the default instead of failing, so the game can run on
    // without saving.
    EXPECT_EQ(s.GetInt("coins"), 0);
    EXPECT_TRUE(platform::log::Contains("key 'coins' not saved"));
    EXPECT_FALSE(fs::exists(dir / "file.corrupt")) << "nothing is moved for a fault of the disk";
}

// Where the store lives

struct PathCase {
    const char* name;
    // nullopt means the option was not given and "" that it was given empty. Both must fall
    // through to the next source.
    std::optional<std::string> cli;
    const char* env; // VELMORA_STORE; nullptr leaves it unset
    const char* xdg; // XDG_DATA_HOME
    const char* want;
};

// Each row switches off one more source, in the order command line, VELMORA_STORE, XDG_DATA_HOME,
// HOME. Explicit paths are used as they are, while the two folders get a subfolder and file name
// added. A relative XDG_DATA_HOME is ignored, as the XDG standard requires.
const PathCase kPathCases[] = {
    {"command line wins", "/c/s.db", "/e/s.db", "/x", "/c/s.db"},
    {"environment next", std::nullopt, "/e/s.db", "/x", "/e/s.db"},
    {"empty command line ignored", "", "/e/s.db", "/x", "/e/s.db"},
    {"XDG data folder", std::nullopt, nullptr, "/x", "/x/velmora/store.sqlite"},
    {"empty environment ignored", std::nullopt, "", "/x", "/x/velmora/store.sqlite"},
    {"home when XDG unset", std::nullopt, nullptr, nullptr, "/home/p/.local/share/velmora/store.sqlite"},
    {"home when XDG relative", std::nullopt, nullptr, "rel", "/home/p/.local/share/velmora/store.sqlite"},
};

// setenv must not be given a null value, so null stands for "remove the variable" here.
void SetOrUnset(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEST(StorePath, ResolvesCommandLineThenEnvironmentThenDataFolder) {
    const char* names[] = {"VELMORA_STORE", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* v = getenv(names[i])) saved[i] = v;
    }

    setenv("HOME", "/home/p", 1);
    for (const PathCase& c : kPathCases) {
        SetOrUnset("VELMORA_STORE", c.env);
        SetOrUnset("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Store::ResolvePath(c.cli), c.want) << c.name;
    }
    // Puts the environment back for the tests that follow, including removing variables that were
    // not set before.
    for (int i = 0; i < 3; ++i) SetOrUnset(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

} // namespace
