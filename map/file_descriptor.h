#pragma once
#include <unistd.h>

namespace mapedit::detail {

// A file descriptor that closes itself.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Close(); }
    int Get() const { return m_fd; }
    // Closes the descriptor held, if any, and holds `fd`.
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    // Closes the descriptor now; what close() returned (0 when none was held).
    int Close() {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

} // namespace mapedit::detail
