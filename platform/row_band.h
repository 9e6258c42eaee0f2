#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

namespace mapedit {

// Rows First..Last of the back buffer, both included.
struct TRowBand {
    int First = 0;
    int Last = 0;
    bool Contains(int y) const { return y >= First && y <= Last; }
    bool operator==(const TRowBand&) const = default;
};

// A number no earlier call in the process returned, never 0: a key for what was made once, which
// cannot be mistaken for the key of anything made before.
inline std::uint64_t NewUniqueKey() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// A window's 32-bit pixels, for rows made straight in them.
class TPixelFormat32 {
public:
    virtual ~TPixelFormat32() = default;
    // The same for formats that give the same pixels, and never the same for two that do not:
    // what was converted for one key may be used again while the key is the same.
    virtual std::uint64_t FormatKey() const = 0;
    virtual void ConvertRow(const std::uint16_t* source, std::uint32_t* out, int width) const = 0;
};

// The rows of a frame that were left out of its buffer, to be made when they are put on the
// screen: made there straight from what they are composed of, they are not written into the
// buffer and read back.
class TRowSource {
public:
    virtual ~TRowSource() = default;
    // Writes row y of the frame into out (the buffer's width) and returns true, or returns false
    // with out untouched when the buffer holds the row.
    virtual bool Row(int y, std::uint16_t* out) const = 0;
    // The same row written straight in a window's pixels (the buffer's width of them), when the
    // source can; false otherwise, and Row tells the rest.
    virtual bool RowAs(int y, const TPixelFormat32& format, std::uint32_t* out) const;
};

inline bool TRowSource::RowAs(int, const TPixelFormat32&, std::uint32_t*) const {
    return false;
}

// What the maker of a frame knows about it, for showing it with less work: hints only, the frame
// shows the same with them or without.
struct TFrameHints {
    // Rows known to differ almost everywhere from the frame shown before (the backdrop moved
    // under them): looking for what changed there is not worth it.
    std::optional<TRowBand> Redrawn;
    // Makes the rows of Redrawn that the frame's buffer does not hold.
    const TRowSource* RedrawnRows = nullptr;
    // Rows that hold the same pixels in every frame given the same SameKey; 0 tells nothing.
    TRowBand Same{0, -1};
    std::uint64_t SameKey = 0;
};

} // namespace mapedit
