// Audio files: exact round trips at every integer depth and in float, the
// choice of output format, clipping, and refusals.
#include "ToolTestSupport.h"

#include "simhost/tool/AudioFile.h"
#include "simhost/tool/ToolError.h"

#include <sndfile.h>

#include <cmath>

using namespace vltool;
using tooltest::ScratchFolder;

namespace {

/// Samples that an n-bit file holds exactly: k / 2^(n-1) over the whole
/// range, both ends included.
std::vector<float> exactSamples(int bits, size_t n, int seed)
{
    // Full scale is 2^(bits-1), such as 32768 for 16 bits. The depth is capped at 24 because a
    // float's significand holds 24 bits, so larger steps would not survive the cast.
    const double scale = std::ldexp(1.0, std::min(bits, 24) - 1);
    std::vector<float> s(n);
    // The added 1 keeps seed 0 from giving a zero state, which the xorshift below could never
    // leave.
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Maps x from 0..2^32-1 onto whole steps from -scale to scale-1. At 16 bits x = 0 gives
        // -32768, x = 2^31 gives 0, and the largest x gives 32767.99..., floored to 32767.
        const double k = std::floor((static_cast<double>(x) / 4294967296.0 * 2.0 - 1.0) * scale);
        s[i] = static_cast<float>(k / scale);
    }
    // The random steps may miss the ends of the range, so both are set by hand along with zero; n
    // must therefore be at least 3.
    s[0] = -1.0f;
    s[1] = static_cast<float>((scale - 1.0) / scale);
    s[2] = 0.0f;
    return s;
}

} // namespace

TEST(AudioFile, IntegerAndFloatFormatsRoundTripExactly)
{
    ScratchFolder dir;
    const struct {
        int32_t format;
        int bits;
        const char* name;
    } cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16, "a.wav"},  {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24, "b.wav"},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 24, "c.wav"},   {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16, "d.flac"},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24, "e.flac"}, {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16, "f.aiff"},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8, "g.wav"},
    };
    for (const auto& c : cases) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " channels " + std::to_string(channels));
            Audio a;
            // The rate changes with the channel count, so a writer or reader that assumed one
            // fixed rate would fail.
            a.rate = channels == 1 ? 22050 : 96000;
            // Each channel gets its own seed, so swapped or duplicated channels show up. The
            // length of 10007 frames is no multiple of a round buffer size, which also exercises a
            // partly filled last block.
            for (int ch = 0; ch < channels; ++ch)
                a.channels.push_back(exactSamples(c.bits, 10000 + 7, ch + 1));
            writeAudio(dir.path(c.name), a, c.format);
            const Audio b = readAudio(dir.path(c.name), "input");
            EXPECT_EQ(b.rate, a.rate);
            EXPECT_EQ(b.format, c.format);
            // Fatal on purpose, since the loop below indexes b.channels by the count in a.
            ASSERT_EQ(b.channels.size(), a.channels.size());
            for (size_t ch = 0; ch < a.channels.size(); ++ch)
                EXPECT_EQ(b.channels[ch], a.channels[ch]);
        }
    }
}

TEST(AudioFile, IntegerFormatsRoundAndClipFloatKeepsEverything)
{
    ScratchFolder dir;
    Audio a;
    a.rate = 44100;
    // In order: above the range, below it, three fractions of one 16-bit step, and a value that is
    // not a number.
    a.channels = {{1.5f, -2.0f, 0.3f / 32768.0f, 0.7f / 32768.0f, -0.7f / 32768.0f, NAN}};
    writeAudio(dir.path("i.wav"), a, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const Audio i = readAudio(dir.path("i.wav"), "input");
    // 1.5 clips to the top step 32767 and -2 to -32768. The fractions round to the nearest step,
    // so 0.3 becomes 0, 0.7 becomes 1 and -0.7 becomes -1. NAN comes back as the lowest value, -1.
    EXPECT_EQ(i.channels[0], (std::vector<float>{32767.0f / 32768.0f, -1.0f, 0.0f, 1.0f / 32768.0f,
                                                  -1.0f / 32768.0f, -1.0f}));

    // NAN is unequal to itself, so leaving it in would fail the comparison even after a perfect
    // round trip.
    a.channels[0].pop_back();
    writeAudio(dir.path("f.wav"), a, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(readAudio(dir.path("f.wav"), "input").channels, a.channels);
}

TEST(AudioFile, OutputFormatFollowsTheOptionThenTheNameThenTheInput)
{
    const int32_t wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const int32_t wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const struct {
        const char* option;
        // The input file's format, or 0 when the signal is generated and there is none to follow.
        int32_t input;
        const char* output;
        int32_t expected;
        bool noted; ///< the name gave no format
    } cases[] = {
        {"", wav16, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},  // the name's format, IN's depth
        {"", wavFloat, "out.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false}, // no float in FLAC
        {"", wav16, "out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "x", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, true}, // IN's format
        {"", wav16, "out.unknown", wav16, true},
        {"", wav16, "/dev/null", wav16, true},
        {"flac", wav16, "out.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false}, // the option over the name
        {"aif", wavFloat, "out", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"", 0, "signal.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},   // generated: by the name
        {"", 0, "dir.v2/signal.AIFF", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"", 0, "dir.flac/signal", wavFloat, true},                         // a dot in a folder is no extension
        {"", 0, "signal.unknown", wavFloat, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " / " + c.output);
        std::string note;
        EXPECT_EQ(outputFormat(c.option, c.input, c.output, &note), c.expected);
        // The note must be filled exactly when the format fell back to the input's or the default,
        // and stay empty when the option or the name decided.
        EXPECT_EQ(!note.empty(), c.noted) << note;
    }
    // An unknown option is an error, unlike an unknown extension, which only falls back with a
    // note.
    EXPECT_THROW(outputFormat("mp7", wav16, "out.wav"), UsageError);
}

TEST(AudioFile, UnreadableFilesAreRefusedNamingThem)
{
    ScratchFolder dir;
    try {
        readAudio(dir.path("missing.wav"), "IN");
        // Reached only if readAudio returns, so a silent success cannot pass the test.
        FAIL();
    } catch (const ToolError& e) {
        const std::string m = e.what();
        // The label passed by the caller, here IN, appears in the message before the path.
        EXPECT_EQ(m, "cannot read IN " + dir.path("missing.wav") + ": no such file");
        EXPECT_EQ(m.find('\n'), std::string::npos);
    }
    // The name ends in .wav but the bytes are plain text, so the refusal has to come from the
    // content.
    FILE* f = std::fopen(dir.path("text.wav").c_str(), "w");
    std::fputs("this is no audio file\n", f);
    std::fclose(f);
    EXPECT_THROW(readAudio(dir.path("text.wav"), "input"), ToolError);
}

TEST(AudioFile, AFailedWriteLeavesNoFile)
{
    ScratchFolder dir;
    Audio a;
    a.rate = 44100;
    a.channels.assign(9, std::vector<float>(10, 0.0f)); // FLAC takes at most 8
    EXPECT_THROW(writeAudio(dir.path("out.flac"), a, SF_FORMAT_FLAC | SF_FORMAT_PCM_16), ToolError);
    // An empty folder means that neither the target nor a temporary file was left behind.
    EXPECT_TRUE(dir.names().empty());
    EXPECT_THROW(writeAudio(dir.path("no/such/folder/out.wav"), a, SF_FORMAT_WAV | SF_FORMAT_FLOAT), ToolError);
}
