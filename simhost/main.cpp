// vibrolune-host: the simulated host on the command line. "info" loads the
// module through its entry points and lists the group, the offered effect
// types and every control of a fresh instance.
#include "simhost/SimHost.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: vibrolune-host info [--module PATH] [--type RTMN|RTST] [--rate HZ]\n"
                 "  Lists the module's group, its effect types and every control.\n");
}

// Names may hold several variants separated by line feeds; each feed becomes '|', so "Long
// name\nLong" prints as "Long name|Long" and the listing keeps one line per item.
std::string oneLine(const char* names)
{
    std::string s(names);
    for (char& c : s)
        if (c == '\n')
            c = '|';
    return s;
}

// Answers the exit code: 1 when the module does not open, 0 once everything is listed. Other host
// calls report failure by throwing HostError, which passes through here to main.
int info(const std::string& path, OSType type, int32_t rate)
{
    simhost::Module module(path);
    const int32_t opened = module.open();
    if (opened != 0) {
        std::fprintf(stderr, "vibrolune-host: the module did not open (host result %d)\n", opened);
        return 1;
    }
    const PI_GroupInfo group = module.group();
    std::printf("module: %s\n", path.c_str());
    std::printf("maker: %s (%s)\n", oneLine(group.manufacturerNames).c_str(),
                simhost::fourCCText(group.manufacturerID).c_str());
    std::printf("product: %s, number %d\n", oneLine(group.productNames).c_str(), group.productNumber);
    for (const PI_TypeInfo& t : module.types())
        std::printf("type %s: %s, channels %d/%d, product %s\n", simhost::fourCCText(t.typeID).c_str(),
                    oneLine(t.names).c_str(), t.channelCodes[0], t.channelCodes[1],
                    simhost::fourCCText(t.productID).c_str());

    // An effect type that is not offered throws here, after the group and the offered types are
    // already printed. The instance must stay declared after the module: locals are destroyed in
    // reverse order, and the module requires its instances to be gone before it unloads.
    auto instance = module.instantiate(type, rate);
    std::printf("instance %s at %d Hz: %d controls\n", simhost::fourCCText(type).c_str(), rate,
                instance->controlCount());
    // Controls are numbered from 1, so the last index is the count itself.
    for (int32_t i = 1; i <= instance->controlCount(); ++i) {
        const PI_ControlInfo c = instance->control(i);
        const std::string text = instance->valueString(i, c.value);
        // A stepped control is shown with its host integer range and step count, a continuous one
        // with its display range. The text at the end is the plug-in's wording of the current
        // value.
        if (c.discrete)
            std::printf("%3d  %-20s stepped %d..%d (%d steps)  %s\n", i, c.name, c.minimum, c.maximum, c.steps,
                        text.c_str());
        else
            std::printf("%3d  %-20s continuous %g..%g  %s\n", i, c.name, c.displayMinimum, c.displayMaximum,
                        text.c_str());
    }
    return 0;
}

} // namespace

// Exit codes: 2 for a command line that is refused, 1 when the module or a host call fails, 0
// after a full listing.
int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "info") != 0) {
        usage();
        return 2;
    }
    std::string path = VIBROLUNE_DEFAULT_MODULE;
    OSType type = simhost::fourCC("RTST");
    int32_t rate = 44100;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            path = argv[++i];
        } else if (arg == "--type" && i + 1 < argc && std::strlen(argv[i + 1]) == 4) {
            // The length was checked to be 4 before this, so all four reads are in range. The
            // first character lands in the top byte, as in fourCC, which takes only a five-element
            // array and not this pointer.
            const char* t = argv[++i];
            type = (static_cast<OSType>(static_cast<unsigned char>(t[0])) << 24)
                 | (static_cast<OSType>(static_cast<unsigned char>(t[1])) << 16)
                 | (static_cast<OSType>(static_cast<unsigned char>(t[2])) << 8)
                 | static_cast<OSType>(static_cast<unsigned char>(t[3]));
        } else if (arg == "--rate" && i + 1 < argc) {
            try {
                rate = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                // Text that is no number, or one too large for an int, becomes 0 so that the check
                // below refuses it together with zero and negative rates.
                rate = 0;
            }
            if (rate <= 0) {
                std::fprintf(stderr, "vibrolune-host: the rate must be a positive number of Hz\n");
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }
    // HostError derives from std::runtime_error, so its message and host result are printed here.
    try {
        return info(path, type, rate);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vibrolune-host: %s\n", e.what());
        return 1;
    }
}
