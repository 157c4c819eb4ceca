// Saving a process's chunks (size, then exactly those bytes) and restoring
// them into a new process in list order, the complete-controls chunk last.
#include "TestPlugInFixture.h"

#include <cmath>
#include <cstring>

namespace {

// Takes chunk records out of one process and puts them into another through the module's exported
// routines, checking both the bytes and the control values that result. Saving asks for the count,
// then the info, size and bytes of each chunk in turn; restoring hands the records back in the
// order they were saved. The tests rely on that order: element 0 is the plug-in's own chunk and
// element 2 the complete-controls chunk. Both kinds start with a 56-byte header whose first word
// is the size of the whole record.
struct SavedChunk {
    OSType id;
    std::vector<unsigned char> record;
};

// Copies the four bytes instead of casting the pointer, so the offset need not be aligned. The
// bytes are taken in the machine's own order, and the caller must make sure that offset + 4 lies
// within the record. IDs are read the same way and cast to OSType.
int32_t word(const std::vector<unsigned char>& record, size_t offset)
{
    int32_t w;
    std::memcpy(&w, record.data() + offset, 4);
    return w;
}

class Chunks : public OpenModule {
protected:
    // Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions need a function
    // returning void. A failed call is therefore reported, but the loop still goes on to the next
    // chunk.
    std::vector<SavedChunk> save(PI_Process p)
    {
        std::vector<SavedChunk> saved;
        int32_t count = 0;
        EXPECT_EQ(call<PI_CountChunksProc>(kPI_CountChunks, p, &count), 0);
        for (int32_t k = 0; k < count; ++k) {
            PI_ChunkInfo info;
            EXPECT_EQ(call<PI_GetChunkInfoProc>(kPI_GetChunkInfo, p, k, &info), 0);
            int32_t size = 0;
            EXPECT_EQ(call<PI_GetChunkSizeProc>(kPI_GetChunkSize, p, info.id, &size), 0);
            std::vector<unsigned char> record(static_cast<size_t>(size), 0xEE);
            EXPECT_EQ(call<PI_GetChunkProc>(kPI_GetChunk, p, info.id, record.data(), size), 0);
            saved.push_back({info.id, record});
        }
        return saved;
    }
    // Passes each record's full length as the size. The vector's order is the order of
    // application, so a later chunk overrides what an earlier one set.
    void restore(PI_Process p, const std::vector<SavedChunk>& saved)
    {
        for (const SavedChunk& c : saved)
            EXPECT_EQ(call<PI_SetChunkProc>(kPI_SetChunk, p, c.id, c.record.data(),
                                            static_cast<int32_t>(c.record.size())),
                      0);
    }
};

} // namespace

TEST_F(Chunks, AreListedPlugInFirstAndCompleteControlsLast)
{
    PI_Process p = create(0);
    std::vector<OSType> ids;
    std::vector<std::string> names;
    for (const SavedChunk& c : save(p))
        ids.push_back(c.id);
    for (int32_t k = 0; k < 3; ++k) {
        PI_ChunkInfo info;
        call<PI_GetChunkInfoProc>(kPI_GetChunkInfo, p, k, &info);
        names.push_back(info.name);
    }
    EXPECT_EQ(ids, (std::vector<OSType>{fourCC("TsPc"), fourCC("midi"), fourCC("elck")}));
    EXPECT_EQ(names[0], "Plugin Chunk");
    EXPECT_EQ(names[2], "Complete Controls State");
    PI_ChunkInfo info;
    // Three chunks take indexes 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(call<PI_GetChunkInfoProc>(kPI_GetChunkInfo, p, 3, &info), kErrBadIndexValue);
}

TEST_F(Chunks, RecordsCarryTheLibraryHeader)
{
    PI_Process p = create(1);
    const std::vector<SavedChunk> saved = save(p);
    const SavedChunk& own = saved[0];
    // 56 header bytes plus 8 bytes of the plug-in's own data, which begin with "TPCK" at offset
    // 56.
    ASSERT_EQ(own.record.size(), 64u);
    EXPECT_EQ(word(own.record, 0), 64);
    EXPECT_EQ(std::memcmp(own.record.data() + 56, "TPCK", 4), 0);
    EXPECT_EQ(static_cast<OSType>(word(own.record, 8)), fourCC("Tmkr"));
    EXPECT_EQ(static_cast<OSType>(word(own.record, 16)), fourCC("TSST"));
    EXPECT_EQ(static_cast<OSType>(word(own.record, 20)), fourCC("TsPc"));
    EXPECT_STREQ(reinterpret_cast<const char*>(own.record.data() + 28), "Plugin Chunk");

    // 'elck': version, count, then (ID, value) pairs; the master bypass is left out.
    const SavedChunk& complete = saved[2];
    // 56 for the header, 8 for version and count, and 3 pairs of 8 bytes make 88. The first pair
    // therefore starts at offset 64.
    ASSERT_EQ(complete.record.size(), 56u + 8u + 3u * 8u);
    EXPECT_EQ(word(complete.record, 56), 1);
    EXPECT_EQ(word(complete.record, 60), 3);
    EXPECT_EQ(static_cast<OSType>(word(complete.record, 64)), fourCC("Tgan"));
}

TEST_F(Chunks, ARestoreInListOrderBringsBackTheLiveControls)
{
    PI_Process a = create(1);
    // Program 3 with its gain changed afterwards: the plug-in chunk alone
    // would bring back the program's gain, the complete-controls chunk the
    // live one.
    midi(a, 0x90, 3, 100);
    int32_t live = 0;
    call<PI_ConvertDisplayToControlProc>(kPI_ConvertDisplayToControl, a, 2, 1.75, &live);
    call<PI_SetControlValueProc>(kPI_SetControlValue, a, 2, live);
    // Five above the minimum, not the minimum itself, so the comparison after the restore also
    // shows that the raw value comes back and not just its step.
    call<PI_SetControlValueProc>(kPI_SetControlValue, a, 4, INT32_MIN + 5); // Trap stays at step 0
    call<PI_SetBypassProc>(kPI_SetBypass, a, 1);
    const std::vector<SavedChunk> saved = save(a);

    PI_Process b = create(1);
    // Drops whatever creating the process logged, so the events counted below come from the
    // restore alone.
    log.events.clear();
    restore(b, saved);
    for (int32_t i = 2; i <= 4; ++i)
        EXPECT_EQ(value(b, i), value(a, i)) << "control " << i;
    // Starts at a value that is neither on nor off, so a call that wrote nothing could not pass as
    // "off".
    int32_t on = -1;
    call<PI_GetBypassProc>(kPI_GetBypass, b, &on);
    EXPECT_EQ(on, 0) << "the master bypass is not part of the project's controls";
    EXPECT_EQ(hostChanges(b, 2), 1) << "the complete-controls restore is a host change";
    ASSERT_GE(log.events.size(), 2u) << "the plug-in chunk's program recall is automation";

    PI_Process c = create(1);
    restore(c, {saved[0]});
    EXPECT_NE(value(c, 2), value(a, 2)) << "the plug-in chunk alone gives the program's gain";
}

TEST_F(Chunks, AFetchWritesExactlyTheMeasuredSize)
{
    PI_Process p = create(0);
    const OSType own = fourCC("TsPc");
    int32_t size = 0;
    ASSERT_EQ(call<PI_GetChunkSizeProc>(kPI_GetChunkSize, p, own, &size), 0);
    // The 16 spare bytes act as a guard zone. One byte too few must be refused, while a capacity
    // 16 bytes too large must still leave every spare byte at 0xEE.
    std::vector<unsigned char> record(static_cast<size_t>(size) + 16, 0xEE);
    EXPECT_EQ(call<PI_GetChunkProc>(kPI_GetChunk, p, own, record.data(), size - 1), kErrBufferTooSmallValue);
    ASSERT_EQ(call<PI_GetChunkProc>(kPI_GetChunk, p, own, record.data(), size + 16), 0);
    for (size_t k = static_cast<size_t>(size); k < record.size(); ++k)
        ASSERT_EQ(record[k], 0xEE) << "nothing past the measured size";

    // Without a size query the fetch measures first.
    ASSERT_EQ(call<PI_GetChunkProc>(kPI_GetChunk, p, own, record.data(), size), 0);
    // A plug-in that claims more than the record holds gets an error, not a copy.
    const int32_t mode7 = static_cast<int32_t>(std::floor(7.0 / 9.0 * 4294967295.0 - 2147483648.0 + 0.5));
    // 7/9 of 4294967295 is about 3340530118.33; taking off 2147483648 and rounding gives
    // 1193046470, the raw value for seven ninths of the range.
    call<PI_SetControlValueProc>(kPI_SetControlValue, p, 3, mode7);
    // The successful fetches above have filled the buffer, so it is painted again; otherwise the
    // check of the first byte could not tell a refused fetch from an old copy.
    std::fill(record.begin(), record.end(), 0xEE);
    EXPECT_EQ(call<PI_GetChunkProc>(kPI_GetChunk, p, own, record.data(), size), kErrBadChunkValue);
    EXPECT_EQ(record[0], 0xEE);
    int32_t unknown = 0;
    EXPECT_EQ(call<PI_GetChunkSizeProc>(kPI_GetChunkSize, p, fourCC("none"), &unknown), -7304);
}

TEST_F(Chunks, CorruptRecordsApplyNothing)
{
    PI_Process a = create(0);
    // Gives the saved record a value of its own for control 2, so that applying any part of it to
    // the second process would show up as a change from "before".
    call<PI_SetControlValueProc>(kPI_SetControlValue, a, 2, 777);
    std::vector<SavedChunk> saved = save(a);
    PI_Process b = create(0);
    const int32_t before = value(b, 2);

    std::vector<unsigned char> complete = saved[2].record;
    const int32_t n = static_cast<int32_t>(complete.size());
    // Each row breaks one thing and leaves the rest valid. The intact record has n = 88 and count
    // 3: a size of 40 cannot hold the 56-byte header, 55 is one below it, 96 is past the end, and
    // a count of 4 would need 8 + 32 payload bytes where only 32 exist.
    struct Case {
        const char* what;
        int32_t size;      // bytes handed over
        int32_t firstWord; // the record's own size
        int32_t count;     // the entry count in the payload
    } cases[] = {
        {"shorter than a header", 40, n, 3},
        {"first word below the header", n, 55, 3},
        {"first word beyond the record", n, n + 8, 3},
        {"count beyond the record", n, n, 4},
        {"negative count", n, n, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> record = complete;
        std::memcpy(record.data(), &c.firstWord, 4);
        // Offset 60 is the entry count, right after the version word at 56.
        std::memcpy(record.data() + 60, &c.count, 4);
        EXPECT_EQ(call<PI_SetChunkProc>(kPI_SetChunk, b, fourCC("elck"), record.data(), c.size), kErrBadChunkValue);
        EXPECT_EQ(value(b, 2), before);
    }
    // A null record is reported as an invalid argument, a different error from the one for damaged
    // contents, even though the size passed is a valid one.
    EXPECT_EQ(call<PI_SetChunkProc>(kPI_SetChunk, b, fourCC("elck"), nullptr, n), kErrInvalidArgumentValue);
}
