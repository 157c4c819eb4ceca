// The files the tool writes and reads, as a user hands them to it: outputs
// that never replace what is not theirs to replace (devices, FIFOs, links,
// the inputs themselves), nothing half-done after a failure, the format by
// OUT's name, and inputs that are cut short or are no files at all.
#include "ToolTestSupport.h"

#include "simhost/tool/AudioFile.h"
#include "simhost/tool/ProjectFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace vltool;
using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolProcess;
using tooltest::ToolRun;
using tooltest::writeWav;

namespace {

// Uses lstat, so a symbolic link is reported as a link and not as its target. A path that is not
// there gives 0, which the tests read as "no such file".
mode_t kindOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Uses stat, which follows links, and keeps the set-id and sticky bits with the nine permission
// bits.
mode_t permissionsOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void save(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the tool is started. A NUL inside bytes is written like any other byte.
    std::ofstream(path, std::ios::binary) << bytes;
}

/// The fmt chunk's size and whether a PEAK chunk is there, of a WAV file.
struct WavChunks {
    uint32_t formatSize = 0;
    bool peak = false;
};

// Walks the chunk list of a RIFF file. The first 12 bytes are "RIFF", the size and "WAVE"; after
// them come chunks of a 4-byte name, a 4-byte size and the data.
WavChunks chunksOf(const std::string& bytes)
{
    WavChunks c;
    // A chunk header takes 8 bytes, and the loop ends when fewer are left, so the reads below stay
    // inside the string.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        // The size is stored little-endian and copied as it stands, which suits a little-endian
        // host.
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const std::string id = bytes.substr(at, 4);
        if (id == "fmt ")
            c.formatSize = size;
        if (id == "PEAK")
            c.peak = true;
        // Chunk data is padded to an even length and the size does not count the pad byte: a size
        // of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return c;
}

// Gives each test an in.wav of 4410 frames, a tenth of a second at 44100 Hz, and keeps its bytes
// so that a test can show the tool left its input alone.
class ToolFiles : public ToolProcess {
protected:
    void SetUp() override
    {
        ToolProcess::SetUp();
        writeWav(dir.path("in.wav"), {tooltest::sine(4410, 441.0, 44100)}, 44100);
        input = slurp(dir.path("in.wav"));
    }
    /// A short render of in.wav into out with extra options.
    ToolRun render(const std::string& out, std::vector<std::string> options = {})
    {
        // Without a tail the output is as long as the input, which is why the tests can expect
        // 4410 frames.
        std::vector<std::string> args{"render", dir.path("in.wav"), out, "--tail", "0"};
        args.insert(args.end(), options.begin(), options.end());
        return runTool(args, dir);
    }
    // The bytes of in.wav before the tool has run.
    std::string input;
};

} // namespace

TEST_F(ToolFiles, SpecialOutputsAreWrittenInPlaceAndStayWhatTheyAre)
{
    // A symbolic link stays a link and its target gets the audio; a FIFO's
    // reader gets the stream; a device node stays a node (made here when the
    // tests run as root, who could otherwise replace /dev/null itself).
    ASSERT_EQ(symlink("target.wav", dir.path("link.wav").c_str()), 0);
    // The link above dangles, as target.wav does not exist yet. This one leads through a second
    // link to a file that does, so both a target to create and a chain to follow are covered.
    ASSERT_EQ(symlink("chain.wav", dir.path("chain-start.wav").c_str()), 0);
    ASSERT_EQ(symlink("existing.wav", dir.path("chain.wav").c_str()), 0);
    writeWav(dir.path("existing.wav"), {std::vector<float>(10, 0.0f)}, 44100);
    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) {
        // Major 1, minor 3 is the null device on Linux. Making a device node needs root, so other
        // users skip this case below.
        ASSERT_EQ(mknod(dir.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }

    std::string fromFifo;
    // Opening a FIFO blocks until the other end is opened too. The reader therefore needs its own
    // thread, started before the render; with both in one thread neither would get on.
    std::thread reader([&] { fromFifo = slurp(dir.path("fifo")); });
    // The name "fifo" has no extension to take a format from, so the format is given.
    const ToolRun fifo = render(dir.path("fifo"), {"--format", "wav"});
    // fromFifo belongs to the reader thread until the join, so it must not be looked at earlier.
    reader.join();
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(kindOf(dir.path("fifo")), S_IFIFO);
    EXPECT_EQ(fromFifo.rfind("RIFF", 0), 0u) << "the reader got the WAV stream";
    EXPECT_EQ(fromFifo.size(), slurp(dir.path("in.wav")).size()) << "4410 float frames, as IN";

    // The null device has no file to read back, hence its nullptr; for it the status and the kind
    // of node are checked.
    const struct {
        const char* out;     ///< what OUT names
        const char* written; ///< where the audio must land
        mode_t kind;         ///< what OUT must still be
    } cases[] = {
        {"link.wav", "target.wav", S_IFLNK},
        {"chain-start.wav", "existing.wav", S_IFLNK},
        {"null", nullptr, S_IFCHR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        if (!root && c.kind == S_IFCHR)
            continue;
        const ToolRun r = render(dir.path(c.out));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(kindOf(dir.path(c.out)), c.kind);
        if (c.written) {
            // existing.wav held 10 frames before, so 4410 shows that the audio went through both
            // links.
            EXPECT_EQ(readAudio(dir.path(c.written), "OUT").frames(), 4410u);
        }
    }
    EXPECT_EQ(slurp(dir.path("in.wav")), input);
}

TEST_F(ToolFiles, AReplacedFileKeepsItsModeAndAReadOnlyOneIsKept)
{
    writeWav(dir.path("out.wav"), {std::vector<float>(10, 0.0f)}, 44100);
    // 0604 is not what a new file gets under a usual umask, so finding it afterwards means the
    // mode was carried over.
    ASSERT_EQ(chmod(dir.path("out.wav").c_str(), 0604), 0);
    const ToolRun r = render(dir.path("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(permissionsOf(dir.path("out.wav")), 0604u);
    EXPECT_EQ(readAudio(dir.path("out.wav"), "OUT").frames(), 4410u);
    if (geteuid() != 0) { // root may write any file
        ASSERT_EQ(chmod(dir.path("out.wav").c_str(), 0444), 0);
        const std::string before = slurp(dir.path("out.wav"));
        // The dry setting asks for a different render than the first one, so a file that was
        // written again would not be expected to match its earlier bytes.
        const ToolRun readOnly = render(dir.path("out.wav"), {"--set", "kWetDry=0"});
        EXPECT_EQ(readOnly.status, 1);
        EXPECT_NE(readOnly.err.find("permission denied"), std::string::npos) << readOnly.err;
        EXPECT_EQ(slurp(dir.path("out.wav")), before);
    }
}

TEST_F(ToolFiles, NoInputIsEverOverwritten)
{
    writeWav(dir.path("song.wav"), {tooltest::sine(441, 441.0, 44100)}, 44100);
    const std::string song = slurp(dir.path("song.wav"));
    // in.wav gets two more names, one symbolic and one hard. Comparing path texts would miss both;
    // the files themselves have to be compared.
    ASSERT_EQ(symlink("in.wav", dir.path("alias.wav").c_str()), 0);
    ASSERT_EQ(link(dir.path("in.wav").c_str(), dir.path("hard.wav").c_str()), 0);
    save(dir.path("state.vlb"), std::string("{\"presets\": []}") + '\0');
    const std::string in = dir.path("in.wav");
    const std::string o = dir.path("o.wav");
    // With one name after render, that name is OUT and the built-in signal is the input. The last
    // case adds --test-signal, which permits replacing audio, yet a file that is also the bank is
    // still refused.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", in, in}, "is IN and OUT at once"},
        {{"render", in, dir.path("alias.wav")}, "is IN and OUT at once"},
        {{"render", in, dir.path("hard.wav")}, "is IN and OUT at once"},
        {{"render", in, o, "--save-project", o}, "is OUT and the project file at once"},
        {{"render", in, o, "--save-project", in}, "is IN and the project file at once"},
        {{"render", in, dir.path("state.vlb"), "--bank", dir.path("state.vlb")}, "is the bank file and OUT"},
        {{"render", in, dir.path("song.wav"), "--sidechain", dir.path("song.wav")}, "is the side chain and OUT"},
        {{"render", dir.path("song.wav")}, "holds audio and would be replaced"},
        {{"render", dir.path("song.wav"), "--test-signal", "--bank", dir.path("song.wav")},
         "is the bank file and OUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ToolRun r = runTool(c.args, dir);
        // Status 2 means that the command itself was refused; failures to read or write give 1 in
        // the other tests.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(slurp(dir.path("in.wav")), input);
        EXPECT_EQ(slurp(dir.path("song.wav")), song);
        EXPECT_EQ(kindOf(o), 0u) << "no output";
    }
    // Said so, the built-in signal replaces an audio file.
    const ToolRun forced = runTool({"render", dir.path("song.wav"), "--test-signal", "--tail", "0"}, dir);
    EXPECT_EQ(forced.status, 0) << forced.err;
    // Four seconds of the built-in signal, 176400 frames, where song.wav held 441.
    EXPECT_EQ(readAudio(dir.path("song.wav"), "OUT").frames(), 4u * 44100);
}

TEST_F(ToolFiles, AFailureLeavesNothingHalfDone)
{
    // The audio could be written but the project cannot, as its folder does not exist. Neither
    // file may be left.
    const ToolRun noFolder = render(dir.path("out.wav"), {"--save-project", dir.path("missing/p.vlhp")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("cannot write the project file"), std::string::npos) << noFolder.err;
    EXPECT_EQ(kindOf(dir.path("out.wav")), 0u) << "no audio either";
    // Writes to /dev/full fail with "no space left" on Linux. Here it is the audio that fails, the
    // reverse of the case above; systems without the device skip it.
    if (access("/dev/full", W_OK) == 0) {
        const ToolRun full = render("/dev/full", {"--save-project", dir.path("p.vlhp")});
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.err.find("no space left"), std::string::npos) << full.err;
        EXPECT_EQ(kindOf(dir.path("p.vlhp")), 0u) << "the project waits for the audio";
    }
    // Outputs that are no files to write.
    ASSERT_EQ(mkdir(dir.path("folder").c_str(), 0700), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.path("sock");
    // sun_path is a short fixed array and the strict comparison leaves room for the NUL. A scratch
    // folder with a longer path skips the socket case.
    if (socketPath.size() < sizeof(address.sun_path)) {
        std::strcpy(address.sun_path, socketPath.c_str());
        // Binding is what creates the socket's entry in the folder.
        ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const ToolRun r = render(socketPath);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is a socket"), std::string::npos) << r.err;
    }
    close(sock);
    const ToolRun folder = render(dir.path("folder"));
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
}

TEST_F(ToolFiles, ACutInputIsRenderedWithAWarning)
{
    writeWav(dir.path("s16.wav"), {tooltest::sine(44100, 441.0, 44100)}, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string whole = slurp(dir.path("s16.wav"));
    // The header is kept and still announces the full length, so the tool can tell that samples
    // are missing.
    save(dir.path("cut.wav"), whole.substr(0, whole.size() / 2));
    for (const char* name : {"s16.wav", "cut.wav"}) {
        SCOPED_TRACE(name);
        const ToolRun r = runTool({"render", dir.path(name), dir.path("out.wav"), "--tail", "0"}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        const bool cut = std::string(name) == "cut.wav";
        // Compares two truth values: the warning must be there for the cut file and must be absent
        // for the whole one.
        EXPECT_EQ(r.err.find("warning: IN " + dir.path(name) + " is cut short") != std::string::npos, cut) << r.err;
        // With a 44-byte header and 2 bytes a frame the whole file has 88244 bytes. Half of that
        // is 44122, which leaves (44122 - 44) / 2 = 22039 frames.
        EXPECT_EQ(readAudio(dir.path("out.wav"), "OUT").frames(), cut ? (whole.size() / 2 - 44) / 2 : 44100u);
    }
}

TEST_F(ToolFiles, TheFormatFollowsOutsName)
{
    // The source is 16-bit, and the expected formats below keep that sample type while the
    // container changes with OUT.
    writeWav(dir.path("s16.wav"), {tooltest::sine(4410, 441.0, 44100)}, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // An unknown extension and a missing one both give WAV together with a note. An explicit
    // --format wins over the name, as out.flac.wav shows, and then there is no note.
    const struct {
        const char* out;
        std::vector<std::string> options;
        int32_t format;
        bool noted;
    } cases[] = {
        {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
        {"out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
        {"out.data", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"out", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"out.flac.wav", {"--format", "flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // The fixture's render() reads in.wav, so the command is put together here to read the
        // 16-bit file.
        std::vector<std::string> args{"render", dir.path("s16.wav"), dir.path(c.out), "--tail", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = runTool(args, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readAudio(dir.path(c.out), "OUT").format, c.format);
        EXPECT_EQ(r.err.find("note: OUT's name") != std::string::npos, c.noted) << r.err;
    }
}

TEST_F(ToolFiles, FloatWavOutputIsTheSameEveryTimeWithACompleteHeader)
{
    ASSERT_EQ(render(dir.path("a.wav")).status, 0);
    ASSERT_EQ(render(dir.path("b.wav")).status, 0);
    const std::string a = slurp(dir.path("a.wav"));
    EXPECT_EQ(a, slurp(dir.path("b.wav"))) << "no time stamp";
    const WavChunks chunks = chunksOf(a);
    // The plain format chunk has 16 bytes; the extension size field adds 2.
    EXPECT_EQ(chunks.formatSize, 18u) << "the format chunk of a float file carries its extension size";
    // The PEAK chunk that libsndfile can add to float files holds a time stamp, which would make
    // two equal renders differ.
    EXPECT_FALSE(chunks.peak);
    const Audio back = readAudio(dir.path("a.wav"), "OUT");
    EXPECT_EQ(back.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(back.frames(), 4410u);
}

TEST_F(ToolFiles, InputsThatAreNoFilesOrHoldAbsurdHeadersAreRefusedAtOnce)
{
    // A header that announces 2^31 - 1 Hz (and one of 10 MHz for the side
    // chain): refused before a frame is read.
    std::string fast = input;
    const uint32_t huge = 2147483647u, tenMHz = 10000000u;
    // The sample rate sits at byte 24: 12 bytes of RIFF header, 8 of chunk header, then 2 each for
    // the format tag and the channel count.
    std::memcpy(&fast[24], &huge, 4);
    save(dir.path("fast.wav"), fast);
    std::memcpy(&fast[24], &tenMHz, 4);
    save(dir.path("tenmhz.wav"), fast);
    // Nothing ever writes to this FIFO, so a tool that simply opened it for reading would wait
    // without end.
    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
    // Banks the module's reader refuses (numbers it does not read, a text
    // without its end), and a project whose packed plug-in chunk is cut.
    save(dir.path("half.vlb"), std::string("{\"presets\": [{\"parameters\": {\"kPitchShift\": .5}}]}") + '\0');
    // This file and half.vlb do end in a NUL, so the number is what gets them refused. open.vlb
    // has readable JSON and lacks the NUL.
    save(dir.path("plus.vli"), std::string("{\"parameters\": {\"kPitchShift\": +1}}") + '\0');
    save(dir.path("open.vlb"), "{\"presets\": []}");
    // A project the tool saved itself is the starting point, so that the damage done below is the
    // one thing wrong with it.
    ASSERT_EQ(runTool({"render", dir.path("in.wav"), dir.path("o.wav"), "--save-project", dir.path("p.vlhp"),
                       "--tail", "0"},
                      dir)
                  .status,
              0);
    const std::string saved = slurp(dir.path("p.vlhp"));
    simhost::Project project = decodeProject(std::vector<unsigned char>(saved.begin(), saved.end()), "p");
    project.chunks.at(0).record.resize(project.chunks[0].record.size() - 40); // the plug-in's own chunk
    // The size word must match the shortened record. Otherwise the record would be refused for its
    // size and the packed state inside would not be reached.
    int32_t size = static_cast<int32_t>(project.chunks[0].record.size());
    std::memcpy(project.chunks[0].record.data(), &size, 4);
    const auto cut = encodeProject(project);
    save(dir.path("cut.vlhp"), std::string(cut.begin(), cut.end()));
    // The render that made the project also left o.wav, and the loop below takes a missing o.wav
    // as proof that nothing was written.
    unlink(dir.path("o.wav").c_str());

    const std::string in = dir.path("in.wav");
    const std::string o = dir.path("o.wav");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render", dir.path("fast.wav"), o}, "runs at 2147483647 Hz; the tool takes 1000..768000 Hz"},
        {{"render", in, o, "--sidechain", dir.path("tenmhz.wav")}, "runs at 10000000 Hz"},
        {{"render", in, o, "--bank", "/dev/zero"}, "the bank file /dev/zero is a device, not a file"},
        {{"render", in, o, "--preset", "/dev/urandom"}, "the preset file /dev/urandom is a device"},
        {{"render", in, o, "--load-project", "/dev/zero"}, "the project file /dev/zero is a device"},
        {{"render", in, o, "--bank", dir.path("fifo")}, "is a FIFO, not a file"},
        {{"render", dir.path("fifo"), o}, "cannot read IN"},
        {{"render", in, o, "--bank", dir.root()}, "is a folder"},
        {{"render", in, o, "--bank", dir.path("half.vlb")}, "is not a bank: it is not JSON text"},
        {{"render", in, o, "--preset", dir.path("plus.vli")}, "is not a preset: it is not JSON text"},
        {{"render", in, o, "--bank", dir.path("open.vlb")}, "is not a bank: it is plain text without the NUL"},
        {{"render", in, o, "--load-project", dir.path("cut.vlhp")},
         "holds a state the effect does not read: its plug-in chunk is not a bank: its packed state does not unpack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // The devices in the list never come to an end and the FIFO has no writer, so a tool that
        // tried to read them would hang. The time limit turns that into a failure.
        const auto start = std::chrono::steady_clock::now();
        const ToolRun r = runTool(c.args, dir, 60);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "nothing waits";
        // Here the command is well formed and the fault lies in the file, hence 1 and not 2.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(kindOf(o), 0u) << "no output";
    }
}
