// Loading, opening and closing the module through its exported entries.
#include "TestPlugInFixture.h"

#include <cstring>

namespace {

// Loads the plug-in module, opens and closes it by different routes, and watches two things from
// outside: whether the module answers a request for its group info, and how many resource files
// the host environment saw opened and closed. Opens are counted, so the group exists from the
// first successful open until the matching last close. The host can open the module directly, the
// engine can do it through registered procedures, or loading does it itself when registration is
// unavailable. A missing routine and a failing one both count as "no group".
bool groupExists(const LoadedModule& m)
{
    auto info = m.routine<PI_GetGroupInfoProc>(kPI_GetGroupInfo);
    PI_GroupInfo g;
    return info && info(&g) == 0;
}

std::string resourcePath()
{
    char path[4096];
    HostEnv_LastResFilePath(path, sizeof(path));
    return path;
}

class Entry : public ::testing::Test {
protected:
    // The fault variable and the host environment are process-wide, so they are cleared both
    // before and after each test; a test that stops early at an ASSERT then leaves nothing behind
    // for the next.
    void SetUp() override
    {
        HostEnv_Reset();
        unsetenv("VL_TESTPLUGIN_FAIL");
    }
    void TearDown() override
    {
        unsetenv("VL_TESTPLUGIN_FAIL");
        HostEnv_Reset();
    }
};

} // namespace

TEST_F(Entry, OnlyInterface73OpensAndLaterOpensOnlyCount)
{
    LoadedModule m;
    // A refused version has to be turned away before the resource file is touched, hence no file
    // opens.
    EXPECT_EQ(m.open(72), -1);
    EXPECT_FALSE(groupExists(m));
    EXPECT_EQ(HostEnv_ResFileOpens(), 0);

    EXPECT_EQ(m.open(73), 0);
    EXPECT_TRUE(groupExists(m));
    EXPECT_EQ(resourcePath(), std::string(VL_TEST_PLUGIN_PATH) + ".rsr");
    EXPECT_EQ(m.open(73), 0);
    EXPECT_EQ(HostEnv_ResFileOpens(), 1);

    EXPECT_EQ(m.close(), 0);
    EXPECT_TRUE(groupExists(m)) << "one open is still counted";
    EXPECT_EQ(m.close(), 0);
    EXPECT_FALSE(groupExists(m));
    EXPECT_EQ(HostEnv_ResFileCloses(), 1);
    EXPECT_EQ(HostEnv_ResFilesOpenNow(), 0);
    EXPECT_EQ(m.close(), 0) << "a close too many does nothing";
    EXPECT_EQ(HostEnv_ResFileCloses(), 1);
}

TEST_F(Entry, ModuleExportsExactlyTheFourEntries)
{
    LoadedModule m;
    for (const char* name : {"NewPlugIn", "_PI_GetRoutineDescriptor", "WinPlugInClose", "WinPlugInOpen"})
        EXPECT_NE(m.symbol(name), nullptr) << name;
    // These are the mangled names of C++ functions without parameters. Whoever renames one of them
    // must change the string too, or the lookup fails for the wrong reason and the check proves
    // nothing.
    for (const char* name : {"_Z14GetPlugInGroupv", "_Z17DeletePlugInGroupv", "_Z21PlugInModuleInstancev"})
        EXPECT_EQ(m.symbol(name), nullptr) << name;
    auto descriptor = reinterpret_cast<void* (*)(int32_t)>(m.symbol("_PI_GetRoutineDescriptor"));
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor(-1), nullptr);
    EXPECT_EQ(descriptor(0), nullptr);
    EXPECT_EQ(descriptor(140), nullptr);
    EXPECT_NE(descriptor(kPI_Render), nullptr);
}

TEST_F(Entry, UnloadingLeavesNothingLoaded)
{
    {
        LoadedModule m;
        ASSERT_EQ(m.open(73), 0);
        ASSERT_EQ(m.close(), 0);
    }
    // RTLD_NOLOAD never loads the library; it yields a handle only if the library is still
    // resident. The inner scope has to end first, so that the module object is gone by now.
    EXPECT_EQ(dlopen(VL_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(Entry, WithRegistrationTheEngineGetsTheProcedures)
{
    LoadedModule m;
    DAEPlugInProc openProc = nullptr, closeProc = nullptr;
    ASSERT_EQ(HostEnv_GetRegisteredProcs(&openProc, &closeProc), 1);
    ASSERT_TRUE(openProc && closeProc);
    EXPECT_FALSE(groupExists(m)) << "nothing opens at load";

    EXPECT_EQ(openProc(), 0);
    EXPECT_TRUE(groupExists(m));
    EXPECT_EQ(m.open(73), 0) << "the host's open counts with the engine's";
    EXPECT_EQ(closeProc(), 0);
    EXPECT_TRUE(groupExists(m));
    EXPECT_EQ(m.close(), 0);
    EXPECT_FALSE(groupExists(m));
    // The registered procedures point into the module's code, so they are dropped before the
    // module object goes out of scope.
    HostEnv_ClearRegisteredProcs();
}

TEST_F(Entry, WithoutRegistrationLoadOpensAndUnloadCloses)
{
    // Must come before the module is loaded, because loading is when it either registers its
    // procedures or opens itself.
    HostEnv_SetOpenCloseRegistration(0);
    {
        LoadedModule m;
        EXPECT_EQ(HostEnv_GetRegisteredProcs(nullptr, nullptr), 0);
        EXPECT_TRUE(groupExists(m));
        EXPECT_EQ(HostEnv_ResFileOpens(), 1);
        EXPECT_EQ(m.open(73), 0);
        EXPECT_EQ(m.close(), 0);
        EXPECT_TRUE(groupExists(m)) << "the load's own open is still counted";
        EXPECT_EQ(HostEnv_ResFileCloses(), 0);
    }
    EXPECT_EQ(HostEnv_ResFileCloses(), 1);
}

TEST_F(Entry, WithoutRegistrationAFailedLoadOpenRefusesToOpen)
{
    HostEnv_SetOpenCloseRegistration(0);
    // Set before the load, since here the load performs the open that has to fail. The error is
    // kept: the later open still returns -7003 although the variable is already cleared.
    setenv("VL_TESTPLUGIN_FAIL", "alloc", 1);
    LoadedModule m;
    EXPECT_FALSE(groupExists(m));
    unsetenv("VL_TESTPLUGIN_FAIL");
    EXPECT_EQ(m.open(73), -7003);
    EXPECT_FALSE(groupExists(m));
    EXPECT_EQ(HostEnv_ResFilesOpenNow(), 0);
}

TEST_F(Entry, AFailedFirstOpenDeletesTheGroupAndCountsNothing)
{
    struct Case {
        const char* mode;
        int32_t result;
    } cases[] = {
        {"alloc", -7003},     // the group cannot be allocated
        {"stem", -7401},      // a channel code outside 0..10 while initialising
        {"nulltype", -7010},  // a null type handed to the group
        {"throw", -7401},     // something that is not a host error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Brings the file counters back to zero for each row, so that exactly one open can be
        // expected every time.
        HostEnv_Reset();
        LoadedModule m;
        // Can follow the load because, with registration available, loading opens nothing; the
        // fault first strikes in the open below.
        setenv("VL_TESTPLUGIN_FAIL", c.mode, 1);
        EXPECT_EQ(m.open(73), c.result);
        EXPECT_FALSE(groupExists(m));
        // The resource file is opened before the group is made, so even a failed allocation shows
        // one open, and the failure path must close it again.
        EXPECT_EQ(HostEnv_ResFileOpens(), 1);
        EXPECT_EQ(HostEnv_ResFilesOpenNow(), 0);

        unsetenv("VL_TESTPLUGIN_FAIL");
        EXPECT_EQ(m.open(73), 0) << "the failed open was not counted";
        EXPECT_TRUE(groupExists(m));
        EXPECT_EQ(m.close(), 0);
        EXPECT_FALSE(groupExists(m));
    }
}
