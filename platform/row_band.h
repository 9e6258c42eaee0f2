#pragma once
#include <cstdint>

namespace mapedit {

// Rows First..Last of the back buffer, both included.
struct TRowBand {
    int First = 0;
    int Last = 0;
    bool Contains(int y) const { return y >= First && y <= Last; }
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
};

} // namespace mapedit
