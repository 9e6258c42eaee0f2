// artgen run into an empty folder reproduces the committed assets and the desktop icon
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

TEST_F(ArtgenRun, ReproducesTheCommittedIcon) {
    const std::string icon = m_Dir + "/mapedit.png";
    ASSERT_EQ(Run("--icon \"" + icon + "\""), 0);
    const auto made = ReadBytes(icon);
    ASSERT_TRUE(made) << "artgen --icon wrote no file";
    const auto committed = ReadBytes(AppIconPath());
    ASSERT_TRUE(committed) << "no icon at " << AppIconPath();
    EXPECT_TRUE(*made == *committed) << AppIconPath() << " differs from what artgen draws now";
    // The icon alone: the picture lists are not written beside it.
    EXPECT_FALSE(std::filesystem::exists(m_Dir + "/manifest.txt"));
}

TEST_F(ArtgenRun, DrawsAContactSheet) {
    const std::string sheet = m_Dir + "/sheet.png";
    ASSERT_EQ(Run("--sheet \"" + sheet + "\""), 0);
    std::string error;
    const auto picture = ReadPicture(sheet, error);
    ASSERT_TRUE(picture) << error;
    // Everything at twice its size: the panel alone is 2048 pixels wide.
    EXPECT_GE(picture->Width, 2048);
}

TEST_F(ArtgenRun, RejectsBadArguments) {
    // Unknown options, options missing their file, and an icon that cannot be written.
    for (const std::string arguments :
         {"--bogus", "--icon", "--sheet", "--out", "--icon /nonexistent-folder/mapedit.png"})
        EXPECT_NE(Run(arguments), 0) << arguments;
}

} // namespace
