#include "state/StoredKeys.h"

#include "platform/store/store.h"

namespace game {

std::string NumberedKey(std::string_view prefix, int n) {
    std::string key(prefix);
    key += std::to_string(n);
    return key;
}

std::string NamedKey(IntKeyFamily f, std::string_view name) {
    std::string key(f.prefix);
    key += name;
    return key;
}

// Every key of the catalogue reads 0 when absent, which is also what the store
// gives for an absent key or one of another type.
int32_t Read(const platform::Store& store, IntKey key) { return store.GetInt(key.text); }
float Read(const platform::Store& store, FloatKey key) { return store.GetFloat(key.text); }

int32_t ReadInt(const platform::Store& store, std::string_view key) { return store.GetInt(key); }

bool Write(platform::Store& store, IntKey key, int32_t value) { return store.SetInt(key.text, value); }
bool Write(platform::Store& store, FloatKey key, float value) { return store.SetFloat(key.text, value); }
bool WriteInt(platform::Store& store, std::string_view key, int32_t value) { return store.SetInt(key, value); }

} // namespace game
