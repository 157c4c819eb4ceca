// The project chunk: its record, a save and restore into a fresh instance,
// and records the host must not apply.
#include "support/ModuleFixture.h"

#include <cstring>

using namespace hosttest;

namespace {

// The size word is copied out of the first four bytes, in the machine's own byte order, because a
// byte buffer should not be read through an int32_t pointer. The record must hold at least four
// bytes.
int32_t firstWord(const std::vector<unsigned char>& record)
{
    int32_t w = 0;
    std::memcpy(&w, record.data(), sizeof(w));
    return w;
}

// Only the stated size changes; the vector keeps its length. That lets a test make the two
// disagree.
void setFirstWord(std::vector<unsigned char>& record, int32_t w)
{
    std::memcpy(record.data(), &w, sizeof(w));
}

// A few distinct program settings.
void changeProgram(simhost::Instance& instance)
{
    // These are raw host values on the full 32-bit scale, where 0 is the middle (normalised 0.5)
    // and kMax the top. They lie on both sides of zero, so a lost sign would show.
    instance.setValue(kShiftControl, 600000000);
    instance.setValue(kWetDryControl, 500000000);
    instance.setValue(kFreqControl, -900000000);
    instance.setValue(kDelayControl, -1500000000);
    instance.setValue(kModeControl, 0);
    instance.setValue(kStereoModeControl, kMax);
}

// Program settings and the global sequencer parameters, which no plug-in
// chunk restores (they travel in the complete-controls chunk).
void changeSound(simhost::Instance& instance)
{
    changeProgram(instance);
    instance.setValue(kPresetSequenceControl, kMax);
    instance.setValue(133, 123456789); // kSequenceRate
}

// Host values survive a chunk to the six decimals the bank keeps.
constexpr int32_t kSixDecimals = 4295;

} // namespace

using ProjectTest = ModuleTest;

TEST_F(ProjectTest, PluginChunkRecordHoldsThePackedBank)
{
    auto instance = make(kRTST);
    const auto record = instance->getChunk(kPluginChunk);
    // The checks below read up to byte 61: four tag bytes at 56 to 59 and two more after them. A
    // shorter record has to stop the test here.
    ASSERT_GT(record.size(), 62u);
    // The first word counts the whole record, header included, so a payload of 1000 bytes gives
    // 1056.
    EXPECT_EQ(firstWord(record), static_cast<int32_t>(record.size())) << "payload + 56";
    EXPECT_EQ(std::memcmp(record.data() + 56, "ZIP ", 4), 0);
    EXPECT_EQ(record[60], 0x78);
    EXPECT_EQ(record[61], 0xDA);
    const std::string text = chunkText(record);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("{\n\t\"presets\":\t[{", 0), 0u) << text.substr(0, 40);
    ASSERT_GE(text.size(), 2u);
    // The terminating zero is part of the payload, so the closing brace is the last byte but one.
    // The size check above keeps the index from wrapping below zero.
    EXPECT_EQ(text[text.size() - 2], '}');
    EXPECT_EQ(text.back(), '\0');
}

TEST_F(ProjectTest, RestoredProjectSoundsAndReadsTheSame)
{
    for (OSType type : {kRTMN, kRTST}) {
        SCOPED_TRACE(simhost::fourCCText(type));
        auto a = make(type);
        changeSound(*a);
        const simhost::Project project = a->saveProject();
        ASSERT_EQ(project.chunks.front().id, kPluginChunk);
        ASSERT_EQ(project.chunks.back().id, kCompleteControls);

        // The second instance is fresh, so what it knows of the first one's settings comes through
        // the project alone.
        auto b = make(type);
        EXPECT_EQ(b->restoreProject(project), 0);
        // Equality is exact here, although a plug-in chunk alone keeps only six decimals, because
        // the project also carries the complete-controls chunk. The range takes in control 133,
        // which changeSound sets and no plug-in chunk restores.
        for (int32_t i = 1; i <= 135; ++i)
            ASSERT_EQ(b->value(i), a->value(i)) << "control " << i;
        EXPECT_EQ(b->getChunk(kPluginChunk), project.chunks.front().record)
            << "the same programs and live values";

        const size_t n = 12000;
        // The channels get different signals, a sine and noise, so swapped channels could not pass
        // for equal output. The mono type uses the sine alone.
        const auto left = sine(n, 220.0, 44100.0, 0.4);
        const auto right = noise(n, 51, 0.2);
        const std::vector<std::vector<float>> in =
            type == kRTMN ? std::vector<std::vector<float>>{left} : std::vector<std::vector<float>>{left, right};
        const auto outA = a->process(in, {}, 512);
        const auto outB = b->process(in, {}, 512);
        // The instances reached their settings by different roads, so their
        // parameter smoothing starts apart by rounding; once it has settled
        // the output is identical.
        ASSERT_EQ(outA.size(), outB.size());
        for (size_t c = 0; c < outA.size(); ++c) {
            // Samples 0 to 5999 may differ by up to 1e-6 while the smoothing settles; from 6000 on
            // they must be equal to the bit.
            for (size_t i = 0; i < n / 2; ++i)
                ASSERT_NEAR(outA[c][i], outB[c][i], 1e-6) << "channel " << c << " sample " << i;
            for (size_t i = n / 2; i < n; ++i)
                ASSERT_EQ(outA[c][i], outB[c][i]) << "channel " << c << " sample " << i;
        }
    }
}

TEST_F(ProjectTest, RecordSizesOutsideTheRecordApplyNothing)
{
    auto source = make(kRTST);
    changeProgram(*source);
    const auto good = source->getChunk(kPluginChunk);

    auto target = make(kRTST);
    const auto before = target->getChunk(kPluginChunk);
    const int32_t size = static_cast<int32_t>(good.size());
    // The first three words are too small to cover the 56-byte header, 55 being the largest such
    // value. The next three claim more bytes than were handed over, from one too many up to the
    // largest int32_t, and -1 is no size at all.
    for (int32_t word : {0, 40, 55, size + 1, size + 1000, INT32_MAX, -1}) {
        SCOPED_TRACE(word);
        auto bad = good;
        setFirstWord(bad, word);
        // With the list emptied first, an empty list afterwards proves that this refused record
        // sent nothing to the host.
        target->clearAutomation();
        EXPECT_NE(target->setChunk(kPluginChunk, bad), 0);
        EXPECT_TRUE(target->automation().empty());
        EXPECT_EQ(target->getChunk(kPluginChunk), before) << "nothing applied";
    }
    // An intact record applies.
    EXPECT_EQ(target->setChunk(kPluginChunk, good), 0);
    EXPECT_EQ(target->getChunk(kPluginChunk), good);
}

TEST_F(ProjectTest, MalformedPayloadsChangeNothing)
{
    auto target = make(kRTST);
    const auto before = target->getChunk(kPluginChunk);
    // The cases run from a packed tag with no valid data behind it to a text that breaks off and
    // one too short to hold the four-byte tag. The explicit length 10 covers the tag, two control
    // bytes and four letters.
    const std::string payloads[] = {std::string("ZIP \x01\x02junk", 10), "{\"presets\": [", "", "ZI"};
    for (const std::string& p : payloads) {
        SCOPED_TRACE(p);
        EXPECT_EQ(target->setChunk(kPluginChunk, plainChunk(before, p)), kErrBadChunk) << "the refusal is reported";
        EXPECT_EQ(target->getChunk(kPluginChunk), before);
    }
}

TEST_F(ProjectTest, PlainJSONChunkIsAccepted)
{
    auto source = make(kRTST);
    changeProgram(*source);
    const auto packed = source->getChunk(kPluginChunk);
    auto target = make(kRTST);
    ASSERT_EQ(target->setChunk(kPluginChunk, plainChunk(packed, chunkText(packed))), 0);
    // One step of the sixth decimal is a millionth of the 32-bit range, 4294967296 / 1000000 =
    // 4294.97, which rounds up to the tolerance of 4295.
    EXPECT_NEAR(target->value(kShiftControl), source->value(kShiftControl), kSixDecimals);
    EXPECT_NEAR(target->value(kFreqControl), source->value(kFreqControl), kSixDecimals);
    // The effect does not remember that it was given plain text: the next save packs the bank
    // again and yields the source's record byte for byte.
    EXPECT_EQ(target->getChunk(kPluginChunk), packed);
}

TEST_F(ProjectTest, FetchWritesExactlyTheMeasuredBytes)
{
    auto instance = make(kRTST);
    const auto get = module->get<PI_GetChunkSizeProc>(kPI_GetChunkSize);
    const auto fetch = module->get<PI_GetChunkProc>(kPI_GetChunk);

    int32_t measured = 0;
    // The size query comes first because the fetch is tied to it: the caller makes its buffer from
    // this number and passes it back.
    ASSERT_EQ(get(instance->handle(), kPluginChunk, &measured), 0);
    const auto expected = instance->getChunk(kPluginChunk); // the state measured above
    ASSERT_EQ(static_cast<int32_t>(expected.size()), measured);
    // The state is measured once more because getChunk has made a fetch of its own in between, and
    // the fetch under test needs a size query of its own before it.
    ASSERT_EQ(get(instance->handle(), kPluginChunk, &measured), 0);

    // The state changes between the size query and the fetch (a longer
    // text for many values), but the fetch keeps to what was measured.
    for (int32_t i = 2; i <= 131; ++i)
        instance->setValue(i, 123456789 + i);
    // The 64 extra bytes hold a known pattern, so a write past the measured size shows up in the
    // last loop instead of damaging memory.
    std::vector<unsigned char> record(static_cast<size_t>(measured) + 64, 0xEE);
    ASSERT_EQ(fetch(instance->handle(), kPluginChunk, record.data(), measured), 0);
    EXPECT_EQ(firstWord(record), measured);
    // The payload must be the one from before the 130 value changes. If the fetch wrote out the
    // state anew, these bytes would differ even where the length happened to fit.
    EXPECT_EQ(std::memcmp(record.data() + 56, expected.data() + 56, static_cast<size_t>(measured) - 56), 0);
    for (size_t i = static_cast<size_t>(measured); i < record.size(); ++i)
        ASSERT_EQ(record[i], 0xEE) << "written past the record at " << i;
}
