#pragma once

namespace mapedit {

// Rows First..Last of the back buffer, both included.
struct TRowBand {
    int First = 0;
    int Last = 0;
    bool Contains(int y) const { return y >= First && y <= Last; }
};

} // namespace mapedit
