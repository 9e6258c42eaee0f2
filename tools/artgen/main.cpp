// artgen: draws the pictures of the editor's three picture lists.
//
//   artgen [--out DIR]      writes DIR/<list>/<NNN>.png and DIR/manifest.txt
//   artgen --sheet FILE [--on-map]   writes a contact sheet of every picture at 2x, on a
//                                    checkerboard or on the map's dark backdrop
//   artgen --icon FILE [--size N]    writes the application's desktop icon, N x N pixels
//                                    (48, 64, 128 or 256; 64 when not given)
#include "art.h"
#include "contact_sheet.h"
#include "picture_lists.h"
#include "png_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef ARTGEN_DEFAULT_OUT
// With no folder from the build the default is empty, and main then asks for --out before it
// writes any assets.
#define ARTGEN_DEFAULT_OUT ""
#endif

namespace {

int Usage() {
    std::fprintf(stderr, "usage: artgen [--out DIR] | artgen --sheet FILE.png [--on-map] |\n"
                         "       artgen --icon FILE.png [--size 48|64|128|256]\n");
    return 2;
}

// Pads to three digits, so index 7 gives 007.png, the form the manifest's header describes. The
// buffer holds any int with its suffix.
std::string FileName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.png", index);
    return name;
}

// Writes one tab-separated line per picture. Binary mode keeps the line ends as a single newline
// on every platform.
bool WriteManifest(const std::filesystem::path& path,
                   const std::vector<FinishedPicture>& pictures) {
    std::ofstream out(path, std::ios::binary);
    out << "# mapedit picture lists: one picture per line, lists and pictures in list order.\n"
           "# list\tindex\tname\twidth\theight\ttransparent\ttransparentColor (Delphi TColor)\n"
           "# The picture of a line is <list>/<index as 3 digits>.png beside this file.\n";
    for (const FinishedPicture& p : pictures) {
        const PictureRecipe& r = *p.Recipe;
        out << r.List << '\t' << r.Index << '\t' << r.Name << '\t' << r.Width << '\t' << r.Height
            << '\t' << (r.Transparent ? 1 : 0) << '\t' << r.TransparentColor << '\n';
    }
    // Flushing before the test brings out write errors that would otherwise still be waiting in
    // the buffer.
    return static_cast<bool>(out.flush());
}

// Creates the folders, then writes the pictures and last the manifest. The first failure stops the
// run: files already written stay, and the manifest is not updated. The folder names must cover
// every List value the recipes use, since each picture's path is built from it.
int WriteAssets(const std::filesystem::path& outDir, const std::vector<FinishedPicture>& pictures) {
    std::error_code ec;
    for (const char* list : {"DXImageCursor", "ItemList", "DXImage"}) {
        // A folder that already exists is not an error here, so the tool can be run again over its
        // earlier results.
        std::filesystem::create_directories(outDir / list, ec);
        if (ec) {
            std::fprintf(stderr, "artgen: cannot create %s: %s\n", (outDir / list).string().c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    for (const FinishedPicture& p : pictures) {
        const PictureRecipe& r = *p.Recipe;
        const std::string error =
            WritePng((outDir / r.List / FileName(r.Index)).string(), r.Width, r.Height, p.Pixels);
        if (!error.empty()) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!WriteManifest(outDir / "manifest.txt", pictures)) {
        std::fprintf(stderr, "artgen: cannot write %s\n",
                     (outDir / "manifest.txt").string().c_str());
        return 1;
    }
    std::printf("artgen: %zu pictures written to %s\n", pictures.size(), outDir.string().c_str());
    return 0;
}

// The icon goes from its canvas straight to the PNG writer, without Finish and without a
// transparent colour.
int WriteIcon(const std::string& path, int size) {
    Canvas icon(size, size);
    PaintAppIcon(icon);
    const std::string error = WritePngWithAlpha(path, icon);
    if (!error.empty()) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Exit codes are 0 for success, 1 when drawing or writing fails, and 2 for a bad command line or
// no output folder. When several modes are given, --icon wins over --sheet, and --sheet over
// writing the assets.
int main(int argc, char** argv) {
    std::string outDir = ARTGEN_DEFAULT_OUT;
    std::string sheet;
    std::string icon;
    std::string iconSize = "64";
    bool onMap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its value fails the i + 1 < argc test and falls through to Usage.
        if (arg == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (arg == "--on-map")
            onMap = true;
        else if (arg == "--icon" && i + 1 < argc)
            icon = argv[++i];
        else if (arg == "--size" && i + 1 < argc)
            iconSize = argv[++i];
        else
            return Usage();
    }
    // The icon is drawn apart from the picture lists: it is the desktop's, not the editor's.
    if (!icon.empty()) {
        // The size is compared as text, so 064 is refused although 64 is accepted. It is looked at
        // only when --icon is given.
        for (int size : AppIconSizes)
            if (iconSize == std::to_string(size))
                return WriteIcon(icon, size);
        std::fprintf(stderr, "artgen: no icon size %s\n", iconSize.c_str());
        return Usage();
    }

    std::vector<FinishedPicture> pictures;
    int broken = 0;
    // The recipe must be taken by reference: Finish stores its address in the result, and a copy
    // made by the loop would be gone when the pictures are written.
    for (const PictureRecipe& recipe : AllPictures()) {
        pictures.push_back(Finish(recipe));
        if (!pictures.back().Error.empty()) {
            std::fprintf(stderr, "artgen: %s %s: %s\n", recipe.List.c_str(), recipe.Name.c_str(),
                         pictures.back().Error.c_str());
            // Keeps going after a broken picture so that one run reports them all. Nothing is
            // written if even one is broken.
            ++broken;
        }
    }
    if (broken > 0)
        return 1;

    if (!sheet.empty()) {
        const std::string error = WriteContactSheet(sheet, pictures, onMap);
        if (!error.empty()) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "artgen: no default assets folder was built in; give --out DIR\n");
        return 2;
    }
    return WriteAssets(outDir, pictures);
}
