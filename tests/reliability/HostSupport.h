// The built module through the simulated host: loaded through its exported
// entry points, instances driven as the host library would, every render
// followed by the output check.
#pragma once

#include "GroupSupport.h"
#include "StateSupport.h"

#include "HostEnv.h"
#include "simhost/EditorWindow.h"
#include "simhost/SimHost.h"

#include <memory>

#include "harness/AllocCounter.h"

namespace rel {

constexpr OSType kRTMN = simhost::fourCC("RTMN");
constexpr OSType kRTST = simhost::fourCC("RTST");
constexpr OSType kPluginChunk = simhost::fourCC("TwVb");
constexpr int32_t kChunkHeader = 56;

/// Deletes an instance, counting one create/destroy pair made through the
/// module's entry points (the "instantiations" of the load figure).
struct CountingDelete {
    void operator()(simhost::Instance* instance) const
    {
        delete instance;
        ++figures().instances;
    }
};
using HostInstance = std::unique_ptr<simhost::Instance, CountingDelete>;

inline HostInstance instantiate(simhost::Module& module, OSType type, int32_t rate)
{
    return HostInstance(module.instantiate(type, rate).release());
}

/// A fresh host environment and the module loaded and opened.
inline std::unique_ptr<simhost::Module> loadModule()
{
    HostEnv_Reset();
    simhost::Transport::reset();
    auto module = std::make_unique<simhost::Module>(VIBROLUNE_MODULE_PATH);
    EXPECT_EQ(module->open(73), 0);
    return module;
}

/// One render of `frames` through the instance, inputs from `in` (main
/// channels then the side chain), output check on the outputs.
inline RenderOutcome hostRender(simhost::Instance& instance, Buffers& in, Buffers& out, int frames, double rate,
                                bool ftz)
{
    const int inputs = instance.inputChannels() + 1;
    const int outputs = instance.outputChannels();
    if (in.frames() < frames || in.channels() < inputs)
        in.resize(inputs, frames);
    if (out.frames() != in.frames() || out.channels() < outputs)
        out.resize(outputs, in.frames());
    out.fillMarker();
    Buffers before = in;
    std::vector<float*> ins(static_cast<size_t>(inputs)), outs(static_cast<size_t>(outputs));
    for (int c = 0; c < inputs; ++c)
        ins[static_cast<size_t>(c)] = in.channel(c);
    for (int c = 0; c < outputs; ++c)
        outs[static_cast<size_t>(c)] = out.channel(c);
    RenderOutcome o;
    const int64_t allocsBefore = alloc::count();
    const double start = nowSeconds();
    {
        alloc::RenderScope scope;
        instance.render(ins.data(), outs.data(), frames);
    }
    o.seconds = nowSeconds() - start;
    o.allocations = alloc::count() - allocsBefore;
    o.overDeadline = o.seconds > renderDeadlineSeconds(frames, rate);
    o.check = checkOutput(out, outputs, std::max(frames, 0), &before, &in, ftz);
    if (frames > 0)
        figures().audioSeconds += frames / rate;
    return o;
}

/// Empty when a host render passed the output check within its deadline,
/// else what went wrong.
inline std::string describeHostRender(const RenderOutcome& o, int frames)
{
    if (o.check.ok() && !o.overDeadline)
        return {};
    return "render of " + std::to_string(frames) + ": " + (o.overDeadline ? "missed its deadline " : "")
        + o.check.first;
}

/// As describeHostRender; with a watch, the level is measured there and not
/// gated (random settings may ring past the bound by design).
inline std::string renderFailure(const RenderOutcome& o, int frames, LevelWatch* watch = nullptr)
{
    if (!watch)
        return describeHostRender(o, frames);
    watch->observe(o.check);
    if (o.check.okIgnoringLevel() && !o.overDeadline)
        return {};
    return "render of " + std::to_string(frames) + ": " + (o.overDeadline ? "missed its deadline " : "") + o.check.first;
}

/// One of the user's actions at a random point of an open editor: a click,
/// a move, a wheel turn or a drag that stays in the window.
inline void touchEditor(simhost::EditorWindow& window, Rng& rng)
{
    const int x = rng.range(0, window.width() - 1), y = rng.range(0, window.height() - 1);
    switch (rng.range(0, 3)) {
    case 0: window.click(x, y); break;
    case 1: window.move(x, y); break;
    case 2: window.wheel(x, y, rng.range(-3, 3)); break;
    default: {
        const int dx = rng.range(-40, 40), dy = rng.range(-40, 40);
        if (window.contains(x + dx, y + dy))
            window.drag(x, y, dx, dy);
        break;
    }
    }
}

/// Every control value of an instance (1-based controls).
inline std::vector<int32_t> controlValues(simhost::Instance& instance)
{
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= instance.controlCount(); ++i)
        v.push_back(instance.value(i));
    return v;
}

/// The payload of a plug-in chunk record as a chunk.
inline Bytes payloadOf(const std::vector<unsigned char>& record)
{
    Bytes payload;
    if (record.size() > static_cast<size_t>(kChunkHeader))
        payload.assign(record.data() + kChunkHeader, record.data() + record.size());
    return payload;
}

}  // namespace rel
