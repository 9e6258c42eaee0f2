#pragma once
// Fixtures of the map-file tests: temporary folders, file bytes and stamps, grids.

#include "map/file_layer.h"
#include "map/map_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mapedit::testing {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it at the end of the test.
class TTempFolder {
public:
    TTempFolder() {
        static std::atomic<int> counter{0};
        m_path = fs::temp_directory_path() /
                 ("mapedit-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    ~TTempFolder() {
        std::error_code ignored;
#ifdef _WIN32
        // Windows removes no read-only file: the tests' write-protected files are let go first.
        for (fs::recursive_directory_iterator entry(m_path, ignored), end; !ignored && entry != end;
             entry.increment(ignored)) {
            fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
#endif
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const {
        return m_path;
    }
    fs::path Inf() const {
        return m_path / MapInfName;
    }
    fs::path Nlr() const {
        return m_path / MapNlrName;
    }

private:
    fs::path m_path;
};

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::set<std::string> FolderListing(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline const std::set<std::string> ThePairOnly{"Map0.inf", "Map0.nlr"};

struct TCell {
    int Column;
    int Row;
    std::uint16_t Code;
};

inline TMapGrid<std::uint16_t> GridWith(const std::vector<TCell>& cells) {
    TMapGrid<std::uint16_t> grid;
    for (const TCell& cell : cells) {
        grid(cell.Column, cell.Row) = cell.Code;
    }
    return grid;
}

// A grid whose every cell holds a different code, low and high bytes both varying.
inline TMapGrid<std::uint16_t> PatternGrid() {
    TMapGrid<std::uint16_t> grid;
    for (int r = 1; r <= MaxMapHeight; ++r) {
        for (int c = 1; c <= MaxMapWidth; ++c) {
            grid(c, r) = static_cast<std::uint16_t>(r * 257 + c * 3);
        }
    }
    return grid;
}

inline std::string EmptyNlr(int width, int height) {
    return std::string(static_cast<std::size_t>(width) * height * 2, '\0');
}

// What a file on disk is, as far as a save that must not touch it could change it.
struct TFileStamp {
    std::string Bytes;
    fs::file_time_type Modified;
    fs::perms Permissions;
    std::uint64_t Inode;
};

inline TFileStamp Stamp(const fs::path& path) {
    TStat info{};
    Stat(path, info);
    return {ReadBytes(path), fs::last_write_time(path), fs::status(path).permissions(),
            info.st_ino};
}

inline void ExpectUnchanged(const fs::path& path, const TFileStamp& before) {
    SCOPED_TRACE(path.filename().string());
    ASSERT_TRUE(fs::exists(path));
    const TFileStamp now = Stamp(path);
    EXPECT_TRUE(now.Bytes == before.Bytes) << "contents changed";
    EXPECT_TRUE(now.Modified == before.Modified) << "modification time changed";
    EXPECT_EQ(now.Permissions, before.Permissions);
    EXPECT_EQ(now.Inode, before.Inode) << "file replaced";
}

// The folder's lock as another program would hold it, taken through the file layer's own calls
// (the folder itself on Linux, its lock file on Windows); let go when the descriptor closes.
inline TFd HoldFolderLock(const fs::path& folder) {
    TFd fd(OpenLockOf(folder, TFileIo::System()));
    if (fd.Get() >= 0 && LockWithin(fd.Get(), true, std::chrono::milliseconds(0),
                                    std::chrono::milliseconds(1)) != TLockState::Held) {
        fd.Close();
    }
    return fd;
}

// An old pair with a modification time far in the past, so any rewrite shows in the stamp.
inline void WriteOldPair(const TTempFolder& folder) {
    TMapGrid<std::uint16_t> grid = GridWith({{1, 1, 7}, {64, 40, 301}});
    WriteBytes(folder.Inf(), EncodeMapInf(64, 40));
    WriteBytes(folder.Nlr(), EncodeMapNlr({64, 40, grid}));
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(folder.Inf(), past);
    fs::last_write_time(folder.Nlr(), past);
}

} // namespace mapedit::testing
