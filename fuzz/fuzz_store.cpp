// The store opener on damaged database files: the input is the file as found on disk. Whatever
// it holds, opening must not crash; a store that opens must read, take a write and reopen.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path dir = fuzz::Scratch() / "store";
    std::error_code ec;
    fuzz::fs::remove_all(dir, ec); // files moved aside by the last input too
    fuzz::Write(dir / "store.sqlite", {reinterpret_cast<const char*>(data), size});
    const std::string path = (dir / "store.sqlite").string();
    {
        platform::Store s = platform::Store::Open(path);
        (void)s.GetInt("LevelOpen");
        (void)s.GetString("name");
        if (s.Saving() && !s.SetInt("fuzz", 7)) __builtin_trap(); // a working store takes a write
    }
    platform::Store again = platform::Store::Open(path);
    if (again.Saving() && again.GetInt("fuzz") != 7 && again.ReplacedNotice().empty()) __builtin_trap();
    return 0;
}
