#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace mapedit {

// A file of assets/ compiled into the binary; Path is relative to assets/.
struct TEmbeddedFile {
    std::string_view Path;
    const unsigned char* Data;
    std::size_t Size;
};

// Every picture and the manifest, as the build embedded them.
std::span<const TEmbeddedFile> EmbeddedAssets();

} // namespace mapedit
