// Audio files through libsndfile: any file it reads (WAV, FLAC, AIFF, ...),
// written in the input's format or a chosen one. Integer PCM is converted
// symmetrically (a sample k of an n-bit file is k / 2^(n-1) as a float, and
// back), so samples that pass through unchanged are written back bit for
// bit; out-of-range samples are clipped for integer formats and kept for
// floating-point ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vltool {

struct Audio {
    int32_t rate = 44100;
    int32_t format = 0; ///< libsndfile format (major | subtype); 0 when not read from a file
    std::vector<std::vector<float>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

/// Reads a whole file; throws ToolError naming what ("input", "side chain").
Audio readAudio(const std::string& path, const std::string& what);

/// The libsndfile major format named by a file-name extension or a format
/// name ("wav", "flac", "aiff", "aif", "ogg", "caf", "au", ...), compared
/// without regard to case; 0 when none.
int32_t majorFormatNamed(const std::string& name);

/// The format to write: the major format of `formatName` when it is not
/// empty (unknown names throw UsageError), else that of the input, else the
/// one the output name's extension names, else WAV; the subtype of the input
/// when the major format takes it, else the major format's usual one
/// (32-bit float for WAV, AIFF and the like, 24-bit for FLAC, Vorbis for Ogg).
int32_t outputFormat(const std::string& formatName, int32_t inputFormat, const std::string& outputPath);

/// Writes audio in format under path through an AtomicFile: the file appears
/// complete or not at all. Throws ToolError.
void writeAudio(const std::string& path, const Audio& audio, int32_t format);

} // namespace vltool
