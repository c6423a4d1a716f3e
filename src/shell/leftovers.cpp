#include "shell/leftovers.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"

#include "platform/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace vellumo::shell {

namespace {

const QString kRestoreMark = QStringLiteral("restauration-en-cours.txt");

std::function<void(const QString&)>& stepHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

QString ScratchFolderTemplate(const QString& kind) {
    return GetTempFolder() + u'/' + kind + u'-' + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral("-XXXXXX");
}

void MarkRestoreUnfinished(const QString& scratchFolder, const QString& workFolder,
                           const QString& archiveName) {
    QFile mark(scratchFolder + u'/' + kRestoreMark);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mark.write((archiveName + u'\n' + workFolder + u'\n').toUtf8());
        mark.flush();
    }
}

void ClearRestoreMark(const QString& scratchFolder) {
    QFile::remove(scratchFolder + u'/' + kRestoreMark);
}

QStringList RemoveLeftovers() {
    QStringList unfinished;
    static const QRegularExpression ownName(QStringLiteral(R"(^(archive|restore)-(\d+)-[^/]{6}$)"));
    QDir temp(GetTempFolder());
    const QStringList names = temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = ownName.match(name);
        if (!match.hasMatch() || platform::ProcessRuns(match.captured(2).toLongLong())) continue;
        const QString folder = temp.filePath(name);
        QFile mark(folder + u'/' + kRestoreMark);
        if (match.captured(1) == QLatin1String("restore") && mark.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(mark.readAll()).split(u'\n');
            mark.close();
            unfinished << QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\r\n"
                                         "n'a pas été terminée : le programme a été arrêté pendant la copie "
                                         "des fichiers.\r\nRestaurez de nouveau cette version pour que le "
                                         "projet soit complet.")
                              .arg(lines.value(0), QDir::toNativeSeparators(lines.value(1)));
        }
        DeleteFolder(folder);
    }
    return unfinished;
}

QStringList UnfinishedWriteFolders() {
    QStringList folders{SettingsFolder(), GetTempFolder()};
    for (const char* section : {"Module1", "Module2"}) {
        const QString module = QLatin1String(section);
        const QString project = QDir::fromNativeSeparators(ReadIni(module, QStringLiteral("ProjectPath")));
        if (!project.isEmpty()) folders << project;
        const QString work = QDir::fromNativeSeparators(ReadIni(module, QStringLiteral("FolderName")));
        if (work.isEmpty()) continue;
        folders << work;
        for (const char* sub : {"img", "media", "bak", "html", "html/img", "html/media"})
            folders << work + u'/' + QLatin1String(sub);
    }
    folders.removeDuplicates();
    return folders;
}

void StartupHousekeeping() {
    AllowLargePictures();
    for (const QString& folder : UnfinishedWriteFolders())
        platform::RemoveUnfinishedWrites(folder);
    for (const QString& text : RemoveLeftovers())
        ShowMessage(text, ButtonsOk, IconExclamation, kProgramTitle);
}

void ReachStep(const QString& step) {
    if (stepHook()) stepHook()(step);
}

namespace testing {

void SetStepHook(std::function<void(const QString& step)> hook) {
    stepHook() = std::move(hook);
}

} // namespace testing

} // namespace vellumo::shell
