// Build-time generator of the editor's artwork.
//
//   artgen ARTWORK_DIR [PREVIEW_DIR]
//
// Draws every image of the editor and writes it as ARTWORK_DIR/<id>.png,
// then ARTWORK_DIR/artwork.list naming those files one per line (the
// resource embedding reads it). The same program gives the same bytes on
// every run. With PREVIEW_DIR it also writes pictures of the editor put
// together from the images there.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "tools/artgen/Artwork.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: artgen ARTWORK_DIR [PREVIEW_DIR]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
        std::filesystem::create_directories(dir);
        const art::Artwork artwork = art::makeArtwork();
        std::ofstream list(dir / "artwork.list", std::ios::trunc);
        for (const auto& [id, image] : artwork) {
            const std::filesystem::path file = dir / (std::to_string(id) + ".png");
            if (!image.writePNG(file.string())) {
                std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
                return 1;
            }
            list << file.string() << '\n';
        }
        if (!list.flush()) {
            std::fprintf(stderr, "artgen: cannot write %s\n", (dir / "artwork.list").c_str());
            return 1;
        }
        if (argc == 3) {
            const std::filesystem::path previews = argv[2];
            std::filesystem::create_directories(previews);
            for (const auto& [name, picture] : art::makePreviews(artwork))
                if (!picture.writePNG((previews / (name + ".png")).string())) {
                    std::fprintf(stderr, "artgen: cannot write the preview %s\n", name.c_str());
                    return 1;
                }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
