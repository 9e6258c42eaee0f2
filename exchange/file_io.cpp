#include "exchange/file_io.h"

#include "map/file_layer.h"

#include <cerrno>
#include <cstdio>
#include <random>

namespace mapedit {

namespace {

std::string Named(const std::filesystem::path& file, const std::string& message) {
    return PathText(file) + ": " + message;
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

} // namespace

TResult<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                     const TFileIo& io) {
    TResult<std::string, TReadFault> bytes =
        ReadRegularFileAt(AT_FDCWD, PathText(file).c_str(), {maxBytes, false, true}, io);
    if (bytes) {
        return std::move(bytes).Value();
    }
    const TReadFault& fault = bytes.Error();
    switch (fault.Step) {
    case TReadStep::NotRegular:
        return Failure("not a regular file");
    case TReadStep::TooLarge:
        return Failure("file too large (more than " + std::to_string(maxBytes >> 20) + " MB)");
    case TReadStep::Open:
    case TReadStep::Read:
    case TReadStep::Close:
        break;
    }
    return Failure(FileErrorMessage(fault.Error));
}

TExchangeResult WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                               bool overwrite, const TFileIo& io) {
    TNewFile temporary(io);
    int error = temporary.Create(AT_FDCWD, PathText(file) + ".", 16, ".tmp", 0666);
    if (error != 0) {
        return Failure(Named(file, WriteErrorMessage(error)));
    }
    error = temporary.Write(bytes);
    if (error == 0) {
        error = temporary.Sync(); // on the disk before its name: a crash leaves old or new
    }
    if (const int closed = temporary.Close(); error == 0) {
        error = closed;
    }
    if (error != 0) {
        return Failure(Named(file, WriteErrorMessage(error)));
    }
    // A hard link fails with EEXIST when the name is taken, whatever appeared meanwhile; the
    // temporary goes either way.
    error = overwrite ? temporary.Rename(PathText(file), 0)
                      : temporary.LinkAs(AT_FDCWD, PathText(file).c_str());
    if (error == EEXIST) {
        return Failure(Named(file, "already exists"));
    }
    if (error != 0) {
        return Failure(Named(file, WriteErrorMessage(error)));
    }
    if (overwrite) {
        temporary.Keep(); // it is the file now
    }
    return {};
}

} // namespace mapedit
