// Any bytes as the audio file the command-line tool reads (headers and
// bodies of every format libsndfile knows), read as the tool reads IN, and
// when it takes the file, its first frames rendered through an instance at
// the file's rate with the output check. Inputs the tool refuses (not audio,
// a rate outside its range, too many samples) end there.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "simhost/tool/AudioFile.h"
#include "simhost/tool/ToolError.h"

namespace {

// Never destroyed (see ../host/FuzzHostRecord.cpp).
fuzz::ModuleRig* rig = nullptr;
std::unique_ptr<simhost::Instance>& instance = *new std::unique_ptr<simhost::Instance>();
int32_t instanceRate = 0;
std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    rig = new fuzz::ModuleRig();
    path = std::string(std::getenv("VIBROLUNE_HOME")) + "/input-audio";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    fuzz::require(f != nullptr, "the audio file could not be written");
    fuzz::require(size == 0 || std::fwrite(data, 1, size, f) == size, "the audio file could not be written");
    std::fclose(f);
    vltool::Audio audio;
    try {
        audio = vltool::readAudio(path, "IN");
    } catch (const vltool::ToolError&) {
        return 0;
    }
    fuzz::require(audio.rate >= vltool::kMinSampleRate && audio.rate <= vltool::kMaxSampleRate,
                  "the tool took a rate outside its range");
    fuzz::require(!audio.channels.empty(), "the tool took a file without channels");
    if (!instance || instanceRate != audio.rate) {
        instance.reset();
        instance = rig->module().instantiate(simhost::fourCC("RTST"), audio.rate);
        instanceRate = audio.rate;
    }
    // The file's first frames (at most 4,096), both channels from the first
    // two of the file, the side chain silent.
    const size_t frames = std::min<size_t>(audio.frames(), 4096);
    std::vector<float> silence(frames ? frames : 1, 0.0f);
    float* in[3] = {audio.channels[0].data(), audio.channels[audio.channels.size() > 1 ? 1 : 0].data(), silence.data()};
    std::vector<float> left(frames ? frames : 1), right(frames ? frames : 1);
    float* out[2] = {left.data(), right.data()};
    if (frames > 0)
        instance->render(in, out, static_cast<int32_t>(frames));
    for (size_t i = 0; i < frames; ++i)
        fuzz::require(std::isfinite(left[i]) && std::isfinite(right[i]), "a non-finite output sample");
    rig->renderChecked(*instance, 1, 64);
    return 0;
}
