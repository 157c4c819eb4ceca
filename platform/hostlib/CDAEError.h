// The host library's error codes and the exception that carries one. Every
// routine-table entry catches it (and everything else) and answers the code.
#pragma once

#include <cstdint>

enum : int32_t {
    kNoErr = 0,
    kErrWrongInterface = -1,        ///< WinPlugInOpen with an interface number other than 73
    kErrAllocFailed = -7003,        ///< the group could not be allocated
    kErrInvalidArgument = -7010,    ///< a null or out-of-range argument
    kErrBadIndex = -7011,           ///< no such type, control, meter, chunk or node
    kErrBadHandle = -7012,          ///< not a live process
    kErrBufferTooSmall = -7013,     ///< the caller's buffer cannot hold the answer
    kErrBadChunk = -7014,           ///< a chunk record that is too short, too long or malformed
    kErrNotOpen = -7015,            ///< the module is not open (no group)
    kErrUnsupported = -7304,        ///< the operation or selector is not supported
    kErrUnknownException = -7401,   ///< anything thrown that is not a host error
    kErrOutOfMemory = -9006,        ///< memory could not be had
    kErrTransportTooOld = -9145,    ///< the transport interface is too old for the query
};

/// Value of the side-chain connection when nothing is connected.
constexpr int32_t kSideChainUnconnected = -41;

/// A host error: thrown by the library and by plug-in code, turned into the
/// code it carries at the library's boundary.
class CDAEError {
public:
    explicit CDAEError(int32_t code) : mCode(code) {}
    int32_t Code() const { return mCode; }
    int32_t GetErrorCode() const { return mCode; }

private:
    int32_t mCode;
};
