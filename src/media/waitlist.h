#pragma once
// The persistent queue of media files waiting for their conversion: keys
// "WaitList" (the count) and "0".."n-1" of section "Conversion" of the
// settings file that Vellumo and Mutaflux share. Both programs change it at
// any time, so every change takes the file's lock, reads the section again,
// applies only its own change (append, or remove the equal rows) and writes
// the file whole: a request queued or removed by the other program is never
// lost nor brought back. The rows kept in memory are what the last read or
// change found.

#include <QString>
#include <QStringList>

namespace vellumo::platform {
class IniDocument;
}

namespace vellumo::media {

inline const QString kConversionSection = QStringLiteral("Conversion");

class ConversionWaitList {
public:
    // settingsPath "" means the shared settings file.
    explicit ConversionWaitList(QString settingsPath = QString());

    // Replaces the rows in memory by the file's list.
    void load();
    // Appends the request (duplicates allowed). False, and nothing changed,
    // when the text is no "path|formats" request, when it holds a character
    // the settings file cannot store (it would come back altered), or when
    // the settings file cannot be written: a request kept only in memory
    // would look queued and be lost. why, when given, gets the author's
    // message.
    bool add(const QString& request, QString* why = nullptr);
    // Removes every row exactly equal to the request, then empties it.
    // False, with the author's message in why, when the settings file still
    // holds the request because it cannot be written: the request would be
    // converted again. A request the file does not hold is no failure.
    bool remove(QString& request, QString* why = nullptr);

    const QStringList& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QString settingsPath() const;

    // The list a settings document holds; the count is bounded by the
    // numbered keys present, so a damaged count cannot make it huge.
    static QStringList readRows(const platform::IniDocument& doc);
    // Whether a text can be stored as a row and read back unchanged.
    static bool storable(const QString& request);

private:
    QString m_path;
    QStringList m_rows;
};

// The main program's list, shared by its windows.
ConversionWaitList& MainWaitList();
void LoadWaitList();
bool AddToWaitList(const QString& request, QString* why = nullptr);
bool RemoveFromWaitList(QString& request, QString* why = nullptr);

} // namespace vellumo::media
