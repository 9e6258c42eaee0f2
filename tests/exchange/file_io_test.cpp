// The exchange's file reading and writing with every call to the file system failing in turn:
// a file written is the old one or the new one, never a part, and no temporary stays; a read
// that fails says why.

#include "exchange/file_io.h"

#include "tests/map/failing_seam.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace mapedit {
namespace {

namespace fs = std::filesystem;
using testing::TFailingSeam;

// Runs the exchange's write and read against real files in a temporary folder named after the
// process, while TFailingSeam makes one chosen call fail. Each test first does the work with
// nothing failing (-1) to learn how many calls it takes, then repeats it once for each of those
// call numbers. The seam's counters are static and shared, so they are reset before a run, and
// what they say about it has to be read before the next reset.
class ExchangeFileIoTest : public ::testing::Test {
protected:
    ExchangeFileIoTest()
        : Folder(fs::temp_directory_path() / ("mapedit-file-io-" + std::to_string(::getpid()))) {
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    ~ExchangeFileIoTest() override {
        // A throw out of a destructor would end the whole test program, so a failed removal goes
        // into an error code instead.
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    void Put(std::string_view bytes) const {
        std::ofstream(File, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Contents() const {
        std::ostringstream bytes;
        // A missing file and an empty one both give "" here, so whether the file exists has to be
        // asked separately.
        bytes << std::ifstream(File, std::ios::binary).rdbuf();
        return bytes.str();
    }
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    const fs::path Folder;
    // Its initialiser reads Folder, so it must stay declared after it.
    const fs::path File = Folder / "level.tmx";
};

TEST_F(ExchangeFileIoTest, AFailureAtAnyStepOfAWriteLeavesTheOldFileOrTheNew) {
    struct TCase {
        const char* Name;
        bool Overwrite;
        bool OldFile;
    };
    for (const TCase& test : {TCase{"replacing", true, true}, TCase{"new", false, false}}) {
        SCOPED_TRACE(test.Name);
        // Rebuilds the starting state first and arms the failure last.
        const auto write = [&](int failAt) {
            fs::remove(File);
            if (test.OldFile) {
                Put("old");
            }
            TFailingSeam::Reset(failAt);
            const TExchangeResult result =
                WriteWholeFile(File, "new", test.Overwrite, TFailingSeam::Io());
            return result;
        };
        ASSERT_TRUE(write(-1).Ok());
        // The count comes from the clean run. Calls a failing run adds, such as a cleanup, are
        // made normally, since just the one call with the chosen number fails.
        const int calls = TFailingSeam::Calls;
        ASSERT_GE(calls, 3);
        bool flushed = false;
        for (int step = 0; step < calls; ++step) {
            SCOPED_TRACE("call " + std::to_string(step) + " fails");
            const TExchangeResult result = write(step);
            // Asked now because the reset below forgets which kind of call failed.
            const bool removalFailed = TFailingSeam::FailedCall("unlink");
            if (TFailingSeam::FailedCall("fsync")) {
                flushed = true;
                EXPECT_FALSE(result) << "a file not on the disk yet never takes the name";
            }
            TFailingSeam::Reset(-1);
            if (result) {
                EXPECT_EQ(Contents(), "new");
            } else {
                EXPECT_EQ(result.Error().rfind(File.string() + ": ", 0), 0u) << result.Error();
                EXPECT_EQ(fs::exists(File), test.OldFile);
                if (test.OldFile) {
                    EXPECT_EQ(Contents(), "old");
                }
            }
            // When the removal itself was made to fail, a temporary may be left, so the folder is
            // not counted.
            if (!removalFailed) {
                EXPECT_EQ(Listing().size(), fs::exists(File) ? 1u : 0u) << "no temporary stays";
            }
        }
        // Without this, a write that made no flush at all would skip the fsync check above
        // unnoticed.
        EXPECT_TRUE(flushed) << "the new file is flushed before it is renamed";
    }
}

TEST_F(ExchangeFileIoTest, AFailureAtAnyStepOfAReadIsItsMessage) {
    Put("<map/>");
    TFailingSeam::Reset(-1);
    ASSERT_EQ(ReadRegularFile(File, 1 << 20, TFailingSeam::Io()).Value(), "<map/>");
    const int calls = TFailingSeam::Calls;
    ASSERT_GE(calls, 2); // the opening, the reading
    for (int step = 0; step < calls; ++step) {
        SCOPED_TRACE("call " + std::to_string(step) + " fails");
        TFailingSeam::Reset(step);
        const TResult<std::string> read = ReadRegularFile(File, 1 << 20, TFailingSeam::Io());
        ASSERT_FALSE(read);
        // The seam fails an open with EACCES and a read with EIO, whose number is 5.
        EXPECT_EQ(read.Error(),
                  TFailingSeam::FailedCall("open") ? "File access denied" : "I/O error 5");
        TFailingSeam::Reset(-1);
    }
}

} // namespace
} // namespace mapedit
