#pragma once
// Level folders made to steer the save's recovery or its links at files outside the level: the
// journals and links a hostile archive or another user could leave. Each case builds "level/"
// beside "outside/" in a sandbox; whatever the programs do in "level/", nothing in "outside/" may
// change.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mapedit::testing::hostile {

namespace fs = std::filesystem;

// Another user's id, for files this process gives away (only root can).
constexpr uid_t OtherUser = 12345;

inline void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::uint64_t Fnv(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

inline std::string Hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A journal in the first format, whose files recovery found by name and checksum alone.
inline std::string JournalV1(const std::string& infTemp, const std::string& infBytes,
                             const std::string& nlrTemp, const std::string& nlrBytes, bool oldInf) {
    return "mapedit save journal 1\ninf " + infTemp + " " + std::to_string(infBytes.size()) + " " +
           Hex16(Fnv(infBytes)) + (oldInf ? " replaces" : " new") + "\nnlr " + nlrTemp + " " +
           std::to_string(nlrBytes.size()) + " " + Hex16(Fnv(nlrBytes)) + "\nend\n";
}

// A journal in today's format with made-up identities and sizes.
inline std::string JournalV2(const std::string& infTemp, std::uint64_t infSize,
                             const std::string& nlrTemp, std::uint64_t nlrSize) {
    const auto line = [](const std::string& key, const std::string& temp, std::uint64_t size,
                         const std::string& extra) {
        return key + " " + temp + " " + std::to_string(size) + " " + Hex16(0) + extra +
               " 1 2 3 4d6170302e696e66\n";
    };
    return "mapedit save journal 2\n" + line("inf", infTemp, infSize, " new") +
           line("nlr", nlrTemp, nlrSize, "") + "end\n";
}

// Every file under `root` with its bytes (or link text), mode, owner and inode.
inline std::map<std::string, std::string> Census(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::ostringstream line;
        line << std::oct << info.st_mode << std::dec << " " << info.st_uid << " " << info.st_ino
             << " ";
        if (S_ISLNK(info.st_mode)) {
            line << "-> " << fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            line << in.rdbuf();
        }
        files[fs::relative(entry.path(), root).string()] = line.str();
    }
    return files;
}

struct TSandbox {
    fs::path Root;
    fs::path Level() const { return Root / "level"; }
    fs::path Outside() const { return Root / "outside"; }
};

struct THostileCase {
    const char* Name;
    bool NeedsRoot;
    // Fills the sandbox's two folders (both exist, mode 0755, this user's).
    std::function<void(const TSandbox&)> Build;
    // What a save into the level says ("" when it may succeed).
    const char* SaveMessage;
};

inline void PrintTo(const THostileCase& hostileCase, std::ostream* out) {
    *out << hostileCase.Name;
}

inline const std::string InfBytes = "32\r\n20\r\n";

// The cases. Temporary names carry made-up tags: an archive cannot know the folder's.
inline std::vector<THostileCase> HostileCases() {
    const std::string infTemp = ".Map0.inf.mapedit-aaaaaa";
    const std::string nlrTemp = ".Map0.nlr.mapedit-bbbbbb";
    const std::string nlrBytes(32 * 20 * 2, '\0');
    return {
        {"JournalUndoesIntoALinkedFile", false,
         [=](const TSandbox& box) {
             // The undo of a save that "created" Map0.inf, whose link leads to the victim.
             Put(box.Outside() / "victim", InfBytes);
             fs::create_symlink("../outside/victim", box.Level() / "Map0.inf");
             Put(box.Level() / "Map0.nlr", nlrBytes);
             Put(box.Level() / ".Map0.journal", JournalV1(infTemp, InfBytes, nlrTemp, "xx", false));
         },
         "I/O error 5"},
        {"JournalCommitsATemporaryOverALinkedFile", false,
         [=](const TSandbox& box) {
             Put(box.Outside() / "victim", "the user's own file");
             Put(box.Outside() / infTemp, InfBytes);
             fs::create_symlink("../outside/victim", box.Level() / "Map0.inf");
             Put(box.Level() / nlrTemp, nlrBytes);
             Put(box.Level() / ".Map0.journal",
                 JournalV1(infTemp, InfBytes, nlrTemp, nlrBytes, true));
         },
         "I/O error 5"},
        {"ForgedJournalOfTodaysFormat", false,
         [=](const TSandbox& box) {
             Put(box.Outside() / "victim", InfBytes);
             fs::create_symlink("../outside/victim", box.Level() / "Map0.inf");
             Put(box.Level() / ".Map0.journal",
                 JournalV2(".Map0.inf.mapedit-0000000000000000-aaaaaa", InfBytes.size(),
                           ".Map0.nlr.mapedit-0000000000000000-bbbbbb", 1280));
         },
         "I/O error 5"},
        {"JournalClaimingAGibibyte", false,
         [=](const TSandbox& box) {
             Put(box.Level() / "Map0.inf", InfBytes);
             Put(box.Level() / "Map0.nlr", nlrBytes);
             const std::string temp = ".Map0.nlr.mapedit-0000000000000000-bbbbbb";
             Put(box.Level() / temp, "");
             fs::resize_file(box.Level() / temp, 1ull << 30); // sparse
             Put(box.Level() / ".Map0.journal",
                 JournalV2(".Map0.inf.mapedit-0000000000000000-aaaaaa", 8, temp, 1ull << 30));
         },
         "I/O error 5"},
        {"AnotherUsersJournalInTheirOwnFolder", true,
         [=](const TSandbox& box) {
             Put(box.Outside() / "victim", InfBytes);
             fs::create_symlink("../outside/victim", box.Level() / "Map0.inf");
             Put(box.Level() / "Map0.nlr", nlrBytes);
             Put(box.Level() / ".Map0.journal", JournalV1(infTemp, InfBytes, nlrTemp, "xx", false));
             for (const char* name : {"Map0.inf", "Map0.nlr", ".Map0.journal", ""}) {
                 [[maybe_unused]] const int ignored =
                     ::lchown((box.Level() / name).c_str(), OtherUser, OtherUser);
             }
         },
         "File access denied"},
        {"AnotherUsersLinkInAStickyWorldWritableFolder", true,
         [=](const TSandbox& box) {
             Put(box.Outside() / "secret", "root's secret");
             Put(box.Level() / "Map0.inf", InfBytes);
             fs::create_symlink(box.Outside() / "secret", box.Level() / "Map0.nlr");
             [[maybe_unused]] const int ignored =
                 ::lchown((box.Level() / "Map0.nlr").c_str(), OtherUser, OtherUser);
             ::chmod(box.Level().c_str(), 01777);
         },
         "File access denied"},
        {"AnotherUsersLinkInTheirOwnFolder", true,
         [=](const TSandbox& box) {
             Put(box.Outside() / "secret", "root's secret");
             Put(box.Level() / "Map0.inf", InfBytes);
             fs::create_symlink(box.Outside() / "secret", box.Level() / "Map0.nlr");
             for (const char* name : {"Map0.inf", "Map0.nlr", ""}) {
                 [[maybe_unused]] const int ignored =
                     ::lchown((box.Level() / name).c_str(), OtherUser, OtherUser);
             }
         },
         "File access denied"},
    };
}

} // namespace mapedit::testing::hostile
