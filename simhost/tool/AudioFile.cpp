/*
 * Decodes audio files into one float vector per channel, picks an output format and encodes such
 * vectors back into bytes. libsndfile does the parsing and packing, while this code does its own
 * scaling between integer PCM and float in both directions. The format word that readAudio stores
 * can go to outputFormat as the input's format, and the word outputFormat returns is what
 * encodeAudio takes. Encoding runs against a MemoryFile through libsndfile's virtual I/O, and
 * writeAudio hands the finished bytes to writeFileAtomically.
 */
#include "simhost/tool/AudioFile.h"

#include "simhost/tool/AtomicFile.h"
#include "simhost/tool/ToolError.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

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

// Owns a libsndfile handle, so that a throw or an early return closes it. Code that closes the
// handle itself must set file to null afterwards.
struct SndFile {
    SNDFILE* file = nullptr;
    ~SndFile()
    {
        if (file)
            sf_close(file);
    }
};

/// What went wrong when libsndfile refused to open a file, in the tool's words.
std::string openFailure(int error)
{
    switch (error) {
    case SF_ERR_UNRECOGNISED_FORMAT: return "not audio in a format the tool reads";
    case SF_ERR_MALFORMED_FILE: return "its audio header is malformed";
    case SF_ERR_UNSUPPORTED_ENCODING: return "its audio encoding is not supported";
    default: return "it cannot be read as audio";
    }
}

/// libsndfile notes a data chunk that announces more bytes than the file
/// holds as "data : N (should be M)" (WAV; "SSND" in AIFF) and reads what is
/// there.
bool headerAnnouncesMore(SNDFILE* file)
{
    // The buffer is zeroed so that the log reads as an empty string if nothing is written to it,
    // and the loop below then ends at once.
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof(log));
    for (const char* line = log; *line;) {
        const char* end = std::strchr(line, '\n');
        const std::string l(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
        // Both parts must be on the same line: the chunk's name at its start and the "(should be"
        // remark after it.
        if ((l.rfind("data", 0) == 0 || l.rfind("SSND", 0) == 0) && l.find("(should be") != std::string::npos)
            return true;
        if (!end)
            break;
        line = end + 1;
    }
    return false;
}

/// A growing file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;

    static sf_count_t length(void* self) { return static_cast<sf_count_t>(of(self).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* self)
    {
        MemoryFile& m = of(self);
        const sf_count_t base = whence == SEEK_CUR ? m.position
                                : whence == SEEK_END ? static_cast<sf_count_t>(m.bytes.size())
                                                     : 0;
        // Only a position before the start is refused. One past the end is accepted; a read there
        // yields nothing, and a write there first grows the vector, which fills the gap with
        // zeros.
        if (base + offset < 0)
            return -1;
        m.position = base + offset;
        return m.position;
    }
    static sf_count_t read(void* to, sf_count_t count, void* self)
    {
        MemoryFile& m = of(self);
        const sf_count_t size = static_cast<sf_count_t>(m.bytes.size());
        // The outer max covers a position past the end: with size 8 and position 10, min gives at
        // most -2 and n becomes 0.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m.position));
        if (n > 0)
            std::memcpy(to, m.bytes.data() + m.position, static_cast<size_t>(n));
        m.position += n;
        return n;
    }
    static sf_count_t write(const void* from, sf_count_t count, void* self)
    {
        MemoryFile& m = of(self);
        // Bytes that already exist are overwritten and only the part past the end grows the
        // vector, so libsndfile can seek back and rewrite its header.
        const size_t end = static_cast<size_t>(m.position + count);
        if (end > m.bytes.size())
            m.bytes.resize(end);
        std::memcpy(m.bytes.data() + m.position, from, static_cast<size_t>(count));
        m.position += count;
        return count;
    }
    static sf_count_t tell(void* self) { return of(self).position; }
    static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }
};

// Reads a little-endian 32-bit value, as RIFF stores its sizes. The caller makes sure that at + 3
// is inside the vector.
uint32_t get32(const std::vector<unsigned char>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8
           | static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

/// A floating-point WAV file's format chunk carries the size of its extension
/// (cbSize, 0 here), as every format but integer PCM must; libsndfile writes
/// the 16-byte chunk of integer PCM, which readers warn about.
void addFormatExtensionSize(std::vector<unsigned char>& wav)
{
    // 36 bytes are the 12-byte RIFF header, the 8-byte chunk header and the 16-byte format chunk.
    // A file with another layout, or whose format chunk already has an extension, is left as it
    // is.
    if (wav.size() < 36 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0
        || std::memcmp(wav.data() + 12, "fmt ", 4) != 0 || get32(wav, 16) != 16)
        return;
    const unsigned tag = wav[20] | static_cast<unsigned>(wav[21]) << 8;
    if (tag != 3) // WAVE_FORMAT_IEEE_FLOAT
        return;
    const unsigned char none[2] = {0, 0};
    // Offset 36 is the end of the format chunk, 20 + 16. The two new bytes raise the chunk's size
    // from 16 to 18 and the RIFF size by 2; both size fields lie before the insertion, so their
    // offsets still hold.
    wav.insert(wav.begin() + 36, none, none + 2);
    put32(wav, 16, 18);
    put32(wav, 4, get32(wav, 4) + 2);
}

} // namespace

Audio readAudio(const std::string& path, const std::string& what)
{
    const std::string named = what + " " + path;
    // Opened without waiting (a FIFO's open waits for a writer), then read
    // as usual: a FIFO without a writer reads as empty.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ToolError("cannot read " + named + ": " + errnoText(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) {
        // close may change errno, so it is saved first. If fstat itself failed, st is still
        // zeroed, neither type test matches and the saved error is reported.
        const int error = errno;
        close(fd);
        if (S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode))
            throw ToolError(named + " is " + kindOfSpecialFile(st.st_mode) + ", not audio");
        throw ToolError("cannot read " + named + ": " + errnoText(error));
    }
    // Without this, reading a FIFO whose writer is slower than the tool would fail with EAGAIN
    // instead of waiting for the data.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Only a regular file's size says that it is empty; a FIFO or device may report 0 and still
    // deliver data.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        close(fd);
        throw ToolError("cannot read " + named + ": the file is empty");
    }
    SF_INFO info{};
    SndFile f;
    // SF_TRUE gives the descriptor to libsndfile, which closes it in sf_close, so nothing below
    // calls close(fd). After a failed open there is no handle, and the error is asked for with a
    // null one.
    f.file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!f.file)
        throw ToolError("cannot read " + named + ": " + openFailure(sf_error(nullptr)));
    if (info.channels < 1 || info.frames < 0)
        throw ToolError("cannot read " + named + ": no audio in it");
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        throw ToolError(named + " runs at " + std::to_string(info.samplerate) + " Hz; the tool takes "
                        + std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate) + " Hz");
    const bool regular = S_ISREG(st.st_mode);
    // The channel count was checked above, so this cannot divide by zero. For stereo the limit is
    // 2^28 / 2 = 134217728 frames.
    const int64_t limitFrames = kMaxInputSamples / info.channels;
    const auto tooLong = [&] {
        return ToolError(named + " is too long: the tool takes at most " + std::to_string(kMaxInputSamples)
                         + " samples (about 50 minutes of 44.1 kHz stereo)");
    };
    // Refused here before memory is reserved from the header's frame count. For a FIFO or device
    // that count is not relied on, and the running total in the loop enforces the limit.
    if (regular && info.frames > limitFrames)
        throw tooLong();
    const int bits = pcmBits(info.format);
    const size_t channels = static_cast<size_t>(info.channels);
    Audio audio;
    audio.rate = info.samplerate;
    audio.format = info.format;
    audio.channels.assign(channels, {});
    if (regular)
        for (auto& c : audio.channels)
            c.reserve(static_cast<size_t>(info.frames));

    // Interleaved pieces; integer PCM as 32-bit integers (libsndfile puts the
    // file's bits at the top), so that k / 2^(n-1) comes out exactly.
    constexpr sf_count_t kPiece = 8192;
    std::vector<float> floats;
    std::vector<int> ints;
    int64_t total = 0;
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
        total += got;
        if (total > limitFrames)
            throw tooLong();
        // A piece shorter than asked for means the end of the data or a read error; the checks
        // below tell them apart.
        if (got < kPiece)
            break;
    }
    // An error before the first frame is a failure. An error after some audio keeps what was read
    // and marks it as cut short.
    if (sf_error(f.file) != SF_ERR_NO_ERROR && total == 0)
        throw ToolError("cannot read " + named + ": " + openFailure(sf_error(f.file)));
    audio.cutShort = sf_error(f.file) != SF_ERR_NO_ERROR || (regular && total < info.frames)
                     || headerAnnouncesMore(f.file);
    return audio;
}

bool holdsAudio(const std::string& path)
{
    // The type is checked before opening because opening a FIFO here could wait for a writer. The
    // open reads the header without decoding the whole file, and f closes the handle on return.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    SF_INFO info{};
    SndFile f;
    f.file = sf_open(path.c_str(), SFM_READ, &info);
    return f.file && info.channels > 0;
}

int32_t majorFormatNamed(const std::string& name)
{
    const std::string n = lower(name);
    if (n.empty())
        return 0;
    // These spellings are settled here, before libsndfile's own list of extensions and names is
    // searched.
    if (n == "aif" || n == "aifc")
        return SF_FORMAT_AIFF;
    if (n == "ogg" || n == "vorbis")
        return SF_FORMAT_OGG;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO f{};
        // The field works both ways: it passes the index in and comes back holding the format
        // code.
        f.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &f, sizeof(f)) != 0)
            continue;
        if ((f.extension && n == lower(f.extension)) || (f.name && n == lower(f.name)))
            return f.format & SF_FORMAT_TYPEMASK;
    }
    return 0;
}

int32_t outputFormat(const std::string& formatName, int32_t inputFormat, const std::string& outputPath,
                     std::string* note)
{
    int32_t major = 0;
    if (!formatName.empty()) {
        major = majorFormatNamed(formatName);
        if (major == 0)
            throw UsageError("unknown --format '" + formatName + "' (wav, flac, aiff, ogg, caf, au, w64, ...)");
    } else {
        const size_t dot = outputPath.rfind('.');
        const size_t slash = outputPath.rfind('/');
        // A dot counts only after the last slash: in take.v2/out it belongs to the folder, so the
        // name has no extension.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            major = majorFormatNamed(outputPath.substr(dot + 1));
        // Reached with no extension and also with one that names no format. Unlike an unknown
        // formatName, neither is an error.
        if (major == 0) {
            major = inputFormat != 0 ? inputFormat & SF_FORMAT_TYPEMASK : SF_FORMAT_WAV;
            if (note) {
                SF_FORMAT_INFO f{};
                f.format = major;
                sf_command(nullptr, SFC_GET_FORMAT_INFO, &f, sizeof(f));
                std::string name = f.extension ? f.extension : "wav";
                for (char& ch : name)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                *note = "OUT's name " + outputPath + " names no audio format, so it is written as " + name
                        + (inputFormat != 0 ? ", IN's format" : "") + " (--format chooses another)";
            }
        }
    }

    // The real rate and channel count are not known here, so formats are tried with 44.1 kHz
    // stereo. encodeAudio checks the chosen format again with the real values.
    SF_INFO probe{};
    probe.samplerate = 44100;
    probe.channels = 2;
    if (inputFormat != 0) {
        // The input's subtype and byte order are tried first: 24-bit WAV to FLAC stays 24-bit.
        // Float WAV to FLAC is refused and goes on to the list below.
        probe.format = major | (inputFormat & SF_FORMAT_SUBMASK) | (inputFormat & SF_FORMAT_ENDMASK);
        if (sf_format_check(&probe))
            return probe.format;
    }
    // The order decides the result, as the first accepted subtype wins. FLAC refuses float and
    // takes 24-bit PCM; Ogg refuses both and takes Vorbis.
    for (int32_t sub : {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_VORBIS, SF_FORMAT_PCM_16}) {
        probe.format = major | sub;
        if (sf_format_check(&probe))
            return probe.format;
    }
    // For major formats that accept none of the four above, libsndfile's subtypes are tried in its
    // own order.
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

std::vector<unsigned char> encodeAudio(const Audio& audio, int32_t format, const std::string& what)
{
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = static_cast<int>(audio.channels.size());
    info.format = format;
    if (info.channels < 1 || !sf_format_check(&info))
        throw ToolError("cannot write " + what + ": the format takes no " + std::to_string(info.channels)
                        + "-channel audio at " + std::to_string(audio.rate) + " Hz");

    // Declared before f so that it is destroyed after it: when an exception closes the handle,
    // sf_close may still write into this memory.
    MemoryFile memory;
    SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write,
                     &MemoryFile::tell};
    SndFile f;
    f.file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!f.file)
        throw ToolError("cannot write " + what + ": the format cannot be written (" + sf_strerror(nullptr) + ")");
    // No PEAK chunk: it carries the time of writing, and the same render
    // must give the same bytes.
    sf_command(f.file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const int bits = pcmBits(format);
    // Subtypes that are neither integer PCM nor float, such as Vorbis, get their samples as
    // floats, and libsndfile clips them. Integer PCM is clipped by hand below, and float output
    // keeps its out-of-range values.
    if (bits == 0 && !isFloatSubtype(format))
        sf_command(f.file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const size_t channels = audio.channels.size();
    // The length comes from the first channel, so the others must hold at least as many samples.
    // With no frames the loop is skipped and the result is a file without samples.
    const size_t frames = audio.frames();
    constexpr size_t kPiece = 8192;
    std::vector<float> floats;
    std::vector<int> ints;
    for (size_t pos = 0; pos < frames; pos += kPiece) {
        const size_t n = std::min(kPiece, frames - pos);
        sf_count_t put = 0;
        if (bits > 0) {
            // Rounded and clipped at the file's own depth, then moved to the
            // top of the 32-bit word where libsndfile takes it.
            const double scale = std::ldexp(1.0, bits - 1);
            const int shift = 32 - bits;
            ints.resize(n * channels);
            for (size_t i = 0; i < n; ++i)
                for (size_t c = 0; c < channels; ++c) {
                    double q = std::nearbyint(static_cast<double>(audio.channels[c][pos + i]) * scale);
                    // Written as a negated comparison because every comparison with NaN is false;
                    // q < -scale would let NaN through to the integer cast, which is undefined for
                    // it.
                    if (!(q >= -scale))
                        q = -scale; // NaN too
                    q = std::min(q, scale - 1.0);
                    // Multiplied in 64 bits rather than shifted, since left-shifting a negative
                    // value was undefined before C++20. The clipped product fits an int.
                    ints[i * channels + c] = static_cast<int>(static_cast<int64_t>(q) * (int64_t{1} << shift));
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
            throw ToolError("cannot write " + what + ": " + sf_strerror(f.file));
    }
    // Closed by hand and not by the destructor, because sf_close completes the header and its
    // result must be checked. The bytes are whole only after this call; the null pointer keeps the
    // destructor from closing again.
    const int closed = sf_close(f.file);
    f.file = nullptr;
    if (closed != 0)
        throw ToolError("cannot write " + what + ": " + sf_error_number(closed));
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV && isFloatSubtype(format))
        addFormatExtensionSize(memory.bytes);
    // The move is needed: returning a member of a local object would otherwise copy the whole
    // encoded file.
    return std::move(memory.bytes);
}

void writeAudio(const std::string& path, const Audio& audio, int32_t format)
{
    // The encoding finishes before the temporary file is created, so audio the format cannot take
    // leaves the disk untouched.
    writeFileAtomically(path, encodeAudio(audio, format, path));
}

} // namespace vltool
