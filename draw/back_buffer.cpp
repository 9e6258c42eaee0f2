/*
 * Owns one block of RGB565 pixels taken straight from the system and lets it be copied and moved
 * like a value. Copies duplicate the whole block, while moves only pass the pointer on, so a null
 * m_pixels marks a moved-from buffer. Both fills write through that pointer without testing it.
 */
#include "draw/back_buffer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace mapedit {

namespace {

constexpr std::size_t BufferBytes = TBackBuffer::PixelCount * sizeof(std::uint16_t);

// Anonymous memory (VirtualAlloc's on Windows) reads as zero, and the system gives a page its own
// memory only when it is first written; an allocator's zero fill would write every page at once.
std::uint16_t* AllocateBlack() {
#ifdef _WIN32
    void* memory = ::VirtualAlloc(nullptr, BufferBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) {
        throw std::bad_alloc();
    }
#else
    void* memory =
        ::mmap(nullptr, BufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not a null pointer.
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
#endif
    return static_cast<std::uint16_t*>(memory);
}

} // namespace

TBackBuffer::TBackBuffer() : m_pixels(AllocateBlack()) {}

TBackBuffer::TBackBuffer(const TBackBuffer& other) : m_pixels(AllocateBlack()) {
    std::memcpy(m_pixels, other.m_pixels, BufferBytes);
}

TBackBuffer& TBackBuffer::operator=(const TBackBuffer& other) {
    if (this != &other) {
        // A moved-from target has no block to copy into. If the allocation throws, m_pixels is
        // still null.
        if (!m_pixels) {
            m_pixels = AllocateBlack();
        }
        std::memcpy(m_pixels, other.m_pixels, BufferBytes);
    }
    return *this;
}

TBackBuffer::TBackBuffer(TBackBuffer&& other) noexcept
    : m_pixels(std::exchange(other.m_pixels, nullptr)) {}

TBackBuffer& TBackBuffer::operator=(TBackBuffer&& other) noexcept {
    // The target's old block passes to `other`, whose destructor releases it.
    std::swap(m_pixels, other.m_pixels);
    return *this;
}

TBackBuffer::~TBackBuffer() {
    if (m_pixels) {
#ifdef _WIN32
        ::VirtualFree(m_pixels, 0, MEM_RELEASE);
#else
        ::munmap(m_pixels, BufferBytes);
#endif
    }
}

void TBackBuffer::Fill(std::uint16_t pixel) {
    // memset repeats a single byte, so both halves of the pixel must match: 0xFFFF qualifies,
    // 0xF800 does not.
    if ((pixel & 0xFF) == (pixel >> 8)) {
        std::memset(m_pixels, pixel & 0xFF, BufferBytes);
    } else {
        std::fill(m_pixels, m_pixels + PixelCount, pixel);
    }
}

void TBackBuffer::FillRect(const TRect& rect, std::uint16_t pixel) {
    const int left = std::max(rect.Left, 0);
    const int right = std::min(rect.Right, ScreenWidth);
    const int top = std::max(rect.Top, 0);
    const int bottom = std::min(rect.Bottom, ScreenHeight);
    // std::fill needs an ordered range; an empty height simply never enters the loop.
    if (left >= right) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        std::fill(Row(y) + left, Row(y) + right, pixel);
    }
}

} // namespace mapedit
