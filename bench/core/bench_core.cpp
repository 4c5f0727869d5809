// Engine core: per-frame dispatch, tag look-up, routines, template copies, the deterministic maths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/det_math.h"
#include "platform/core/indexed_list.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

using namespace platform;

namespace {

struct Empty : Component {
    void Update() override {}
};

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() {}
};

// Baseline: the same number of virtual calls through a vector of pointers.
void BM_Baseline_VirtualCalls10k(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objs;
    for (int i = 0; i < 10000; ++i) objs.push_back(std::make_unique<Plain>());
    for (auto _ : state)
        for (auto& o : objs) {
            o->Update();
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Baseline_VirtualCalls10k);

// A whole frame of 10,000 components with an empty Update (items = component calls).
void BM_FrameOfEmptyUpdates10k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("o").AddComponent<Empty>();
    world.Frame(1 / 60.f);
    for (auto _ : state) world.Frame(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOfEmptyUpdates10k);

// Baseline: finding 100 tagged objects among 100,000 by walking every object.
void BM_Baseline_TagScan100k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 100000; ++i) {
        GameObject& o = world.CreateObject("o");
        if (i % 1000 == 0) o.SetTag("Enemy");
    }
    std::vector<GameObject*> out;
    for (auto _ : state) {
        out.clear();
        world.ForEachObject([&](GameObject& o) {
            if (o.CompareTag("Enemy") && o.ActiveInHierarchy()) out.push_back(&o);
        });
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Baseline_TagScan100k);

void BM_TagIndex100of100k(benchmark::State& state) {
    World world;
    for (int i = 0; i < 100000; ++i) {
        GameObject& o = world.CreateObject("o");
        if (i % 1000 == 0) o.SetTag("Enemy");
    }
    std::vector<GameObject*> out;
    for (auto _ : state) {
        world.FindAllWithTag("Enemy", out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TagIndex100of100k);

struct Waiter : Component {
    Routine Wait() { co_await WaitSeconds(1e9f); }
};

// Baseline: a frame of the same 10,000 objects with no routines.
void BM_Baseline_FrameNoRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("o").AddComponent<Waiter>();
    for (auto _ : state) world.Frame(1 / 60.f);
}
BENCHMARK(BM_Baseline_FrameNoRoutines);

// A frame with 10,000 routines waiting (items = waiting routines).
void BM_FrameWith10kWaitingRoutines(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        Waiter& w = world.CreateObject("o").AddComponent<Waiter>();
        w.StartRoutine(w.Wait());
    }
    for (auto _ : state) world.Frame(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10kWaitingRoutines);

struct Part : Component {
    float value = 1;
};

// Baseline: creating and destroying 20 plain objects through the world.
void BM_Baseline_Create20Objects(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        GameObject& root = world.CreateObject("root");
        for (int i = 0; i < 19; ++i) world.CreateObject("part", &root.GetTransform());
        world.Destroy(&root);
        world.Frame(0);
    }
}
BENCHMARK(BM_Baseline_Create20Objects);

// Copy of a 20-object template (one component each) and its destruction.
void BM_CopyAndDestroy20ObjectTemplate(benchmark::State& state) {
    World world;
    GameObject& tpl = world.CreateTemplate("Enemy");
    tpl.AddComponent<Part>();
    for (int i = 0; i < 19; ++i) {
        GameObject& p = world.CreateTemplate("part");
        p.AddComponent<Part>();
        p.GetTransform().SetParent(&tpl.GetTransform());
    }
    for (auto _ : state) {
        GameObject* copy = world.Instantiate(tpl, {1, 2, 3}, Quat::Identity());
        world.Destroy(copy);
        world.Frame(0);
    }
}
BENCHMARK(BM_CopyAndDestroy20ObjectTemplate);

// Baseline: 1,000 components each checking a flag of its own, as the old per-component
// "told already" bits did.
void BM_Baseline_FaultFlags1k(benchmark::State& state) {
    std::vector<uint32_t> told(1000, 1);
    for (auto _ : state) {
        int logged = 0;
        for (uint32_t& t : told) {
            if (!(t & 1)) ++logged;
            t |= 1;
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(logged);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Baseline_FaultFlags1k);

// 1,000 components reporting a fault they told already, as per-frame callers do (items = reports).
void BM_FaultsToldAgain1k(benchmark::State& state) {
    log::Quiet quiet;
    World world;
    std::vector<Component*> owners;
    for (int i = 0; i < 1000; ++i) owners.push_back(&world.CreateObject("o").AddComponent<Empty>());
    for (Component* c : owners) world.Faults().Report(*c, "target", "is not set");
    log::Clear();
    for (auto _ : state)
        for (Component* c : owners) benchmark::DoNotOptimize(world.Faults().Report(*c, "target", "is not set"));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FaultsToldAgain1k);

struct Listed {
    ListSlot slot;
};

// Baseline: appending 1,000 pointers to a vector and clearing it.
void BM_Baseline_VectorPushClear1k(benchmark::State& state) {
    std::vector<Listed> items(1000);
    std::vector<Listed*> list;
    list.reserve(1000);
    for (auto _ : state) {
        for (Listed& i : items) list.push_back(&i);
        benchmark::DoNotOptimize(list.data());
        list.clear();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Baseline_VectorPushClear1k);

// A system's list: 1,000 components added, then removed in a scattered order (items = adds + removes).
void BM_IndexedListAddRemove1k(benchmark::State& state) {
    std::vector<Listed> items(1000);
    IndexedList<Listed> list;
    list.Reserve(1000);
    for (auto _ : state) {
        for (Listed& i : items) list.Add(i, i.slot);
        for (size_t k = 0; k < items.size(); ++k) {
            Listed& i = items[(k * 7919) % items.size()];
            list.Remove(i, i.slot);
        }
        benchmark::DoNotOptimize(list.Size());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_IndexedListAddRemove1k);

// Baseline: the C library's sin, atan2 and exp over 1,000 angles (items = values).
template <class Sin, class Atan2, class Exp>
void TranscendentalRound(benchmark::State& state, Sin sin, Atan2 atan2, Exp exp) {
    std::vector<float> xs(1000);
    for (size_t i = 0; i < xs.size(); ++i) xs[i] = -6.0f + 12.0f * float(i) / float(xs.size());
    for (auto _ : state) {
        float sum = 0;
        for (float x : xs) sum += sin(x) + atan2(x, 1.5f) + exp(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
void BM_Baseline_LibmSinAtan2Exp1k(benchmark::State& state) {
    TranscendentalRound(state, [](float x) { return std::sin(x); }, [](float y, float x) { return std::atan2(y, x); },
                        [](float x) { return std::exp(x); });
}
BENCHMARK(BM_Baseline_LibmSinAtan2Exp1k);

// The same through the maths that round alike on every processor.
void BM_DetMathSinAtan2Exp1k(benchmark::State& state) {
    TranscendentalRound(state, [](float x) { return detmath::Sin(x); }, [](float y, float x) { return detmath::Atan2(y, x); },
                        [](float x) { return detmath::Exp(x); });
}
BENCHMARK(BM_DetMathSinAtan2Exp1k);

} // namespace
