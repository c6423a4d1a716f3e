#pragma once
// A profile (INI) file with the behaviour both programs rely on: section and
// key names match whatever their case, the lines, their order and anything
// this program does not know are kept as they were, and the file is
// Windows-1252 text with CR LF line ends.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vellumo::platform {

class IniDocument {
public:
    static IniDocument fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Replaces the key's first line, or adds it at the end of its section
    // (the section is created at the end of the file when missing).
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    // Removes every "[section]" of that name with all its lines.
    bool removeSection(const QString& section);
    QStringList keys(const QString& section) const;

    // The whole section in one pass, for long sections: every key (in lower
    // case) with the value of its first line.
    QHash<QString, QString> values(const QString& section) const;
    // setValue for many keys in one pass over the section.
    void setValues(const QString& section, const QList<std::pair<QString, QString>>& values);

private:
    struct Range {
        int header = -1; // line of "[section]"
        int end = 0;     // one past the section's last line
    };
    std::optional<Range> findSection(const QString& section) const;
    int findKey(const Range& range, const QString& key) const;

    QStringList m_lines;
};

// The file operations take a lock file beside the INI file for the whole
// read-modify-write, and write the new text whole, so two programs updating
// the same file lose nothing and a crash never leaves half a file.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    IniDocument read() const;
    // Runs edit on the current document under the lock and writes the result.
    // On a failed write, errorText (when given) gets the French reason
    // (WriteFailureText: a full disk is named as such).
    bool update(const std::function<void(IniDocument&)>& edit, QString* errorText = nullptr) const;

private:
    QString m_path;
};

} // namespace vellumo::platform
