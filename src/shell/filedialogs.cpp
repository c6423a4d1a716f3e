#include "shell/filedialogs.h"

#include "shell/appstate.h"
#include "shell/debuglog.h"

#include <QRegularExpression>

namespace vellumo::shell {

QStringList ConvertDialogFilter(const QString& filter) {
    QStringList result;
    if (filter.isEmpty()) return result;
    const QStringList parts = filter.split(u'|');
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
    for (qsizetype i = 1; i < parts.size() && position <= 21; i += 2, ++position) {
        QString pattern = parts[i];
        pattern.remove(QStringLiteral("*."));
        if (pattern == defaultExt) index = position;
    }
    return index;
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

bool SaveDialogAsksBeforeReplacing(const QString& callerTag) {
    const QString tag = callerTag.trimmed();
    return tag != QLatin1String("[CT_Declarations_SaveProject]") &&
           tag != QLatin1String("[DD_Declarations_INT_SaveProject]");
}

QString ReplaceFileQuestion(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return QStringLiteral("Le fichier \"") + name + QStringLiteral("\" existe déjà.\r\n") +
           QStringLiteral("Souhaitez-vous le remplacer ?");
}

} // namespace vellumo::shell
