// The converter's opening of a queued file while the received folder keeps
// changing under it (a synced folder): a thread swaps the queued clip, or
// its whole folder, between the received one and a link to the teacher's
// own, one rename at a time. Whatever the timing, what the converter opens
// is the received clip or nothing: the teacher's bytes are never read.
#include "media/heldsource.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using vellumo::media::HeldSource;

namespace {

constexpr int kRounds = 2000;

// Exchanges path, over and over until stopped, with a link to target: one
// atomic exchange at a time, as a synced folder lands a change, so path is
// always either what it was or the link.
class NameSwapper {
public:
    NameSwapper(const QString& path, const QString& target)
        : m_at(QFile::encodeName(path)), m_link(QFile::encodeName(path + QStringLiteral(".lien~"))) {
        m_ready = ::symlink(QFile::encodeName(target).constData(), m_link.constData()) == 0;
        if (m_ready)
            m_thread = std::thread([this] {
                while (!m_stop)
                    ::renameat2(AT_FDCWD, m_at.constData(), AT_FDCWD, m_link.constData(), RENAME_EXCHANGE);
            });
    }
    ~NameSwapper() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        // Back as it was: the link under its own name, removed.
        if (QFileInfo(QFile::decodeName(m_at)).isSymLink())
            ::renameat2(AT_FDCWD, m_at.constData(), AT_FDCWD, m_link.constData(), RENAME_EXCHANGE);
        ::unlink(m_link.constData());
    }
    bool ready() const { return m_ready; }

private:
    QByteArray m_at, m_link;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(HeldSourceRace, AQueuedFileSwappedForALinkIsNeverReadThroughIt) {
    QTemporaryDir dir;
    const QString privateFolder = dir.filePath(QStringLiteral("Vidéos"));
    const QString receivedFolder = dir.filePath(QStringLiteral("recu"));
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    ASSERT_TRUE(QDir().mkpath(receivedFolder));
    ASSERT_TRUE(vellumo::testing::writeBytes(privateFolder + QStringLiteral("/clip.mp4"), "privé"));
    ASSERT_TRUE(vellumo::testing::writeBytes(receivedFolder + QStringLiteral("/clip.mp4"), "reçu"));
    const QString queued = receivedFolder + QStringLiteral("/clip.mp4");

    struct Case {
        const char* swapped;
        QString name, link;
    };
    const Case cases[] = {
        {"the clip", queued, privateFolder + QStringLiteral("/clip.mp4")},
        {"its folder", receivedFolder, privateFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapped);
        int opened = 0, refused = 0;
        {
            NameSwapper swapper(c.name, c.link);
            ASSERT_TRUE(swapper.ready());
            for (int round = 0; round < kRounds; ++round) {
                HeldSource source;
                if (source.open(queued) != HeldSource::Opening::Opened) {
                    ++refused;
                    continue;
                }
                ++opened;
                QFile file(source.openedName());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                ASSERT_EQ(file.readAll(), QByteArray("reçu")) << "round " << round;
            }
        }
        // Both came: the race was run, not avoided.
        EXPECT_GT(opened, 0);
        EXPECT_GT(refused, 0);
    }
}

} // namespace
