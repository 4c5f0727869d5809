/*
 * Supplies two component types and the JSON text that uses them, generated in code so that the
 * benchmarks need no asset files. The level text names the template for its zombies, and both
 * texts refer to objects by slash-separated paths of names. Object names, paths, type names and
 * field names therefore have to change together.
 */
#pragma once
// A level-sized scene for the content benchmarks: 1,000 objects in rows of
// crates and enemies, each enemy a copy of a five-object template, every
// object with components whose fields reference other objects.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/reflect/type_registry.h"

namespace bench_content {

struct Crate : platform::Component {
    int32_t hits = 3;
    float mass = 1;
    std::string label;
    platform::Vec3 spin;
    platform::ObjectRef next;
    static void Describe(platform::TypeBuilder<Crate>& t) {
        // These strings are the keys used under "fields" in the JSON below; renaming a member
        // alone leaves the text valid, renaming a string does not.
        t.Field("hits", &Crate::hits).Field("mass", &Crate::mass).Field("label", &Crate::label)
            .Field("spin", &Crate::spin).Field("next", &Crate::next);
    }
};

struct Enemy : platform::Component {
    int32_t lives = 2;
    float speed = 3;
    platform::ObjectRef target;
    platform::ObjectRef weapon;
    platform::ComponentRef<Crate> cover;
    std::vector<platform::ObjectRef> waypoints;
    static void Describe(platform::TypeBuilder<Enemy>& t) {
        t.Field("lives", &Enemy::lives).Field("speed", &Enemy::speed).Field("target", &Enemy::target)
            .Field("weapon", &Enemy::weapon).Field("cover", &Enemy::cover).Field("waypoints", &Enemy::waypoints);
    }
};

/// templates/Zombie.json: a root and four parts.
inline const char* ZombieTemplate() {
    // The root has no "name" key, yet the weapon path starts with "Zombie", the name of the file
    // the text is saved under and the one the level's "template" entries use.
    return R"({"tag": "Enemy", "layer": 15, "components": [
  {"type": "BenchEnemy", "fields": {"lives": 2, "speed": 3.5, "weapon": "Zombie/Hand/Weapon"}}],
  "children": [
    {"name": "Body", "components": [{"type": "BenchCrate", "fields": {"label": "body"}}]},
    {"name": "Head", "position": [0, 1.7, 0]},
    {"name": "Hand", "position": [0.4, 1.2, 0], "children": [{"name": "Weapon"}]}]})";
}

/// 500 crates in 50 rows, 100 zombie copies (500 objects): 1,000 objects.
inline std::string LevelScene() {
    std::string s = R"({"name": "bench", "objects": [)";
    for (int row = 0; row < 50; ++row) {
        if (row) s += ",\n";
        std::string r = std::to_string(row);
        // In these raw strings the bracket just before a closing quote ends the literal and is not
        // part of the JSON. For row 2 this yields "name": "Row2" and "position": [0, 0, 2].
        s += R"({"name": "Row)" + r + R"(", "position": [0, 0, )" + r + R"(], "children": [)";
        for (int i = 0; i < 10; ++i) {
            if (i) s += ",";
            std::string n = std::to_string(i);
            // The "next" references form a ring within each row: Row2/Crate3 points to
            // Row2/Crate4, and Crate9 wraps to Crate0. All but the last point to a crate that
            // comes later in the text.
            s += R"({"name": "Crate)" + n + R"(", "tag": "Crate", "position": [)" + n +
                 R"(, 0, 0], "components": [{"type": "BenchCrate", "fields": {"hits": )" + n +
                 R"(, "mass": 2.5, "label": "crate", "spin": [0, 90, 0], "next": "Row)" + r + "/Crate" +
                 std::to_string((i + 1) % 10) + R"("}}]})";
        }
        s += "]}";
    }
    for (int z = 0; z < 100; ++z) {
        std::string n = std::to_string(z);
        // 100 zombies share 50 rows for cover, so zombies 23 and 73 both name Row23/Crate3.
        std::string row = std::to_string(z % 50);
        // The leading comma needs no first-item check, since the rows always come before it.
        s += R"(,
{"template": "Zombie", "name": "Zombie)" + n + R"(", "position": [)" + n + R"(, 0, -5],
 "components": [{"type": "BenchEnemy", "fields": {"lives": 4, "target": "Row0/Crate0", "cover": "Row)" + row +
             R"(/Crate3", "waypoints": ["Row1/Crate1", "Row2/Crate2", "Row3/Crate3"]}}]})";
    }
    return s + "]}";
}

} // namespace bench_content
