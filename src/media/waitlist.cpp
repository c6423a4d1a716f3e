/*
 * Keeps the queue of conversion requests in one section of the settings file, with m_rows as the
 * copy in memory. add and remove do not build on that copy: each rereads the rows from the
 * document IniFile::update hands over, changes them and writes them back, so rows another program
 * queued earlier are kept. m_rows takes the new rows after a successful write. In the file the
 * list is a count plus rows under the keys 0, 1, 2 and so on. The functions at the end pass their
 * calls to one list shared by the process.
 */
#include "media/waitlist.h"

#include "media/conversion.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "platform/inifile.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"

#include <utility>

namespace vellumo::media {

using platform::IniDocument;
using platform::IniFile;

namespace {

const QString kCountKey = QStringLiteral("WaitList");

// The number a text begins with, leading blanks skipped; 0 for none.
qint64 leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    qint64 n = 0;
    // isDigit also accepts digits of other scripts, which the subtraction below would turn into
    // wrong values; hence the limit to ASCII.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        n = n * 10 + (text[i].unicode() - '0');
        if (n > 1'000'000'000) break;
    }
    return n;
}

// One pass over the section whatever the list's length.
void writeRows(IniDocument& doc, const QStringList& rows, bool deleteNext) {
    QList<std::pair<QString, QString>> values;
    values.reserve(rows.size() + 1);
    values.append({kCountKey, QString::number(rows.size())});
    for (int i = 0; i < rows.size(); ++i)
        values.append({QString::number(i), rows[i]});
    doc.setValues(kConversionSection, values);
    // Three rows cut to two leave the key 2 behind, which this removes. When duplicates went too,
    // higher keys stay, but readRows ignores those at or above the count.
    if (deleteNext) doc.removeKey(kConversionSection, QString::number(rows.size()));
}

} // namespace

ConversionWaitList::ConversionWaitList(QString settingsPath) : m_path(std::move(settingsPath)) {}

QString ConversionWaitList::settingsPath() const {
    return m_path.isEmpty() ? shell::SettingsFilePath() : m_path;
}

QStringList ConversionWaitList::readRows(const IniDocument& doc) {
    // The section read once: reading key by key would take a pass per row.
    const QHash<QString, QString> values = doc.values(kConversionSection);
    const qint64 stated = leadingNumber(values.value(kCountKey.toLower()));
    qint64 present = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool ok = false;
        const qint64 index = it.key().toLongLong(&ok);
        // The list ends at the highest row found below the stated count, so a count far too large
        // does not swell it. With a count of 5 and the keys 0, 1 and 3 it has four rows, row 2
        // being empty.
        if (ok && index >= 0 && index < stated && index + 1 > present) present = index + 1;
    }
    QStringList rows;
    rows.reserve(present);
    for (qint64 i = 0; i < present; ++i)
        rows << values.value(QString::number(i));
    return rows;
}

namespace {

// Why the wait list could not be saved, from the reason of the failed write:
// a full disk is named as such.
QString whyNotSaved(const QString& error, const QString& settings) {
    if (error.startsWith(platform::kDiskFullText)) return platform::kDiskFullSentence;
    return QStringLiteral("le fichier de réglages ne peut pas être enregistré\r\n(") + settings +
           QStringLiteral(").");
}

} // namespace

bool ConversionWaitList::storable(const QString& request) {
    for (const QChar c : request)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    // Surrounding blanks are dropped when the file is read back.
    if (request != request.trimmed()) return false;
    // A character the ANSI code page lacks would come back changed, and the row would no longer
    // name the file.
    return platform::fromAnsi(platform::toAnsi(request)) == request;
}

void ConversionWaitList::load() {
    m_rows = readRows(IniFile(settingsPath()).read());
}

// The request is checked before the file is touched. One that already waits is added a second
// time. On failure m_rows stays as it was and why, if given, gets the message.
bool ConversionWaitList::add(const QString& request, QString* why) {
    const auto parts = ParseConversionRequest(request);
    const QString name = shell::GetFileName(parts ? parts->source : request.section(u'|', 0, 0));
    // A name holding "|" would split the request at the wrong place.
    if (!storable(request) || !parts) {
        if (why)
            *why = QStringLiteral("Le fichier\r\n") + name +
                   QStringLiteral("\r\nne peut pas être ajouté à la file d'attente\u00A0:\r\n"
                                  "son nom contient un caractère que le fichier de réglages ne peut pas "
                                  "enregistrer.\r\n\r\nRenommez-le avant de l'ajouter.");
        return false;
    }
    QStringList rows;
    QString error;
    const bool written = IniFile(settingsPath())
                             .update(
                                 [&](IniDocument& doc) {
                                     rows = readRows(doc);
                                     rows << request;
                                     writeRows(doc, rows, false);
                                 },
                                 &error);
    if (!written) {
        if (why)
            *why = QStringLiteral("Le fichier\r\n") + name +
                   QStringLiteral("\r\nn'a pas été ajouté à la file d'attente\u00A0:\r\n") +
                   whyNotSaved(error, settingsPath());
        return false;
    }
    m_rows = rows;
    return true;
}

bool ConversionWaitList::remove(QString& request, QString* why) {
    // The caller's request is emptied whatever the outcome, so the text is kept here for the
    // search and the message.
    const QString gone = std::exchange(request, QString());
    QStringList rows;
    QString error;
    const bool written = IniFile(settingsPath())
                             .update(
                                 [&](IniDocument& doc) {
                                     rows = readRows(doc);
                                     // Takes out each equal row; an empty request takes out the
                                     // empty rows. If none matches, the call can still succeed.
                                     rows.removeAll(gone);
                                     writeRows(doc, rows, true);
                                 },
                                 &error);
    if (written) {
        m_rows = rows;
        return true;
    }
    // What the file holds now is what the next run will find.
    load();
    // The write failed, but the row may already be gone from the file; then there is nothing left
    // to remove.
    if (!m_rows.contains(gone)) return true;
    if (why) {
        const auto parts = ParseConversionRequest(gone);
        *why = QStringLiteral("La demande de conversion du fichier\r\n") +
               shell::GetFileName(parts ? parts->source : gone.section(u'|', 0, 0)) +
               QStringLiteral("\r\nn'a pas pu être retirée de la file d'attente\u00A0:\r\n") +
               whyNotSaved(error, settingsPath());
    }
    return false;
}

ConversionWaitList& MainWaitList() {
    // Made at the first call and kept from then on; frmConvert works with a list of its own.
    static ConversionWaitList list;
    return list;
}

void LoadWaitList() {
    MainWaitList().load();
}
bool AddToWaitList(const QString& request, QString* why) {
    return MainWaitList().add(request, why);
}
bool RemoveFromWaitList(QString& request, QString* why) {
    return MainWaitList().remove(request, why);
}

} // namespace vellumo::media
