#pragma once
// Whether a file was opened while watched, as the kernel tells it (inotify's
// IN_OPEN): a witness independent of whatever code might open it, that sees
// every process's opening, by any name or link.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace vellumo::testing {

class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return m_fd >= 0; }

    // Whether the file was opened since the watch began; the notices are
    // queued by the kernel as the openings happen, so none is missed.
    bool opened() {
        alignas(inotify_event) char buffer[4096];
        while (m_fd >= 0) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN) m_opened = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_opened;
    }

private:
    int m_fd = -1;
    bool m_opened = false;
};

} // namespace vellumo::testing
