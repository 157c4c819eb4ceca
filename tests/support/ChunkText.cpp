/*
 * Converts between chunk records and their text, and picks single numbers out of that text. A
 * record is a 56-byte header followed by the text, either plain or as a zlib stream behind a "ZIP
 * " tag; plainChunk writes only the plain form, while chunkText reads both.
 */
#include "support/ChunkText.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace vltest {

std::string chunkText(const std::vector<unsigned char>& record)
{
    // The tag test below reads four bytes after the header, hence 56 + 4 = 60.
    if (record.size() < 60)
        return {};
    const unsigned char* payload = record.data() + 56;
    const size_t n = record.size() - 56;
    if (std::memcmp(payload, "ZIP ", 4) != 0)
        return std::string(reinterpret_cast<const char*>(payload), n);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<unsigned char*>(payload + 4);
    z.avail_in = static_cast<uInt>(n - 4);
    std::string out;
    char buffer[65536];
    int r;
    // Z_OK means more may follow. The end of the stream or an error ends the loop, and whatever
    // was decoded so far is returned.
    do {
        z.next_out = reinterpret_cast<unsigned char*>(buffer);
        z.avail_out = sizeof(buffer);
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof(buffer) - z.avail_out);
    } while (r == Z_OK);
    inflateEnd(&z);
    return out;
}

std::vector<unsigned char> plainChunk(const std::vector<unsigned char>& base, const std::string& text)
{
    // Adds a closing NUL only if the text lacks one: "abc" gives 56 + 3 + 1 = 60 bytes.
    const bool terminated = !text.empty() && text.back() == '\0';
    std::vector<unsigned char> record(56 + text.size() + (terminated ? 0 : 1), 0);
    for (size_t i = 0; i < 56 && i < base.size(); ++i)
        record[i] = base[i];
    for (size_t i = 0; i < text.size(); ++i)
        record[56 + i] = static_cast<unsigned char>(text[i]);
    // Written after the header copy, because it replaces the first four bytes taken from base.
    const int32_t size = static_cast<int32_t>(record.size());
    std::memcpy(record.data(), &size, sizeof(size));
    return record;
}

double numberAfter(const std::string& text, const std::string& key, size_t from)
{
    const std::string quoted = "\"" + key + "\"";
    const size_t at = text.find(quoted, from);
    if (at == std::string::npos)
        return std::nan("");
    size_t p = text.find(':', at + quoted.size());
    if (p == std::string::npos)
        return std::nan("");
    ++p;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    std::istringstream in(text.substr(p, 40));
    // Keeps the decimal point a dot whatever the global locale is.
    in.imbue(std::locale::classic());
    double v = std::nan("");
    in >> v;
    return v;
}

}  // namespace vltest
