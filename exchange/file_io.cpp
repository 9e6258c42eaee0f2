#include "exchange/file_io.h"

#include "map/file_descriptor.h"
#include "map/map_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace mapedit {

namespace {

using detail::TFd;

std::string Named(const std::filesystem::path& file, const std::string& message) {
    return file.string() + ": " + message;
}

// The editor's messages, but for the two a command-line user meets most when naming a file.
std::string WriteErrorMessage(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return "no such folder";
    }
    if (error == EISDIR) {
        return "is a folder";
    }
    return FileErrorMessage(error);
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    std::filesystem::path temporary = file;
    temporary += suffix;
    return temporary;
}

} // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           std::string& message) {
    // O_NONBLOCK: opening a FIFO with no writer must not hang; fstat then refuses it.
    TFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        message = FileErrorMessage(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        message = FileErrorMessage(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        message = "not a regular file";
        return std::nullopt;
    }
    if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        message = "file too large (more than " + std::to_string(maxBytes >> 20) + " MB)";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            message = FileErrorMessage(errno);
            return std::nullopt;
        }
        if (n == 0) {
            break; // the file shrank while we read it: take what is there
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

TExchangeResult WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                               bool overwrite) {
    const std::filesystem::path temporary = TemporaryBeside(file);
    TFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        return TExchangeResult::Failure(Named(file, WriteErrorMessage(errno)));
    }
    int error = 0;
    const bool written = WriteAll(fd.Get(), bytes, error);
    if (fd.Close() != 0 && written) {
        error = errno;
    }
    if (!written || error != 0) {
        ::unlink(temporary.c_str());
        return TExchangeResult::Failure(Named(file, WriteErrorMessage(error)));
    }
    int renamed = 0;
    if (overwrite) {
        renamed = ::rename(temporary.c_str(), file.c_str());
    } else {
        // A hard link fails with EEXIST when the name is taken, whatever appeared meanwhile.
        renamed = ::link(temporary.c_str(), file.c_str());
    }
    const int renameError = errno;
    if (!overwrite || renamed != 0) {
        ::unlink(temporary.c_str());
    }
    if (renamed != 0) {
        if (renameError == EEXIST) {
            return TExchangeResult::Failure(Named(file, "already exists"));
        }
        return TExchangeResult::Failure(Named(file, WriteErrorMessage(renameError)));
    }
    return TExchangeResult::Success();
}

} // namespace mapedit
