/*
 * Turns a host project into one run of bytes and back. encodeProject appends the fields in file
 * order through put32, and decodeProject walks the same order with a Reader, whose position moves
 * on only after the bytes asked for are known to be there. Whatever does not fit throws through
 * Reader::fail, so no partly filled project is returned.
 */
#include "simhost/tool/ProjectFile.h"

#include "simhost/tool/ToolError.h"

#include <cstring>

namespace vltool {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'H', 'P'};
constexpr uint32_t kVersion = 1;
// Limits for reading, tested before the length or count is used; the record limit comes to
// 67108864 bytes.
constexpr uint32_t kMaxChunks = 256;
constexpr uint32_t kMaxName = 255;
constexpr uint32_t kMaxRecord = 64u << 20;

void put32(std::vector<unsigned char>& out, uint32_t v)
{
    // Shifting puts the lowest byte first whatever the machine's own order: 258 goes out as 2, 1,
    // 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

class Reader {
public:
    Reader(const std::vector<unsigned char>& b, const std::string& s) : bytes(b), source(s) {}

    uint32_t get32()
    {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes[pos + static_cast<size_t>(i)]) << (8 * i);
        pos += 4;
        return v;
    }
    std::vector<unsigned char> take(uint32_t n)
    {
        need(n);
        std::vector<unsigned char> out(bytes.begin() + static_cast<long>(pos),
                                       bytes.begin() + static_cast<long>(pos + n));
        pos += n;
        return out;
    }
    bool atEnd() const { return pos == bytes.size(); }
    [[noreturn]] void fail(const std::string& why) const
    {
        throw ToolError(source + " is not a project this tool saved: " + why);
    }

private:
    void need(size_t n) const
    {
        // pos never passes the end, so the subtraction cannot wrap. With 10 bytes and pos at 8,
        // need(4) compares 2 with 4 and fails.
        if (bytes.size() - pos < n)
            fail("it is cut short");
    }
    // Held by reference, so the byte vector must outlive the Reader.
    const std::vector<unsigned char>& bytes;
    std::string source;
    size_t pos = 0;
};

} // namespace

std::vector<unsigned char> encodeProject(const simhost::Project& project)
{
    std::vector<unsigned char> out(kMagic, kMagic + 4);
    put32(out, kVersion);
    put32(out, project.typeID);
    put32(out, static_cast<uint32_t>(project.chunks.size()));
    for (const simhost::SavedChunk& c : project.chunks) {
        put32(out, c.id);
        put32(out, static_cast<uint32_t>(c.name.size()));
        out.insert(out.end(), c.name.begin(), c.name.end());
        put32(out, static_cast<uint32_t>(c.record.size()));
        out.insert(out.end(), c.record.begin(), c.record.end());
    }
    return out;
}

simhost::Project decodeProject(const std::vector<unsigned char>& bytes, const std::string& source)
{
    Reader in(bytes, source);
    // The size goes first because memcmp would read past the end of a shorter file.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        in.fail("it does not begin as one");
    in.take(4);
    if (in.get32() != kVersion)
        in.fail("its version is not 1");
    simhost::Project project;
    project.typeID = in.get32();
    const uint32_t count = in.get32();
    if (count > kMaxChunks)
        in.fail("it holds too many chunks");
    for (uint32_t i = 0; i < count; ++i) {
        simhost::SavedChunk c;
        c.id = in.get32();
        const uint32_t nameLength = in.get32();
        if (nameLength > kMaxName)
            in.fail("a chunk's name is too long");
        const auto name = in.take(nameLength);
        c.name.assign(name.begin(), name.end());
        const uint32_t recordLength = in.get32();
        if (recordLength > kMaxRecord)
            in.fail("a chunk is too large");
        c.record = in.take(recordLength);
        project.chunks.push_back(std::move(c));
    }
    if (!in.atEnd())
        in.fail("bytes follow its last chunk");
    return project;
}

} // namespace vltool
