/*
 * Builds all the engine modules for one world and takes them down again. The constructor registers
 * content checks and asset loaders, reads the manifest, publishes the services, installs the
 * systems and finally creates the scene manager. Materials, textures and models are read through
 * the asset registry, and the render data gets them either by asking through callbacks or from a
 * sync step at the end of a frame. The modules live in one struct whose member order is also their
 * construction order. The destructor empties the world first and then withdraws every system and
 * service, because the world outlives the engine.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/anim/anim_assets.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/anim_system.h"
#include "platform/anim/pose_clips.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sound_assets.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/content_reader.h"
#include "platform/engine/desktop_controls.h"
#include "platform/engine/game_settings.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/physics_system.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/render_system.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

// Reads the whole file as text and parses it into a fresh Material. The two failure texts are
// written to follow a file name, as in "x cannot be opened".
LoadResult<Material> LoadMaterialFile(const std::string& path) {
    std::string text;
    if (!ReadContentFile(path, text)) return LoadResult<Material>::Fail("cannot be opened");
    Material m;
    if (!ParseMaterialJson(text, path, m)) return LoadResult<Material>::Fail("is not a valid material");
    return m;
}

// What the engine keeps of a texture file: its pixel size, read from the PNG header
// (the front end decodes the pixels itself when it draws).
struct TexturePixels {
    Vec2 size;
};

// Reads just the first 24 bytes: the 8-byte signature, then the header chunk's length and name,
// then width at byte 16 and height at byte 20. No pixel is decoded, so asking for a size stays
// cheap even for a large image.
LoadResult<TexturePixels> LoadTextureHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadResult<TexturePixels>::Fail("cannot be opened");
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file shorter than 24 bytes fails here on the byte count, before its zero-filled remainder
    // could be taken for a size.
    if (in.gcount() != static_cast<std::streamsize>(sizeof h) || !std::equal(kSignature, kSignature + 8, h) ||
        h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R')
        return LoadResult<TexturePixels>::Fail("is not a PNG image");
    // Big-endian, byte by byte, whatever the machine's own order.
    auto be32 = [&h](int at) {
        // Each byte is widened to uint32_t before the shift, since a byte of 0x80 or more moved up
        // 24 bits would not fit a signed int. The bytes 0, 0, 4, 0 give 4 * 256 = 1024.
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | uint32_t(h[at + 3]);
    };
    const uint32_t w = be32(16), ht = be32(20);
    if (w == 0 || ht == 0 || w > 16384 || ht > 16384)
        return LoadResult<TexturePixels>::Fail("has an image size of 0 or above 16384 pixels");
    return TexturePixels{Vec2{float(w), float(ht)}};
}

// Hands the materials and meshes that renderers name to the render model once they are read:
// after every scene change, and whenever renderers come or go (copies of templates).
class MaterialSync final : public FrameSystem {
public:
    MaterialSync(AssetRegistry& assets, RenderAssets& render, RenderSystem& renderers, SceneManager& scenes)
        : assets_(assets), render_(render), renderers_(renderers), scenes_(scenes) {}

    // Does its work only when the renderer count, the number of scenes entered or the materials
    // revision differs from the last pass; on other frames it costs three comparisons.
    void EndFrame(World&) override {
        size_t count = renderers_.Renderers().size();
        if (count == lastCount_ && scenes_.ScenesEntered() == lastScene_ && render_.MaterialsRevision() == lastRevision_)
            return;
        // The three marks are taken before the loop, so a revision that moves while the loop runs
        // brings another pass next frame.
        lastCount_ = count;
        lastScene_ = scenes_.ScenesEntered();
        lastRevision_ = render_.MaterialsRevision();
        for (Renderer* r : renderers_.Renderers()) {
            auto* mesh = dynamic_cast<MeshRenderer*>(r);
            if (!mesh) continue;
            for (MaterialAsset id : mesh->materials) {
                // Empty slots and materials the render model already holds are skipped. A material
                // that fails to load stays missing and is tried again on the next pass, not on
                // every frame.
                if (!id || render_.GetMaterial(id)) continue;
                if (!assets_.Load(AssetKind::Material, id.id)) continue;
                if (const Material* m = assets_.Get<Material>(id)) render_.SetMaterial(id, *m);
            }
            // Only renderers that name a mesh and have no built-in shape need a model from the
            // registry.
            if (mesh->mesh && mesh->Shape() == PrimitiveShape::None) {
                if (!render_.GetModel(mesh->mesh) && assets_.Load(AssetKind::Mesh, mesh->mesh.id))
                    if (const ModelPointer* model = assets_.Get<ModelPointer>(mesh->mesh)) render_.SetModel(mesh->mesh, *model);
                // Called on each pass, also when the model was already there or could not be
                // loaded.
                mesh->MeshLoaded();
            }
        }
    }

private:
    AssetRegistry& assets_;
    RenderAssets& render_;
    RenderSystem& renderers_;
    SceneManager& scenes_;
    // The largest values stand for "never run", so the first EndFrame makes a full pass even with
    // no renderers.
    size_t lastCount_ = SIZE_MAX;
    uint64_t lastScene_ = UINT64_MAX;
    uint64_t lastRevision_ = UINT64_MAX;
};

// Without the disk cache option the settings keep their default cache directory.
NavSystemSettings NavSettings(const EngineOptions& o) {
    NavSystemSettings s;
    if (o.navDiskCache) s.cacheDirectory = NavSystem::DefaultCacheDirectory(); // meshes kept by content hash
    return s;
}

} // namespace

// Each check runs the same parser the running game uses and throws the result away; what counts is
// the problems it adds to the list. The constructor registers them before it reads the manifest.
void AddEngineContentChecks(ContentLibrary& content) {
    content.AddFileCheck("animation", [](std::string_view text, const std::string& file, ProblemList& problems) {
        AnimationSet::FromJson(text, file, problems);
    });
    content.AddFileCheck("clips", [](std::string_view text, const std::string& file, ProblemList& problems) {
        PoseClips::Parse(text, file, problems);
    });
    content.AddFileCheck("materials", [](std::string_view text, const std::string& file, ProblemList& problems) {
        Material m;
        ParseMaterialJson(text, file, m, problems);
    });
    content.AddFileCheck("config/settings.json",
                         [](std::string_view text, const std::string& file, ProblemList& problems) {
                             Settings::Parse(text, file, problems);
                         });
}

// Members are built in the order they are declared and destroyed in reverse, so a member may only
// lean on those above it: clips on content, audio on clips, desktop on ui, audio and settings.
// Moving a declaration can break this even if the initialiser list stays the same.
struct Engine::Parts {
    explicit Parts(World& world, const EngineOptions& o)
        : content(o.assetsRoot),
          clips(content.Assets()),
          nav(NavSettings(o)),
          audio(clips),
          services(Settings::Load(o.assetsRoot + "/config/settings.json"),
                   o.desktopLinks ? UrlOpener::Desktop() : UrlOpener::Recording()),
          ownStore(o.store ? nullptr : std::make_unique<Store>(Store::OpenInMemory())),
          store(o.store ? o.store : ownStore.get()),
          desktop(ui, audio, settings) {
        (void)world;
    }

    ContentLibrary content;
    RegistryClips clips;
    RenderAssets renderAssets;
    PhysicsSystem physics;
    NavSystem nav;
    AnimSystem anim;
    TweenSystem tweens;
    RenderSystem render;
    UiSystem ui;
    AudioSystem audio;
    PlatformServices services;
    // Must stay above store, which takes its pointer from here when the caller gave no store. It
    // is null when the caller did, and the caller's store is never freed here.
    std::unique_ptr<Store> ownStore;
    Store* store;
    GameSettings settings;
    DesktopControls desktop;
    // Created at the end of the Engine constructor, once the systems are installed and the
    // services are set.
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<MaterialSync> materials;
    std::string manifestProblems;
};

Engine::Engine(World& world, const EngineOptions& options) : world_(world) {
    parts_ = std::make_unique<Parts>(world, options);
    Parts& p = *parts_;

    AddEngineContentChecks(p.content);
    RegisterAnimationSetLoader(p.content.Assets());
    RegisterPoseClipsLoader(p.content.Assets());
    RegisterModelLoader(p.content.Assets());
    p.content.Assets().RegisterLoader<Material>(AssetKind::Material, &LoadMaterialFile);
    p.content.Assets().RegisterLoader<TexturePixels>(AssetKind::Texture, &LoadTextureHeader);
    // The callback keeps a reference to the registry inside content, which is declared before
    // renderAssets and so outlives it. False tells the caller that `out` was not touched.
    p.renderAssets.SetMaterialSource([&assets = p.content.Assets()](MaterialAsset id, Material& out) {
        if (!assets.Load(AssetKind::Material, id.id)) return false;
        const Material* m = assets.Get<Material>(id);
        if (m) out = *m;
        return m != nullptr;
    });
    // A texture that can't be loaded gives a zero size; a loaded one is at least 1 by 1, because
    // the loader refuses a zero side.
    p.renderAssets.SetTextureSizeSource([&assets = p.content.Assets()](Texture t) {
        if (!assets.Load(AssetKind::Texture, t.id)) return Vec2{};
        const TexturePixels* px = assets.Get<TexturePixels>(t);
        return px ? px->size : Vec2{};
    });
    ProblemList problems;
    // A bad manifest does not stop construction. Each problem is logged and also kept, one per
    // line, for ManifestProblems(), so a caller can decide whether to go on.
    if (!p.content.LoadManifest(problems)) {
        for (const ContentProblem& problem : problems) {
            std::string line = FormatProblem(problem);
            LOG_ERROR("%s", line.c_str());
            p.manifestProblems += line + "\n";
        }
    }

    world.SetService<Store>(p.store);
    world.SetService<AssetRegistry>(&p.content.Assets());
    world.SetService<RenderAssets>(&p.renderAssets);
    // Frame order within a step follows registration: input-driven systems first
    // (interface clicks, pointer picking), then physics, then what advances after routines.
    p.ui.Install(world);
    p.desktop.Install(world); // after the interface's clicks, before every component's Update
    p.physics.Install(world);
    p.nav.Install(world);
    p.anim.Install(world);
    p.tweens.Install(world);
    p.render.Install(world);
    p.audio.Attach(world);
    p.services.Install(world);
    // Bind comes before Load, because Load carries the values out at once through these pointers:
    // it needs the audio system, the input and the application in place.
    p.settings.Bind(p.store, &p.audio, &world.Input(), &p.services.application);
    p.settings.Load();
    world.SetService<GameSettings>(&p.settings);
    // The world holds the address of the settings' own quality object. Later changes assign into
    // that object, so the service needs no new registration.
    world.SetService<RenderQuality>(&p.settings.Quality());
    p.scenes = std::make_unique<SceneManager>(world, p.content);
    p.materials = std::make_unique<MaterialSync>(p.content.Assets(), p.renderAssets, p.render, *p.scenes);
    world.AddSystem(*p.materials);
}

// Undoes the constructor roughly backwards. The parts themselves are freed after this body, when
// nothing in the world points at them any more.
Engine::~Engine() {
    Parts& p = *parts_;
    // Components still find their systems while they are told they are going.
    world_.Clear();
    // The sync step goes before the scene manager it holds a reference to.
    world_.RemoveSystem(*p.materials);
    p.scenes.reset();
    world_.SetService<RenderQuality>(nullptr);
    world_.SetService<GameSettings>(nullptr);
    p.services.Uninstall(world_);
    p.audio.Detach(world_);
    p.render.Uninstall(world_);
    p.tweens.Uninstall(world_);
    p.anim.Uninstall(world_);
    p.nav.Uninstall(world_);
    p.physics.Uninstall(world_);
    p.desktop.Uninstall(world_);
    p.ui.Uninstall(world_);
    // These three services go last, so they can still be looked up while the systems are being
    // uninstalled.
    world_.SetService<Store>(nullptr);
    world_.SetService<AssetRegistry>(nullptr);
    world_.SetService<RenderAssets>(nullptr);
}

// The references handed out from here on point into the parts and are good until the engine is
// destroyed.
ContentLibrary& Engine::Content() { return parts_->content; }
SceneManager& Engine::Scenes() { return *parts_->scenes; }
Store& Engine::GetStore() { return *parts_->store; }
RenderSystem& Engine::Render() { return parts_->render; }
RenderAssets& Engine::RenderData() { return parts_->renderAssets; }
UiSystem& Engine::Ui() { return parts_->ui; }
AudioSystem& Engine::Audio() { return parts_->audio; }
PlatformServices& Engine::Services() { return parts_->services; }
GameSettings& Engine::Settings() { return parts_->settings; }
DesktopControls& Engine::Desktop() { return parts_->desktop; }
PhysicsSystem& Engine::Physics() { return parts_->physics; }
NavSystem& Engine::Nav() { return parts_->nav; }
const std::string& Engine::ManifestProblems() const { return parts_->manifestProblems; }

} // namespace platform
