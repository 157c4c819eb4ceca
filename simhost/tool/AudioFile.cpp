#include "simhost/tool/AudioFile.h"

#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/ToolError.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vltool {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Bits of an integer PCM subtype, 0 for every other subtype.
int pcmBits(int32_t format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
    }
}

bool isFloatSubtype(int32_t format)
{
    const int32_t sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

struct SndFile {
    SNDFILE* file = nullptr;
    ~SndFile()
    {
        if (file)
            sf_close(file);
    }
};

} // namespace

Audio readAudio(const std::string& path, const std::string& what)
{
    SF_INFO info{};
    SndFile f;
    f.file = sf_open(path.c_str(), SFM_READ, &info);
    if (!f.file)
        throw ToolError("cannot read " + what + " " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
        throw ToolError("cannot read " + what + " " + path + ": no audio in it");
    const int bits = pcmBits(info.format);
    const size_t channels = static_cast<size_t>(info.channels);
    Audio audio;
    audio.rate = info.samplerate;
    audio.format = info.format;
    audio.channels.assign(channels, {});
    for (auto& c : audio.channels)
        c.reserve(static_cast<size_t>(info.frames));

    // Interleaved pieces; integer PCM as 32-bit integers (libsndfile puts the
    // file's bits at the top), so that k / 2^(n-1) comes out exactly.
    constexpr sf_count_t kPiece = 8192;
    std::vector<float> floats;
    std::vector<int> ints;
    for (;;) {
        sf_count_t got = 0;
        if (bits > 0) {
            ints.resize(static_cast<size_t>(kPiece) * channels);
            got = sf_readf_int(f.file, ints.data(), kPiece);
            for (sf_count_t i = 0; i < got; ++i)
                for (size_t c = 0; c < channels; ++c)
                    audio.channels[c].push_back(
                        static_cast<float>(ints[static_cast<size_t>(i) * channels + c] / 2147483648.0));
        } else {
            floats.resize(static_cast<size_t>(kPiece) * channels);
            got = sf_readf_float(f.file, floats.data(), kPiece);
            for (sf_count_t i = 0; i < got; ++i)
                for (size_t c = 0; c < channels; ++c)
                    audio.channels[c].push_back(floats[static_cast<size_t>(i) * channels + c]);
        }
        if (got < kPiece)
            break;
    }
    if (sf_error(f.file) != SF_ERR_NO_ERROR)
        throw ToolError("cannot read " + what + " " + path + ": " + sf_strerror(f.file));
    return audio;
}

int32_t majorFormatNamed(const std::string& name)
{
    const std::string n = lower(name);
    if (n.empty())
        return 0;
    if (n == "aif" || n == "aifc")
        return SF_FORMAT_AIFF;
    if (n == "ogg" || n == "vorbis")
        return SF_FORMAT_OGG;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO f{};
        f.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &f, sizeof(f)) != 0)
            continue;
        if ((f.extension && n == lower(f.extension)) || (f.name && n == lower(f.name)))
            return f.format & SF_FORMAT_TYPEMASK;
    }
    return 0;
}

int32_t outputFormat(const std::string& formatName, int32_t inputFormat, const std::string& outputPath)
{
    int32_t major = 0;
    if (!formatName.empty()) {
        major = majorFormatNamed(formatName);
        if (major == 0)
            throw UsageError("unknown --format '" + formatName + "' (wav, flac, aiff, ogg, caf, au, w64, ...)");
    } else if (inputFormat != 0) {
        major = inputFormat & SF_FORMAT_TYPEMASK;
    } else {
        const size_t dot = outputPath.rfind('.');
        const size_t slash = outputPath.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            major = majorFormatNamed(outputPath.substr(dot + 1));
        if (major == 0)
            major = SF_FORMAT_WAV;
    }

    SF_INFO probe{};
    probe.samplerate = 44100;
    probe.channels = 2;
    if (inputFormat != 0) {
        probe.format = major | (inputFormat & SF_FORMAT_SUBMASK) | (inputFormat & SF_FORMAT_ENDMASK);
        if (sf_format_check(&probe))
            return probe.format;
    }
    for (int32_t sub : {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_VORBIS, SF_FORMAT_PCM_16}) {
        probe.format = major | sub;
        if (sf_format_check(&probe))
            return probe.format;
    }
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO f{};
        f.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &f, sizeof(f));
        probe.format = major | (f.format & SF_FORMAT_SUBMASK);
        if (sf_format_check(&probe))
            return probe.format;
    }
    throw UsageError("libsndfile cannot write the format '" + formatName + "'");
}

void writeAudio(const std::string& path, const Audio& audio, int32_t format)
{
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = static_cast<int>(audio.channels.size());
    info.format = format;
    if (info.channels < 1 || !sf_format_check(&info))
        throw ToolError("cannot write " + path + ": the format takes no " + std::to_string(info.channels)
                        + "-channel audio at " + std::to_string(audio.rate) + " Hz");

    AtomicFile out(path);
    {
        SndFile f;
        f.file = sf_open_fd(out.descriptor(), SFM_WRITE, &info, SF_FALSE);
        if (!f.file)
            throw ToolError("cannot write " + path + ": " + sf_strerror(nullptr));
        const int bits = pcmBits(format);
        if (bits == 0 && !isFloatSubtype(format))
            sf_command(f.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const size_t channels = audio.channels.size();
        const size_t frames = audio.frames();
        constexpr size_t kPiece = 8192;
        std::vector<float> floats;
        std::vector<int> ints;
        for (size_t pos = 0; pos < frames; pos += kPiece) {
            const size_t n = std::min(kPiece, frames - pos);
            sf_count_t put = 0;
            if (bits > 0) {
                // Rounded and clipped at the file's own depth, then moved to
                // the top of the 32-bit word where libsndfile takes it.
                const double scale = std::ldexp(1.0, bits - 1);
                const int shift = 32 - bits;
                ints.resize(n * channels);
                for (size_t i = 0; i < n; ++i)
                    for (size_t c = 0; c < channels; ++c) {
                        double q = std::nearbyint(static_cast<double>(audio.channels[c][pos + i]) * scale);
                        if (!(q >= -scale))
                            q = -scale; // NaN too
                        q = std::min(q, scale - 1.0);
                        ints[i * channels + c] =
                            static_cast<int>(static_cast<int64_t>(q) * (int64_t{1} << shift));
                    }
                put = sf_writef_int(f.file, ints.data(), static_cast<sf_count_t>(n));
            } else {
                floats.resize(n * channels);
                for (size_t i = 0; i < n; ++i)
                    for (size_t c = 0; c < channels; ++c)
                        floats[i * channels + c] = audio.channels[c][pos + i];
                put = sf_writef_float(f.file, floats.data(), static_cast<sf_count_t>(n));
            }
            if (put != static_cast<sf_count_t>(n))
                throw ToolError("cannot write " + path + ": " + sf_strerror(f.file));
        }
        sf_write_sync(f.file);
        if (sf_close(f.file) != 0) {
            f.file = nullptr;
            throw ToolError("cannot write " + path + ": " + sf_strerror(nullptr));
        }
        f.file = nullptr;
    }
    out.commit();
}

} // namespace vltool
