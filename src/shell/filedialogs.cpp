/*
 * Works out the texts and choices of the file dialogs without opening a window. One
 * "description|pattern" string feeds both ConvertDialogFilter and DialogFilterIndex, which must
 * keep pairing its parts alike: index 1 stands for the first filter of the converted list. The
 * size, kind and question texts depend on their arguments and fixed words alone; LogSaveDialog
 * also reads the debug switch from the application state.
 */
#include "shell/filedialogs.h"

#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/debuglog.h"

#include <QLocale>
#include <QRegularExpression>

#include <iterator>

namespace vellumo::shell {

QStringList ConvertDialogFilter(const QString& filter) {
    QStringList result;
    if (filter.isEmpty()) return result;
    const QStringList parts = filter.split(u'|');
    // Matches one "(...)" group at the very end, so "Images (web) (*.gif)" keeps "(web)" and loses
    // the rest.
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // An entry without a pattern keeps its place, so that the entries
        // still count as the caller numbered them.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        QString description = parts[i];
        description.remove(ownPatterns);
        description = description.trimmed();
        const QString list = patterns.join(u' ');
        result << (description.isEmpty() ? list : description + QStringLiteral(" (") + list + u')');
    }
    return result;
}

int DialogFilterIndex(const QString& filter, const QString& defaultExt) {
    const QStringList parts = filter.split(u'|');
    int index = 0;
    int position = 1;
    // Patterns sit at the odd places of the split. With "Images|*.gif;*.jpg|Pages|*.html" and
    // "html", position 1 gives "gif;jpg", position 2 gives "html", and the result is 2.
    for (qsizetype i = 1; i < parts.size() && position <= 21; i += 2, ++position) {
        QString pattern = parts[i];
        pattern.remove(QStringLiteral("*."));
        if (pattern == defaultExt) index = position;
    }
    return index;
}

QString FileSizeText(qint64 bytes) {
    // The space before the unit never breaks, as French usage wants.
    const QChar space(0x00A0);
    // French keeps the singular for 0 and 1. From 1000 bytes on the size is in ko, hence "0,98 ko"
    // for 1000.
    if (bytes < 1000)
        return QString::number(bytes) + space +
               (bytes < 2 ? QStringLiteral("octet") : QStringLiteral("octets"));
    static const char* const units[] = {"ko", "Mo", "Go", "To"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 999.5 would round to a fourth figure, so 1023488 bytes (999.5 ko) become "0,98 Mo". To is
    // the last unit, where larger values simply grow.
    while (value >= 999.5 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    // The limits lie where rounding would add a figure: 9.996 is written "10,0", not "10,00".
    const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    return QLocale(QLocale::French, QLocale::France).toString(value, 'f', decimals) + space +
           QString::fromLatin1(units[unit]);
}

QString OwnFileKind(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return {};
    // Lowered once here, so the extensions compared below must be in lower case themselves.
    const QString extension = fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("vpz")) return QStringLiteral("fichier de zone ") + kProgramTitle;
    const bool archive = extension == kPresentationArchiveExtension || extension == kExerciseArchiveExtension;
    const bool presentation = extension == QLatin1String("vpb") || extension == kPresentationArchiveExtension;
    if (!presentation && extension != QLatin1String("vpd") && extension != kExerciseArchiveExtension)
        return {};
    const QString project = QStringLiteral("projet ") + kProgramTitle +
                            (presentation ? QStringLiteral(" Présentation") : QStringLiteral(" Exercice"));
    // Decided before the date is looked for: an archive with a dated name is still told as an
    // archive.
    if (archive) return QStringLiteral("archive de ") + project;
    // A dated copy carries the 18 characters of its date before its extension.
    static const QRegularExpression dated(QStringLiteral("_\\d\\d(_\\d\\d){5}$"));
    // Only the digits' layout counts, not whether they form a real date:
    // "plan_24_03_09_14_05_30.vpb" is a "sauvegarde", "plan_24.vpb" a plain project.
    return dated.match(fileName.left(dot)).hasMatch() ? QStringLiteral("sauvegarde de ") + project : project;
}

void LogSaveDialog(const QString& initDir, const QString& defaultExt, const QString& filter,
                   const QString& title, const QString& fileName, const QString& callerTag) {
    if (!appState().DebugMode) return;
    AppendDebugLog(u' ' + callerTag, {{QStringLiteral("    strInitDir :     "), initDir},
                                      {QStringLiteral("    strDefaultExt :  "), defaultExt},
                                      {QStringLiteral("    strFilter :      "), filter},
                                      {QStringLiteral("    strDialogTitle : "), title},
                                      {QStringLiteral("    strFilename :    "), fileName}});
}

// The tags are compared exactly, letter case included, once outer spaces are gone. An unknown or
// empty tag gets the question, so a renamed project save tag would too.
bool SaveDialogAsksBeforeReplacing(const QString& callerTag) {
    const QString tag = callerTag.trimmed();
    return tag != QLatin1String("[CT_Declarations_SaveProject]") &&
           tag != QLatin1String("[DD_Declarations_INT_SaveProject]");
}

QString ReplaceFileQuestion(const QString& path) {
    // Without a slash lastIndexOf gives -1, and the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return QStringLiteral("Le fichier \"") + name + QStringLiteral("\" existe déjà.\r\n") +
           QStringLiteral("Souhaitez-vous le remplacer\u00A0?");
}

} // namespace vellumo::shell
