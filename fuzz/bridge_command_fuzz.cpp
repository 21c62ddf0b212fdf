// Arbitrary MQTT command payloads and topics for every entity kind: a command comes out only
// inside its entity's range, and a refusal always says why.
#include "bridge/entities.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fenno::bridge;
    static const std::vector<Entity>* entities = [] {
        AmplifierModel m;
        m.id = "fuzz";
        m.maxVolume[0] = 60;
        m.zwave = true;
        m.plugs = {{2, false, "a"}, {3, true, "b"}};
        m.scenes = {0, 5};
        return new std::vector<Entity>(BuildEntities(m));
    }();
    if (size == 0) return 0;
    const Entity& e = (*entities)[data[0] % entities->size()];
    const std::string payload(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string why;
    if (auto c = ParseCommand(e, payload, why)) {
        if (c->kind != e.kind || c->index != e.index) std::abort();
        if (e.kind != EntityKind::Scene && (c->value < e.min || c->value > e.max)) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    // The same bytes as a topic: only one of ours names an object, and never with a '/'.
    static const Topics topics({"fenno", "homeassistant"}, "fuzz");
    const std::string object = topics.ObjectOfSet(payload);
    if (object.find('/') != std::string::npos) std::abort();
    if (!object.empty() && topics.Set(object) != payload) std::abort();
    return 0;
}
