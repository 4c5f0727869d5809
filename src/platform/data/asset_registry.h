#pragma once
// Content assets by name: sounds, sprites, textures, materials, animation sets,
// curves, meshes and fonts.
//
// Each kind lives in its own folder under the content folder (sounds/,
// sprites/, ...); an asset's name is its path inside that folder without the
// extension ("weapons/rifle_shot"). Scenes name assets; the loader turns the
// names into the small ids that designer fields hold (Asset<K>::id, 0 = none).
// The modules that own the data (audio, animation, rendering) register a loader
// per kind and read the loaded payloads back by id.
//
// Thread use: Mount/Add and loader registration happen at start-up on the main
// thread; Exists() may then be called from a loading thread; everything else is
// main-thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/reflect/asset_ref.h"

namespace platform {

/// What a loader returns: the payload, or the reason it could not be read.
template <class T>
struct LoadResult {
    std::optional<T> value;
    std::string error;

    LoadResult(T v) : value(std::move(v)) {} // NOLINT: a payload converts to success
    static LoadResult Fail(std::string why) {
        LoadResult r;
        r.error = std::move(why);
        return r;
    }

private:
    LoadResult() = default;
};

class AssetRegistry {
public:
    AssetRegistry();
    ~AssetRegistry();
    AssetRegistry(const AssetRegistry&) = delete;
    AssetRegistry& operator=(const AssetRegistry&) = delete;

    /// Folder of a kind under the content folder ("sounds", "sprites", ...).
    static const char* FolderOf(AssetKind kind);

    /// Records every file under `root`'s kind folders. Returns how many it found.
    size_t Mount(const std::string& root);
    /// Records one asset by hand (generated content, tests).
    void Add(AssetKind kind, std::string_view name, std::string path);
    /// True when an asset of this kind and name is on disk (or was added).
    bool Exists(AssetKind kind, std::string_view name) const;

    /// The id of a known asset, assigned on first use; 0 when there is no such asset.
    uint32_t Resolve(AssetKind kind, std::string_view name);
    template <AssetKind K>
    Asset<K> Find(std::string_view name) {
        return Asset<K>{Resolve(K, name)};
    }
    /// Name and file of an id; "" for 0 or an unknown id.
    const std::string& NameOf(AssetKind kind, uint32_t id) const;
    const std::string& PathOf(AssetKind kind, uint32_t id) const;

    /// Registers how payloads of `kind` are read; replaces an earlier loader of the kind.
    template <class T>
    void RegisterLoader(AssetKind kind, std::function<LoadResult<T>(const std::string& path)> load) {
        SetLoader(kind, std::type_index(typeid(T)),
                  [load = std::move(load)](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                      LoadResult<T> r = load(path);
                      if (!r.value) {
                          error = r.error.empty() ? std::string("could not be read") : r.error;
                          return nullptr;
                      }
                      return std::make_shared<T>(std::move(*r.value));
                  });
    }
    bool HasLoader(AssetKind kind) const;

    /// Reads the payload of `id` if its kind has a loader and it is not loaded yet. False (with
    /// one log line naming the asset, its file and the reason) when the loader failed; the
    /// failure is remembered, so it is reported once. Cost: the loader's, once.
    bool Load(AssetKind kind, uint32_t id);
    /// The loaded payload, or nullptr (not loaded, failed, no loader, or T is not its type).
    template <class T, AssetKind K>
    const T* Get(Asset<K> asset) const {
        return static_cast<const T*>(Payload(K, asset.id, std::type_index(typeid(T))));
    }

private:
    using Loader = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
    struct Entry {
        std::string name;
        std::string path;
        std::shared_ptr<void> payload;
        bool tried = false;
    };
    struct Kind {
        std::unordered_map<std::string, std::string> files; // name -> path
        std::unordered_map<std::string, uint32_t> ids;      // name -> id
        std::vector<Entry> entries;                         // id - 1
        Loader loader;
        std::optional<std::type_index> payloadType;
    };

    void SetLoader(AssetKind kind, std::type_index type, Loader loader);
    const void* Payload(AssetKind kind, uint32_t id, std::type_index type) const;
    Kind* KindOf(AssetKind kind);
    const Kind* KindOf(AssetKind kind) const;

    mutable std::mutex filesMutex_; // guards Kind::files (Exists from a loading thread)
    std::vector<Kind> kinds_;
};

} // namespace platform
