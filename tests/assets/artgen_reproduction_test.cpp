// artgen run into an empty folder reproduces the committed assets and the desktop icons
// byte for byte, so the files in the repository are exactly what the drawing code makes.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace AssetFiles;

namespace {

class ArtgenRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/artgen_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    int Run(const std::string& arguments) {
        const std::string command = std::string("\"") + ARTGEN_PATH + "\" " + arguments + " > \"" +
                                    m_Dir + "/log.txt\" 2>&1";
        return std::system(command.c_str());
    }
    std::string m_Dir;
};

TEST_F(ArtgenRun, ReproducesTheCommittedFiles) {
    ASSERT_EQ(Run("--out \"" + m_Dir + "/assets\""), 0);
    const std::string fresh = m_Dir + "/assets";
    EXPECT_EQ(ReadBytes(fresh + "/manifest.txt"), ReadBytes(AssetsDir() + "/manifest.txt"));
    for (const ManifestLine& line : Manifest()) {
        const auto made = ReadBytes(PicturePath(fresh, line));
        ASSERT_TRUE(made) << "artgen made no file for " << line.List << "/" << line.Name;
        EXPECT_TRUE(made == ReadBytes(PicturePath(AssetsDir(), line)))
            << line.List << "/" << line.Name << " differs from what artgen draws now";
    }
}

TEST_F(ArtgenRun, ReproducesTheCommittedIcons) {
    for (const int size : {48, 64, 128, 256}) {
        const std::string icon = m_Dir + "/mapedit-" + std::to_string(size) + ".png";
        ASSERT_EQ(Run("--icon \"" + icon + "\" --size " + std::to_string(size)), 0) << size;
        const auto made = ReadBytes(icon);
        ASSERT_TRUE(made) << "artgen --icon wrote no file of size " << size;
        const auto committed = ReadBytes(AppIconPath(size));
        ASSERT_TRUE(committed) << "no icon at " << AppIconPath(size);
        EXPECT_TRUE(*made == *committed)
            << AppIconPath(size) << " differs from what artgen draws now";
    }
    // Without a size, the 64 x 64 icon.
    ASSERT_EQ(Run("--icon \"" + m_Dir + "/plain.png\""), 0);
    EXPECT_TRUE(ReadBytes(m_Dir + "/plain.png") == ReadBytes(AppIconPath(64)));
    // The icon alone: the picture lists are not written beside it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir + "/manifest.txt"));
}

TEST_F(ArtgenRun, DrawsAContactSheet) {
    // On the checkerboard and on the map's backdrop: the same layout, other surroundings.
    const std::string sheet = m_Dir + "/sheet.png";
    const std::string onMap = m_Dir + "/on-map.png";
    ASSERT_EQ(Run("--sheet \"" + sheet + "\""), 0);
    ASSERT_EQ(Run("--sheet \"" + onMap + "\" --on-map"), 0);
    std::string error;
    const auto picture = ReadPicture(sheet, error);
    ASSERT_TRUE(picture) << error;
    // Everything at twice its size: the panel alone is 2048 pixels wide.
    EXPECT_GE(picture->Width, 2048);
    const auto dark = ReadPicture(onMap, error);
    ASSERT_TRUE(dark) << error;
    EXPECT_EQ(dark->Width, picture->Width);
    EXPECT_EQ(dark->Height, picture->Height);
    EXPECT_FALSE(*dark == *picture);
    EXPECT_EQ(dark->At(0, 0), (Rgb{0x22, 0x20, 0x34})) << "the map's backdrop";
    // The sheet committed beside the pictures shows them as they are.
    EXPECT_TRUE(ReadBytes(onMap) == ReadBytes(AssetsDir() + "/contact-sheet.png"))
        << "assets/contact-sheet.png differs from artgen --sheet --on-map";
}

TEST_F(ArtgenRun, RejectsBadArguments) {
    // Unknown options, options missing their file, and an icon that cannot be written.
    for (const std::string arguments :
         {"--bogus", "--icon", "--sheet", "--out", "--icon /nonexistent-folder/mapedit.png",
          "--icon x.png --size", "--icon x.png --size 50", "--icon x.png --size big"})
        EXPECT_NE(Run(arguments), 0) << arguments;
}

} // namespace
