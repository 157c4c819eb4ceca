// Module entry, process group and effect types, through the exported entry
// points.
#include "support/ModuleFixture.h"

#include <set>

using namespace hosttest;

// This test builds its own module instead of using the fixture's, because it has to see the state
// before the first accepted open and after the last close. The counts go from nothing, through one
// refused and two accepted opens, back to nothing.
TEST(ModuleEntry, OnlyInterface73OpensAndOneGroupIsMade)
{
    // The resource file counts below are absolute, 0 after the refused open and 1 after the
    // accepted one, so they need a fresh host environment.
    HostEnv_Reset();
    simhost::Module module(VIBROLUNE_MODULE_PATH);

    EXPECT_EQ(module.open(72), -1);
    EXPECT_EQ(module.groupResult(), kErrNotOpen) << "72 must create no group";
    EXPECT_EQ(HostEnv_ResFileOpens(), 0) << "72 must open no resource file";

    ASSERT_EQ(module.open(73), 0);
    EXPECT_EQ(module.groupResult(), 0);
    EXPECT_EQ(HostEnv_ResFileOpens(), 1);
    char path[4096];
    HostEnv_LastResFilePath(path, sizeof(path));
    EXPECT_EQ(std::string(path), module.path() + ".rsr") << "module path with .rsr appended";

    // A second accepted open makes no second group.
    ASSERT_EQ(module.open(73), 0);
    // The count stays at 1 because the resource file is opened along with the group and not once
    // for each accepted open.
    EXPECT_EQ(HostEnv_ResFileOpens(), 1);
    EXPECT_EQ(module.types().size(), 2u);

    // The last close deletes the group and closes the resource file.
    EXPECT_EQ(module.close(), 0);
    // Two accepted opens need two closes: the first takes the count from 2 to 1 and the group
    // stays, the second takes it to 0. The refused 72 must not be counted, or the second close
    // would still leave the group in place.
    EXPECT_EQ(module.groupResult(), 0) << "one open is still counted";
    EXPECT_EQ(module.close(), 0);
    EXPECT_EQ(module.groupResult(), kErrNotOpen);
    EXPECT_EQ(HostEnv_ResFilesOpenNow(), 0);
}

using GroupTest = ModuleTest;

TEST_F(GroupTest, GroupCarriesMakerAndProductNames)
{
    const PI_GroupInfo g = module->group();
    EXPECT_STREQ(g.manufacturerNames, "Tarnwick\nTWK");
    EXPECT_EQ(g.manufacturerID, 0x54726E77u);
    EXPECT_STREQ(g.productNames, "Tarnwick Vibrolune\nVibrolune");
    EXPECT_EQ(g.productNumber, 1);
    EXPECT_TRUE(module->hasGestalt(14));
    EXPECT_FALSE(module->hasGestalt(13));
}

TEST_F(GroupTest, OffersExactlyTheTwoRealTimeTypesInOrder)
{
    const auto types = module->types();
    ASSERT_EQ(types.size(), 2u);

    struct Expected {
        OSType id;
        int32_t channel;
        int32_t stem;
    };
    // The order is part of the check, since entry t is compared with the type at index t: mono
    // first with channel code 0 and stem format 1, then stereo with 1 and 2.
    const Expected expected[] = {{kRTMN, 0, 1}, {kRTST, 1, 2}};
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(simhost::fourCCText(expected[t].id));
        const PI_TypeInfo& type = types[t];
        EXPECT_EQ(type.typeID, expected[t].id);
        EXPECT_STREQ(type.names, "Tarnwick Vibrolune\nVibrolune");
        EXPECT_EQ(type.productID, 0x56626C75u);
        EXPECT_EQ(type.kind, 3);
        EXPECT_EQ(type.linkedToGroup, 1);
        EXPECT_EQ(type.channelCodes[0], expected[t].channel);
        EXPECT_EQ(type.channelCodes[1], expected[t].channel);
        EXPECT_EQ(type.channelCodes[2], 0);
        EXPECT_EQ(type.stemFormats[0], expected[t].stem);
        EXPECT_EQ(type.stemFormats[1], expected[t].stem);
        EXPECT_EQ(type.numericSettings[0], 6);
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(type.numericSettings[k], 1) << "setting " << k << " keeps the library default";
        // The set drops repeats, so the size check below counts distinct codes: the four listed
        // here and one more.
        std::set<int32_t> properties(type.properties, type.properties + type.propertyCount);
        const std::set<int32_t> added = {5, 8, 29, 48};
        for (int32_t code : added)
            EXPECT_EQ(properties.count(code), 1u) << "property " << code;
        // Besides the adapter's four codes only the library's own default.
        EXPECT_EQ(properties.size(), 5u);
    }
}

TEST_F(GroupTest, InstancesOfBothTypesHaveTheirChannelsAndRate)
{
    struct Case {
        OSType type;
        int32_t rate;
        int32_t channels;
    };
    // Stereo runs at two rates, so a rate tied to the type instead of the one asked for would
    // show.
    for (const Case c : {Case{kRTMN, 44100, 1}, Case{kRTST, 48000, 2}, Case{kRTST, 96000, 2}}) {
        SCOPED_TRACE(simhost::fourCCText(c.type) + " " + std::to_string(c.rate));
        auto instance = make(c.type, c.rate);
        const PI_ProcessInfo info = instance->info();
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.inputChannels, c.channels);
        EXPECT_EQ(info.outputChannels, c.channels);
        EXPECT_EQ(info.masterBypassControl, 1);
        EXPECT_EQ(info.meterCount, 0) << "the effect has no meters";
        EXPECT_EQ(info.midiNodeCount, 1);
        EXPECT_EQ(instance->midiNodeName(0), "Tarnwick Vibrolune");
        EXPECT_EQ(instance->typeQuery(1), 0);
    }
}

TEST_F(GroupTest, ChunksArePluginChunkThenLibraryChunks)
{
    auto instance = make(kRTST);
    const auto chunks = instance->chunkList();
    // Only the two ends of the list are fixed here, and what lies between them is left open. With
    // at least two entries, front and back are different chunks.
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(chunks.front().id, kPluginChunk);
    EXPECT_STREQ(chunks.front().name, "Plugin Chunk");
    EXPECT_EQ(chunks.back().id, kCompleteControls);
}

TEST_F(GroupTest, DeletingAnInstanceRemovesItsMIDIConnection)
{
    {
        // Both instances are alive at once, so each must have a connection of its own. Leaving the
        // block deletes both, and the count has to fall from 2 to 0.
        auto a = make(kRTMN);
        auto b = make(kRTST);
        EXPECT_EQ(HostEnv_DirectMIDIClientCount(), 2);
    }
    EXPECT_EQ(HostEnv_DirectMIDIClientCount(), 0);
}

TEST_F(GroupTest, RefusedMIDIConnectionLeavesAWorkingInstanceWithoutMIDI)
{
    // The refusal must be in place before the instance is made, because the very first look at its
    // info already has to show no MIDI node.
    simhost::Transport::setConnectionRefused(true);
    auto instance = make(kRTST);
    EXPECT_EQ(instance->info().midiNodeCount, 0);
    EXPECT_THROW(instance->sendMIDI(0x90, 72, 100), simhost::HostError) << "no node takes the packet";

    // Without a transport no tempo is valid; the block process still runs.
    makeDry(*instance);
    const auto in = noise(2048, 3);
    const auto out = instance->process({in, in}, {}, 256);
    // The result -1 means that no sample differs from the input shifted by the latency. The dry
    // path must therefore stay exact over all 2048 samples.
    EXPECT_EQ(firstMismatchDelayed(in, out[0], kLatency), -1);
}
