/*
 * Turns files on disk into small ids and, on request, into loaded payloads. Mount and Add fill a
 * name-to-path map for each kind, Resolve copies a path from it into a numbered entry, Load runs
 * the kind's loader on that entry, and Payload hands the result back. A name must therefore be
 * recorded before Resolve can give it an id, and Load must succeed before Payload has anything to
 * return. The mutex covers only the path maps; ids, entries and loaders are touched without it.
 */
#include "platform/data/asset_registry.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

// A kind's enum value is its index in this table, so the table must be as long as Count.
AssetRegistry::AssetRegistry() : kinds_(static_cast<size_t>(AssetKind::Count)) {}
AssetRegistry::~AssetRegistry() = default;

const char* AssetRegistry::FolderOf(AssetKind kind) {
    switch (kind) {
    case AssetKind::Sound: return "sounds";
    case AssetKind::Sprite: return "sprites";
    case AssetKind::Texture: return "textures";
    case AssetKind::Material: return "materials";
    case AssetKind::AnimationSet: return "animation";
    case AssetKind::Curve: return "curves";
    case AssetKind::Mesh: return "meshes";
    case AssetKind::Font: return "fonts";
    case AssetKind::PoseClips: return "clips";
    case AssetKind::None:
    case AssetKind::Count: break;
    }
    return "";
}

AssetRegistry::Kind* AssetRegistry::KindOf(AssetKind kind) {
    // None, Count and anything past it give nullptr, which each caller turns into its own empty
    // answer (0, false, nullptr or "").
    if (kind == AssetKind::None || kind >= AssetKind::Count) return nullptr;
    return &kinds_[static_cast<size_t>(kind)];
}

const AssetRegistry::Kind* AssetRegistry::KindOf(AssetKind kind) const {
    return const_cast<AssetRegistry*>(this)->KindOf(kind);
}

size_t AssetRegistry::Mount(const std::string& root) {
    size_t found = 0;
    for (size_t k = 1; k < static_cast<size_t>(AssetKind::Count); ++k) {
        AssetKind kind = static_cast<AssetKind>(k);
        fs::path folder = fs::path(root) / FolderOf(kind);
        std::error_code ec;
        // A kind without a folder is simply skipped; the error code keeps the test from throwing.
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        std::sort(files.begin(), files.end()); // the same name from two extensions: the first in order wins
        for (const fs::path& file : files) {
            // For the folder "sounds", the file "sounds/weapons/shot.wav" becomes "weapons/shot":
            // only the last extension goes, and generic_string keeps '/' as the separator on every
            // platform.
            fs::path rel = file.lexically_relative(folder);
            rel.replace_extension();
            std::string name = rel.generic_string();
            if (name.empty() || name.front() == '.') continue;
            // Names from an earlier Mount or Add count too, so what was recorded first stays, and
            // ignored files are not in the returned count.
            if (Exists(kind, name)) {
                LOG_WARN("Assets: two %s files are named '%s'; using the first, ignoring '%s'", AssetKindName(kind),
                         name.c_str(), file.string().c_str());
                continue;
            }
            Add(kind, name, file.string());
            ++found;
        }
    }
    return found;
}

void AssetRegistry::Add(AssetKind kind, std::string_view name, std::string path) {
    Kind* k = KindOf(kind);
    if (!k) return;
    std::lock_guard lock(filesMutex_);
    // Replaces the path of a name already recorded. An id that Resolve gave out earlier keeps the
    // path it copied then.
    k->files[std::string(name)] = std::move(path);
}

bool AssetRegistry::Exists(AssetKind kind, std::string_view name) const {
    const Kind* k = KindOf(kind);
    if (!k) return false;
    std::lock_guard lock(filesMutex_);
    return k->files.find(std::string(name)) != k->files.end();
}

uint32_t AssetRegistry::Resolve(AssetKind kind, std::string_view name) {
    Kind* k = KindOf(kind);
    if (!k || name.empty()) return 0;
    std::string key(name);
    if (auto it = k->ids.find(key); it != k->ids.end()) return it->second;
    std::string path;
    {
        std::lock_guard lock(filesMutex_);
        auto f = k->files.find(key);
        // A miss is not remembered, so the name resolves once a later Add records it.
        if (f == k->files.end()) return 0;
        path = f->second;
    }
    k->entries.push_back({key, std::move(path), nullptr, false});
    // The size after the push is the id: the first asset resolved sits at entries[0] and gets id
    // 1, which leaves 0 free to mean none.
    uint32_t id = static_cast<uint32_t>(k->entries.size());
    k->ids.emplace(std::move(key), id);
    return id;
}

const std::string& AssetRegistry::NameOf(AssetKind kind, uint32_t id) const {
    static const std::string none;
    const Kind* k = KindOf(kind);
    // The reference returned points into the entry list, so it must not be held across a Resolve
    // that adds an entry of this kind.
    if (!k || id == 0 || id > k->entries.size()) return none;
    return k->entries[id - 1].name;
}

const std::string& AssetRegistry::PathOf(AssetKind kind, uint32_t id) const {
    static const std::string none;
    const Kind* k = KindOf(kind);
    if (!k || id == 0 || id > k->entries.size()) return none;
    return k->entries[id - 1].path;
}

void AssetRegistry::SetLoader(AssetKind kind, std::type_index type, Loader loader) {
    Kind* k = KindOf(kind);
    if (!k) return;
    k->loader = std::move(loader);
    k->payloadType = type;
    // Payloads read by an earlier loader may be of another type: read them again.
    for (Entry& e : k->entries) {
        e.payload.reset();
        // Also lets ids that were passed to Load before any loader existed be read by the new one.
        e.tried = false;
    }
}

bool AssetRegistry::HasLoader(AssetKind kind) const {
    const Kind* k = KindOf(kind);
    return k && k->loader;
}

bool AssetRegistry::Load(AssetKind kind, uint32_t id) {
    Kind* k = KindOf(kind);
    if (!k || id == 0 || id > k->entries.size()) return false;
    Entry& e = k->entries[id - 1];
    // Later calls repeat the first outcome without running the loader; a kind with no loader
    // counts as a success.
    if (e.tried) return e.payload != nullptr || !k->loader;
    // Set before the loader runs, so a failed read is neither retried nor logged again until
    // SetLoader clears it.
    e.tried = true;
    if (!k->loader) return true;
    std::string error;
    e.payload = k->loader(e.path, error);
    if (!e.payload) {
        LOG_ERROR("Assets: %s '%s' (%s): %s; it stays empty", AssetKindName(kind), e.name.c_str(),
                  e.path.c_str(), error.c_str());
        return false;
    }
    return true;
}

const void* AssetRegistry::Payload(AssetKind kind, uint32_t id, std::type_index type) const {
    const Kind* k = KindOf(kind);
    // Get casts the returned pointer to its type without a check of its own, so a type other than
    // the registered one must give nullptr here.
    if (!k || id == 0 || id > k->entries.size() || k->payloadType != type) return nullptr;
    return k->entries[id - 1].payload.get();
}

} // namespace platform
