#include "platform/inifile.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vellumo::platform {

namespace {

// One writer at a time across processes: an exclusive lock on a file beside
// the settings. Waiters sleep in the kernel and are woken as soon as the
// lock is free, so each writer gets its turn however many others wait (a
// lock retried after growing sleeps lets newcomers pass ahead until its wait
// runs out), and a writer that dies releases the lock with its process.
class WriterLock {
public:
    explicit WriterLock(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        int result;
        while ((result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        m_held = result == 0;
    }
    ~WriterLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

bool isSectionHeader(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return false;
    if (name) *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool splitKeyLine(const QString& line, QString* key, QString* value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(u';')) return false;
    if (key) *key = k;
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray& bytes) {
    IniDocument doc;
    if (bytes.isEmpty()) return doc;
    QString text = fromAnsi(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    doc.m_lines = text.split(u'\n');
    if (doc.m_lines.size() > 1 && doc.m_lines.last().isEmpty()) doc.m_lines.removeLast();
    return doc;
}

QByteArray IniDocument::toBytes() const {
    QByteArray out;
    for (const QString& line : m_lines) {
        out += toAnsi(line);
        out += "\r\n";
    }
    return out;
}

std::optional<IniDocument::Range> IniDocument::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (!isSectionHeader(m_lines[i], &name) || !sameName(name, section)) continue;
        Range r{i, i + 1};
        while (r.end < m_lines.size() && !isSectionHeader(m_lines[r.end]))
            ++r.end;
        return r;
    }
    return std::nullopt;
}

int IniDocument::findKey(const Range& range, const QString& key) const {
    for (int i = range.header + 1; i < range.end; ++i) {
        QString k;
        if (splitKeyLine(m_lines[i], &k, nullptr) && sameName(k, key)) return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const auto range = findSection(section);
    if (!range) return std::nullopt;
    const int line = findKey(*range, key);
    if (line < 0) return std::nullopt;
    QString v;
    splitKeyLine(m_lines[line], nullptr, &v);
    return v;
}

bool IniDocument::removeSection(const QString& section) {
    bool removed = false;
    while (const auto range = findSection(section)) {
        m_lines.remove(range->header, range->end - range->header);
        removed = true;
    }
    return removed;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList out;
    const auto range = findSection(section);
    if (!range) return out;
    for (int i = range->header + 1; i < range->end; ++i) {
        QString k;
        if (splitKeyLine(m_lines[i], &k, nullptr)) out << k;
    }
    return out;
}

QHash<QString, QString> IniDocument::values(const QString& section) const {
    QHash<QString, QString> out;
    const auto range = findSection(section);
    if (!range) return out;
    for (int i = range->header + 1; i < range->end; ++i) {
        QString k, v;
        if (splitKeyLine(m_lines[i], &k, &v) && !out.contains(k.toLower())) out.insert(k.toLower(), v);
    }
    return out;
}

void IniDocument::setValues(const QString& section, const QList<std::pair<QString, QString>>& values) {
    if (values.isEmpty()) return;
    auto range = findSection(section);
    if (!range) {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']');
        range = Range{int(m_lines.size()) - 1, int(m_lines.size())};
    }
    // Where each key stands, found in one pass: its first line in the
    // section, or (as -1 - n) its place n among the lines to add.
    QHash<QString, int> place;
    for (int i = range->header + 1; i < range->end; ++i) {
        QString k;
        if (splitKeyLine(m_lines[i], &k, nullptr) && !place.contains(k.toLower()))
            place.insert(k.toLower(), i);
    }
    QStringList added;
    for (const auto& [key, value] : values) {
        const auto found = place.constFind(key.toLower());
        if (found == place.cend()) {
            place.insert(key.toLower(), -1 - int(added.size()));
            added << key + QLatin1Char('=') + value;
        } else if (*found < 0) {
            added[-1 - *found] = key + QLatin1Char('=') + value;
        } else {
            QString oldKey;
            splitKeyLine(m_lines[*found], &oldKey, nullptr);
            m_lines[*found] = oldKey + QLatin1Char('=') + value;
        }
    }
    if (added.isEmpty()) return;
    // After the section's last non-blank line, so blank separators stay below.
    int at = range->end;
    while (at > range->header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    QStringList lines = m_lines.mid(0, at);
    lines << added << m_lines.mid(at);
    m_lines = std::move(lines);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    setValues(section, {{key, value}});
}

bool IniDocument::removeKey(const QString& section, const QString& key) {
    const auto range = findSection(section);
    if (!range) return false;
    const int line = findKey(*range, key);
    if (line < 0) return false;
    m_lines.removeAt(line);
    return true;
}

IniDocument IniFile::read() const {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return IniDocument::fromBytes(f.readAll());
}

bool IniFile::update(const std::function<void(IniDocument&)>& edit, QString* errorText) const {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    WriterLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.held()) return false;
    // A file that is there but cannot be read must not be rewritten with
    // only the new key: everything else in it would be lost.
    QFile current(m_path);
    if (current.exists() && !current.open(QIODevice::ReadOnly)) return false;
    const QByteArray before = current.isOpen() ? current.readAll() : QByteArray();
    const bool existed = current.isOpen();
    current.close();
    IniDocument doc = IniDocument::fromBytes(before);
    edit(doc);
    // A file already holding these bytes is left alone: each write waits
    // for the disk, and after a large picture was written that wait is long.
    const QByteArray after = doc.toBytes();
    if (existed && after == before) return true;
    return WriteFileWhole(m_path, after, errorText);
}

} // namespace vellumo::platform
