#include "shell/frenchlanguage.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vellumo::shell {

namespace {

// Texts of Qt that its French file does not translate: the type names of
// folders and disks in the file dialogs moved to a context of their own.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> iconProvider = {
            {"Folder", QStringLiteral("Dossier")},
            {"File Folder", QStringLiteral("Dossier")},
            {"Drive", QStringLiteral("Disque")},
            {"Unknown", QStringLiteral("Inconnu")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return iconProvider.value(QByteArray(sourceText));
    }

    bool isEmpty() const override { return false; }
};

} // namespace

void InstallFrenchLanguage() {
    static bool done = false;
    if (done || !QCoreApplication::instance()) return;
    done = true;
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    // Translators installed later are asked first: Qt's own file, then ours
    // for what it leaves in English.
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace vellumo::shell
