// The effect against its peers, in one process, block by block.
//
// The effect runs through the module's entry points (the simulated host, as
// the command-line tool drives it: real-time stereo type, 48 kHz, 256-frame
// blocks, the transport playing at 120 bpm). Each block goes through the
// effect, then through the peer, then through the multiply-add bound (a
// 64-tap dot product at the machine's best SIMD level doing as many
// multiply-adds as the setting's heavy loops), each timed with the thread's
// CPU clock, so that a change in the machine's load falls on all three alike.
// One run is `--seconds` of audio; the table gives per peer the median of
// `--runs` runs of the peer's time over ours, with the lowest and highest,
// and per setting the effect's own time over the bound's.
//
// Each setting runs in a child process with a fresh settings folder: no bank
// is installed there, so "default" is the parameter table's default program
// (the global "Sync New Extra Range" is written for the heavy setting only;
// the module reads it once per process).
//
// Then the command-line tool renders the built-in signal (4 seconds at 48 kHz)
// once per setting as its own process, and its whole-process CPU time (user and
// system, start-up, file writing and all) per second of audio is shown.
//
//   bench_peers [--runs N] [--seconds S] [--setting default7|default12|heavy]...

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoundKernel.h"
#include "Peers.h"
#include "simhost/SimHost.h"
#include "simhost/tool/Parameters.h"
#include "simhost/tool/TestSignal.h"
#include "windows.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;

struct Setting {
    const char* name;
    const char* description;
    double semitones;  // for the peers
    bool extraRange;
    std::vector<std::pair<const char*, const char*>> values;
    // Multiply-adds per stereo frame of the heavy loops: per engine and
    // channel it runs on, the 64-tap interpolation (64), the filter (5 per
    // section), the delay read (6 all-pass, 8 Lagrange) and the per-sample
    // mixes (4); per engine the period-search update of the synchronised
    // modes (2 per lag); for the block, the follower (6), the LFO
    // smoothing (3) and one per modulation route. A second channel that is
    // silent by construction (L+R, M+S) needs no work and is not counted.
    double macsPerFrame;
};

const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = {
        {"default7", "default program, kPitchShift=58 (+6.96 semitones)", 7.0, false,
         {{"kPitchShift", "58"}},
         /* one engine, 2 channels */ 2 * 256 + 2 * (64 + 5 + 6 + 4) + 6 + 3},
        {"default12", "default program, kPitchShift=100 (+12 semitones)", 12.0, false,
         {{"kPitchShift", "100"}},
         2 * 256 + 2 * (64 + 5 + 6 + 4) + 6 + 3},
        {"heavy",
         "L+R, both engines Sync Fwd New with extra range, 48 dB low-pass, Modern delay 180/140 ms with "
         "feedback, three modulation routes",
         7.0, true,
         {{"kStereoMode", "1"},
          {"kMode", "0"},
          {"kMode_b", "0"},
          {"kPitchShift", "58"},
          {"kPitchShift_b", "-42"},
          {"kFiltType", "2"},
          {"kFiltType_b", "2"},
          {"kFreq", "3000"},
          {"kFreq_b", "5000"},
          {"kDelayMode", "2"},
          {"kDelayMode_b", "2"},
          {"kDelay", "180"},
          {"kDelay_b", "140"},
          {"kFeedback", "45"},
          {"kFeedback_b", "35"},
          {"kMod12", "30"},
          {"kMod25_b", "40"},
          {"kMod43", "20"}},
         /* two engines, 1 channel each */ 2 * (2 * 512 + 64 + 20 + 8 + 4) + 6 + 3 + 3},
    };
    return all;
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string makeHome(bool extraRange) {
    char folder[] = "/tmp/vibrolune-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    if (extraRange) {
        // The module's registry stand-in keeps HKEY_CURRENT_USER in a file of
        // this folder; this process writes it through its own copy.
        setenv("VIBROLUNE_HOME", folder, 1);
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tarnwick\\Vibrolune", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        const char* text = "{\"Sync New Extra Range\":1}";
        RegSetValueExA(key, "globals", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text) + 1));
        RegCloseKey(key);
    }
    return folder;
}

void removeHome(const std::string& folder) {
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    return {median, v.front(), v.back()};
}

std::string cell(const Spread& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", s.median, s.low, s.high);
    return text;
}

// The effect as the host drives it, on the test signal, looping.
class Ours {
public:
    Ours(simhost::Module& module, const Setting& setting)
        : signal(vltool::makeTestSignal(kRate, 2)), in(3, std::vector<float>(kBlock, 0.0f)),
          out(2, std::vector<float>(kBlock, 0.0f)) {
        simhost::Transport::reset(kRate);
        instance = module.instantiate(simhost::fourCC("RTST"), kRate);
        const vltool::Parameters parameters(*instance);
        for (const auto& v : setting.values) {
            const int32_t control = parameters.find(v.first);
            instance->setValue(control, parameters.controlValue(control, vltool::Setting{v.first, v.second, false}));
        }
        simhost::Transport::setPlaying(true);
    }

    /// The next block of the signal, as it goes in.
    const float* left() const { return in[0].data(); }
    const float* right() const { return in[1].data(); }
    void nextBlock() {
        if (pos + kBlock > signal[0].size()) pos = 0;
        for (size_t c = 0; c < 2; ++c)
            std::copy(signal[c].begin() + static_cast<long>(pos), signal[c].begin() + static_cast<long>(pos + kBlock),
                      in[c].begin());
        pos += kBlock;
    }
    void render() {
        float* i[3] = {in[0].data(), in[1].data(), in[2].data()};
        float* o[2] = {out[0].data(), out[1].data()};
        instance->render(i, o, kBlock);
    }

private:
    std::vector<std::vector<float>> signal, in, out;
    std::unique_ptr<simhost::Instance> instance;
    size_t pos = 0;
};

class Bound {
public:
    explicit Bound(double macsPerFrame)
        : windows(static_cast<int64_t>(std::lround(macsPerFrame * kBlock / 64.0))), history(4096 + 64), kernel(64) {
        for (size_t i = 0; i < history.size(); ++i) history[i] = std::sin(0.01 * static_cast<double>(i));
        for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = std::cos(0.1 * static_cast<double>(i));
    }
    void block() {
        for (int64_t done = 0; done < windows;) {
            const int64_t n = std::min<int64_t>(windows - done, 4096);
            sink += vlbench::dotProductSweep(history.data(), n, kernel.data());
            done += n;
        }
    }
    double sink = 0.0;

private:
    int64_t windows;
    std::vector<double> history, kernel;
};

// One setting, in a child process: every peer, `runs` runs of `seconds`.
void measureSetting(const std::string& modulePath, const Setting& setting, int runs, double seconds) {
    const std::string home = makeHome(setting.extraRange);
    setenv("VIBROLUNE_HOME", home.c_str(), 1);
    // The module writes one transport line per block to standard error.
    const int savedError = dup(2);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    close(quiet);

    simhost::Module module(modulePath);
    if (module.open(kPlugInInterfaceNumber) != 0) {
        dup2(savedError, 2);
        std::fprintf(stderr, "the module did not open\n");
        std::exit(1);
    }
    std::vector<std::string> rows;
    {
        Ours ours(module, setting);
        auto peers = vlbench::makePeers(setting.semitones, kRate, kBlock);
        Bound bound(setting.macsPerFrame);
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        // Warm-up: every ring, table and cache filled once.
        for (int b = 0; b < 200; ++b) {
            ours.nextBlock();
            ours.render();
            for (auto& p : peers) p.peer->process(ours.left(), ours.right(), kBlock);
            bound.block();
        }
        std::vector<std::vector<double>> ratios(peers.size());
        std::vector<double> boundRatios, oursPerSecond;
        for (int run = 0; run < runs; ++run) {
            double oursTotal = 0.0, boundTotal = 0.0;
            for (size_t p = 0; p < peers.size(); ++p) {
                double oursTime = 0.0, peerTime = 0.0;
                for (int b = 0; b < blocks; ++b) {
                    ours.nextBlock();
                    const double t0 = threadSeconds();
                    ours.render();
                    const double t1 = threadSeconds();
                    peers[p].peer->process(ours.left(), ours.right(), kBlock);
                    const double t2 = threadSeconds();
                    bound.block();
                    const double t3 = threadSeconds();
                    oursTime += t1 - t0;
                    peerTime += t2 - t1;
                    boundTotal += t3 - t2;
                }
                ratios[p].push_back(peerTime / oursTime);
                oursTotal += oursTime;
            }
            boundRatios.push_back(oursTotal / boundTotal);
            oursPerSecond.push_back(1000.0 * oursTotal / (seconds * static_cast<double>(peers.size())));
        }
        char head[256];
        const Spread own = spreadOf(oursPerSecond);
        std::snprintf(head, sizeof head, "%s: ours %.2f ms of CPU per second of audio (%.2f-%.2f); %.0f multiply-adds per frame",
                      setting.name, own.median, own.low, own.high, setting.macsPerFrame);
        rows.push_back(head);
        for (size_t p = 0; p < peers.size(); ++p)
            rows.push_back("  " + peers[p].name + std::string(18 - std::min<size_t>(17, peers[p].name.size()), ' ') +
                           cell(spreadOf(ratios[p])) + "  (peer / ours)");
        rows.push_back(std::string("  bound (") + vlbench::boundTargetName() + ")" +
                       std::string(std::max<int>(1, 10 - static_cast<int>(std::strlen(vlbench::boundTargetName()))), ' ') +
                       cell(spreadOf(boundRatios)) + "  (ours / bound)");
        if (bound.sink == 12345.0) rows.push_back("");  // keeps the bound's work
    }
    module.close();
    dup2(savedError, 2);
    for (const std::string& r : rows) std::printf("%s\n", r.c_str());
    std::fflush(stdout);
    removeHome(home);
}

// The tool as its own process: CPU seconds (user and system) of the whole
// render per second of audio rendered.
double toolCostPerSecond(const std::string& toolPath, const std::string& modulePath, const Setting& setting) {
    const std::string home = makeHome(setting.extraRange);
    const std::string output = home + "/out.wav";
    std::vector<std::string> args = {toolPath, "render", output, "--rate", "48000", "--block", "256", "--tail", "0",
                                     "--module", modulePath};
    for (const auto& v : setting.values) {
        args.push_back("--set");
        args.push_back(std::string(v.first) + "=" + v.second);
    }
    const pid_t child = fork();
    if (child == 0) {
        setenv("VIBROLUNE_HOME", home.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    removeHome(home);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return cpu / 4.0;  // the built-in signal lasts 4 seconds
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 4.0;
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && i + 1 < argc) seconds = std::max(0.1, std::atof(argv[++i]));
        else if (a == "--setting" && i + 1 < argc) chosen.push_back(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_peers [--runs N] [--seconds S] [--setting default7|default12|heavy]...\n");
            return 2;
        }
    }
    std::printf("48 kHz stereo, %d-frame blocks, %d runs of %.1f s of audio per peer; "
                "ratios are medians (lowest-highest)\n",
                kBlock, runs, seconds);
    for (const Setting& s : settings()) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), s.name) == chosen.end()) continue;
        std::printf("\n%s: %s\n", s.name, s.description);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            measureSetting(VIBROLUNE_MODULE_PATH, s, runs, seconds);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (the measurement failed)\n");
        const double tool = toolCostPerSecond(VIBROLUNE_HOST_TOOL, VIBROLUNE_MODULE_PATH, s);
        if (tool < 0.0) std::printf("  tool: the render failed\n");
        else std::printf("  tool: %.2f ms of CPU per second of audio (whole process, one render of 4 s)\n",
                         1000.0 * tool);
        std::fflush(stdout);
    }
    return 0;
}
