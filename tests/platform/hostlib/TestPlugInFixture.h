// Loads the test plug-in module through dlopen and reaches it only through
// its exported entry points and the C routine table.
#pragma once

#include "HostEnv.h"
#include "PlugInRoutines.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Owns one dlopen handle, which is why copying is ruled out: two owners would both close it. A
// failed load is recorded and leaves the handle null, and the lookups below then give null or
// -99999 instead of crashing.
class LoadedModule {
public:
    explicit LoadedModule(const char* path = VL_TEST_PLUGIN_PATH)
    {
        // RTLD_NOW resolves all functions at load, so a missing one is reported here and not in
        // the middle of a test. RTLD_LOCAL keeps the module's symbols from satisfying lookups by
        // other libraries.
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            ADD_FAILURE() << dlerror();
    }
    ~LoadedModule() { unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Can be called repeatedly, since the handle is cleared after closing: TearDown unloads and
    // the destructor then finds nothing to do. It does not call close(), so that has to come
    // first.
    void unload()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }

    void* symbol(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }

    int32_t open(int32_t interfaceNumber) const
    {
        auto fn = reinterpret_cast<int32_t (*)(int32_t)>(symbol("WinPlugInOpen"));
        // -99999 marks an absent entry point and differs from the host error codes the tests
        // expect.
        return fn ? fn(interfaceNumber) : -99999;
    }
    int32_t close() const
    {
        auto fn = reinterpret_cast<int32_t (*)()>(symbol("WinPlugInClose"));
        return fn ? fn() : -99999;
    }
    /// The routine for selector as a function of type F (null if absent).
    template <typename F>
    F routine(int32_t selector) const
    {
        // The cast to F is not checked anywhere, so F must be the exact function type that belongs
        // to the selector.
        auto fn = reinterpret_cast<void* (*)(int32_t)>(symbol("_PI_GetRoutineDescriptor"));
        return fn ? reinterpret_cast<F>(fn(selector)) : nullptr;
    }

    void* handle = nullptr;
};

/// Host-side record of what the plug-in reported.
struct AutomationLog {
    // Touch and release carry no value and store 0.
    struct Event {
        char kind; // 'a' automate, 't' touch, 'r' release
        int32_t index;
        int32_t value;
    };
    // Events are kept in order of arrival without a lock, so a test that renders on another thread
    // must join it before reading.
    std::vector<Event> events;

    static void automate(void* context, PI_Process, int32_t index, int32_t value)
    {
        static_cast<AutomationLog*>(context)->events.push_back({'a', index, value});
    }
    static void touch(void* context, PI_Process, int32_t index)
    {
        static_cast<AutomationLog*>(context)->events.push_back({'t', index, 0});
    }
    static void release(void* context, PI_Process, int32_t index)
    {
        static_cast<AutomationLog*>(context)->events.push_back({'r', index, 0});
    }
    // The log's own address travels as the context, and the static functions cast it back. The log
    // must therefore stay in place while a process can still report.
    PI_HostCallbacks callbacks() { return PI_HostCallbacks{this, automate, touch, release}; }
};

/// A fresh host environment and an opened module for each test.
class OpenModule : public ::testing::Test {
protected:
    // The environment is reset and the failure variable cleared before the module loads, so
    // nothing left by an earlier test affects its start. If opening fails, the assertion keeps the
    // test body from running, but TearDown still does.
    void SetUp() override
    {
        HostEnv_Reset();
        unsetenv("VL_TESTPLUGIN_FAIL");
        module = std::make_unique<LoadedModule>();
        ASSERT_EQ(module->open(73), 0);
    }
    // Order matters: the processes' code lives in the module, so they are deleted before it is
    // closed and unloaded. The host environment is reset last, when no plug-in code can use it.
    void TearDown() override
    {
        for (PI_Process p : made)
            call<PI_DeleteProcessProc>(kPI_DeleteProcess, p);
        if (module) {
            module->close();
            module->unload();
        }
        HostEnv_Reset();
    }

    template <typename F, typename... Args>
    ComponentResult call(int32_t selector, Args... args)
    {
        F fn = module->routine<F>(selector);
        if (!fn) {
            ADD_FAILURE() << "no routine for selector " << selector;
            // A missing routine fails the test and also returns a value that no expectation
            // matches.
            return -99999;
        }
        return fn(args...);
    }

    /// A process of type 0 (mono) or 1 (stereo) with the automation log attached.
    PI_Process create(int32_t type, int32_t rate = 44100)
    {
        PI_Process p = nullptr;
        EXPECT_EQ(call<PI_CreateProcessProc>(kPI_CreateProcess, type, rate, 0x1234u, &p), 0);
        if (p) {
            made.push_back(p);
            // The log is attached after creation, so whatever the plug-in does while being set up
            // is not recorded.
            PI_HostCallbacks cb = log.callbacks();
            EXPECT_EQ(call<PI_SetHostCallbacksProc>(kPI_SetHostCallbacks, p, &cb), 0);
        }
        return p;
    }
    void destroy(PI_Process p)
    {
        EXPECT_EQ(call<PI_DeleteProcessProc>(kPI_DeleteProcess, p), 0);
        // Without this, TearDown would delete the process again.
        made.erase(std::remove(made.begin(), made.end(), p), made.end());
    }
    int32_t value(PI_Process p, int32_t index)
    {
        int32_t v = 0;
        EXPECT_EQ(call<PI_GetControlValueProc>(kPI_GetControlValue, p, index, &v), 0);
        return v;
    }
    // Asks the plug-in itself, through its ProcessQuery, how often the host changed the control.
    // An index outside 0..4 gives 0.
    int32_t hostChanges(PI_Process p, int32_t index)
    {
        int32_t answer = -1;
        EXPECT_EQ(call<PI_ProcessTypeQueryProc>(kPI_ProcessTypeQuery, p, index, &answer), 0);
        return answer;
    }
    // Sends one short message and returns the plug-in's answer: 1 if it took the packet, 0 if the
    // flag was not zero. The data follow two leading fields and start at byte 8, where the plug-in
    // reads the status.
    int32_t midi(PI_Process p, uint8_t status, uint8_t d1, uint8_t d2, int32_t flag = 0)
    {
        PI_MIDIPacket packet = {17, 3, {status, d1, d2, 0}};
        int32_t answer = -1;
        EXPECT_EQ(call<PI_DeliverMIDIProc>(kPI_DeliverMIDI, p, flag, &packet, &answer), 0);
        return answer;
    }

    std::unique_ptr<LoadedModule> module;
    std::vector<PI_Process> made;
    AutomationLog log;
};

// Host error codes the tests expect (the library's values).
constexpr ComponentResult kErrInvalidArgumentValue = -7010;
// Written out as numbers, so a changed code in the library makes tests fail instead of changing
// both sides together.
constexpr ComponentResult kErrBadIndexValue = -7011;
constexpr ComponentResult kErrBadHandleValue = -7012;
constexpr ComponentResult kErrBufferTooSmallValue = -7013;
constexpr ComponentResult kErrBadChunkValue = -7014;
constexpr ComponentResult kErrNotOpenValue = -7015;

// Packs the first character into the highest byte, so "Tmkr" becomes 0x546D6B72. The array type of
// five accepts just four-character literals with their terminator, and the unsigned casts stop a
// character above 127 from spilling into higher bytes.
constexpr OSType fourCC(const char (&c)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(c[0])) << 24)
         | (static_cast<OSType>(static_cast<unsigned char>(c[1])) << 16)
         | (static_cast<OSType>(static_cast<unsigned char>(c[2])) << 8)
         | static_cast<OSType>(static_cast<unsigned char>(c[3]));
}
