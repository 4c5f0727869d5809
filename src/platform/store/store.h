#pragma once
// The game's persistent key-value store: progress, settings, unlocks.
//
// Each key holds one int, float or string. Reads come from an in-memory copy;
// every write that changes something is committed to disk before it returns,
// so a crash or a kill loses nothing that was acknowledged. A store file whose
// content is damaged is moved aside (never deleted) and a fresh one is started.
// A file the disk or its permissions keep from being written (disk full,
// read-only, no permission, I/O error) is never moved: its values are read,
// nothing is saved, the player is told why, and saving is tried again now and
// then during the run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Store {
public:
    /// `$XDG_DATA_HOME/velmora/store.sqlite`, else `~/.local/share/velmora/store.sqlite`.
    static std::string DefaultPath();
    /// The path to open: `cliPath` (from --store) if given, else $VELMORA_STORE, else DefaultPath().
    static std::string ResolvePath(std::optional<std::string> cliPath);

    /// Opens or creates the store at `path`, creating missing folders (0700); files are 0600.
    /// A corrupt or unreadable file is moved aside and a fresh store started: see ReplacedNotice().
    /// Cost: reads the whole file once (integrity check and load).
    static Store Open(const std::string& path);
    /// The same through a named SQLite file system layer (tests that simulate power loss).
    static Store Open(const std::string& path, const char* vfs);
    /// A store that lives only in memory and is gone when closed (tests, tools).
    static Store OpenInMemory();

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    /// Closes the store (see Close()).
    ~Store();

    /// The key's value, or 0 when the key is absent or holds another type. Cost: one hash look-up.
    int GetInt(std::string_view key) const;
    /// The key's value, or 0.0f when the key is absent or holds another type. Cost: one hash look-up.
    float GetFloat(std::string_view key) const;
    /// The key's value, or "" when absent or of another type; valid until the key is next written.
    const std::string& GetString(std::string_view key) const;
    /// True when the key holds a value of any type (tools and tests; game code reads defaults).
    bool HasKey(std::string_view key) const;

    /// Stores `value` under `key`, replacing any value of another type; committed to disk before it
    /// returns. False (with one log line) when the commit failed: the old value then stays.
    /// Cost: a synced disk commit (about a millisecond) when the value changes; writing the value
    /// the key already holds is a hash look-up that touches neither disk nor heap.
    bool SetInt(std::string_view key, int value);
    /// As SetInt. NaN is refused (false, one log line) because it can't be stored.
    bool SetFloat(std::string_view key, float value);
    /// As SetInt.
    bool SetString(std::string_view key, std::string_view value);

    /// The file this store was opened from; empty for an in-memory store.
    const std::string& Path() const;
    /// Non-empty when Open() could not use the existing file: says where the old file went, or
    /// why progress is not being saved. The front end shows it to the player once.
    const std::string& ReplacedNotice() const;
    /// The latest notice for the player (the one above, or one from a write that failed mid-run:
    /// "disk full: progress is not being saved"); NoticeSerial() grows with each new one.
    const std::string& Notice() const;
    uint64_t NoticeSerial() const;
    /// True while writes reach the disk.
    bool Saving() const;
    /// Number of commits made since opening (tests and tools).
    uint64_t CommitCount() const;
    /// A digest of every change written since opening, in the order written (a recorded run's
    /// state hash folds it in, so a replay that saves something else shows). 0 before any write.
    uint64_t WriteDigest() const;
    /// Starts the digest again from 0 (a replay's store, once its recorded contents are in).
    void RestartWriteDigest();
    /// Every key and its value as text ("i 3", "f 0x1.8p+1", "s text"), sorted by key: what a
    /// recording keeps so its replay starts from the same store.
    std::vector<std::pair<std::string, std::string>> Entries() const;
    /// Writes one entry in the form Entries() gives; false when the form is not one of those.
    bool SetEntry(std::string_view key, std::string_view typedValue);
    /// True until Close(); a closed store reads defaults and refuses writes.
    bool IsOpen() const;
    /// Checkpoints the write-ahead log into the main file and closes it. Safe to call twice.
    void Close();

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
