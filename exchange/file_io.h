#pragma once
#include "exchange/exchange_result.h"
#include "map/file_layer.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mapedit {

// Reads a regular file whole. A FIFO, device or folder is refused at once (nothing blocks), and
// so is a file larger than maxBytes. A failure says why, without the file's name.
TResult<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                     const TFileIo& io = TFileIo::System());

// Writes `bytes` as `file`: a temporary file in the same folder, then renamed over it, so a
// reader sees the old file or the new one, never a part. With overwrite false an existing file
// is left alone and the write fails; the check and the rename are one step.
TExchangeResult WriteWholeFile(const std::filesystem::path& file, std::string_view bytes,
                               bool overwrite, const TFileIo& io = TFileIo::System());

} // namespace mapedit
