// Audio files through libsndfile: any file it reads (WAV, FLAC, AIFF, ...),
// written in the format OUT's name gives, the input's or a chosen one.
// Integer PCM is converted symmetrically (a sample k of an n-bit file is
// k / 2^(n-1) as a float, and back), so samples that pass through unchanged
// are written back bit for bit; out-of-range samples are clipped for integer
// formats and kept for floating-point ones. Output is encoded in memory, so
// every format can go to a stream as well as to a file, and a render is the
// same bytes every time (no time stamp: no PEAK chunk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vltool {

/// The sample rates the tool takes, for its own signal and for any input.
constexpr int32_t kMinSampleRate = 1000;
constexpr int32_t kMaxSampleRate = 768000;
/// The most samples (frames times channels) an input may hold: 2^28, about
/// 50 minutes of 44.1 kHz stereo, held as 1 GiB of floats.
constexpr int64_t kMaxInputSamples = int64_t{1} << 28;

struct Audio {
    int32_t rate = 44100;
    int32_t format = 0; ///< libsndfile format (major | subtype); 0 when not read from a file
    std::vector<std::vector<float>> channels;
    /// The file held less audio than its header announces (it was cut).
    bool cutShort = false;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

/// Reads a whole file, FIFO or device (a FIFO without a writer reads as
/// empty, nothing waits); throws ToolError naming what ("IN", "the side
/// chain") for anything that is not audio, a rate outside kMinSampleRate..
/// kMaxSampleRate, or more than kMaxInputSamples.
Audio readAudio(const std::string& path, const std::string& what);

/// True when path is a regular file that libsndfile reads as audio.
bool holdsAudio(const std::string& path);

/// The libsndfile major format named by a file-name extension or a format
/// name ("wav", "flac", "aiff", "aif", "ogg", "caf", "au", ...), compared
/// without regard to case; 0 when none.
int32_t majorFormatNamed(const std::string& name);

/// The format to write: the major format of `formatName` when it is not
/// empty (unknown names throw UsageError), else the one the output name's
/// extension names, else that of the input (else WAV), with `*note` set to
/// say so; the subtype of the input when the major format takes it, else the
/// major format's usual one (32-bit float for WAV, AIFF and the like, 24-bit
/// for FLAC, Vorbis for Ogg).
int32_t outputFormat(const std::string& formatName, int32_t inputFormat, const std::string& outputPath,
                     std::string* note = nullptr);

/// The bytes of audio encoded in format; throws ToolError (naming `what`).
std::vector<unsigned char> encodeAudio(const Audio& audio, int32_t format, const std::string& what);

/// Writes audio in format under path through an AtomicFile: the file appears
/// complete or not at all. Throws ToolError.
void writeAudio(const std::string& path, const Audio& audio, int32_t format);

} // namespace vltool
