#pragma once
// A content folder made for one test (manifest, scenes, templates, asset files),
// removed when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testing_support {

class TempContent {
public:
    TempContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-content-XXXXXX").string();
        if (mkdtemp(pattern.data())) root_ = pattern;
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::string& Root() const { return root_; }
    /// The folder's name, which starts every path that problems print.
    std::string Name() const { return std::filesystem::path(root_).filename().string(); }
    std::string Path(std::string_view rel) const { return (std::filesystem::path(root_) / rel).string(); }

    void Write(std::string_view rel, std::string_view text) const {
        std::filesystem::path p = std::filesystem::path(root_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::string root_;
};

} // namespace testing_support
