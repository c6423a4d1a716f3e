#include "presentation/texteditor/textfiles.h"

#include "platform/ansi.h"
#include "presentation/project/textsrtf.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vellumo::presentation {

namespace {

std::optional<QByteArray> fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool sameBytes(const QString& a, const QString& b) {
    const auto first = fileBytes(a);
    const auto second = fileBytes(b);
    return first && second && *first == *second;
}

// The name itself when no file holds it or the file holding it has the
// same bytes as content; otherwise the first "<base>_<n>.<ext>" that is free
// or holds the same bytes.
QString nameFor(const QString& folder, const QString& name, const QString& content) {
    return shell::FreeFileName(name, [&](const QString& candidate) {
        const QString path = folder + u'/' + candidate;
        return QFileInfo::exists(path) && !sameBytes(path, content);
    });
}

} // namespace

shell::FileWriteResult WriteTextFile(const QString& path, const QString& rtf) {
    return CT_Declarations::WriteRtfFile(path, platform::toAnsi(rtf));
}

std::optional<QString> ReadTextFile(const QString& path) {
    const auto bytes = fileBytes(path);
    if (!bytes) return std::nullopt;
    return platform::fromAnsi(*bytes);
}

QString TextPictureTag(const QString& fileName, int width) {
    return QStringLiteral("<img border=0 src=img/") + fileName + QStringLiteral(" width=") +
           QString::number(width) + QStringLiteral(" />");
}

QString TextPictureStartFolder(const PresentationProject& project) {
    return project.ImgPath.isEmpty() ? shell::DocumentsFolder() : project.ImgPath;
}

QString TextPictureDefaultExtension(const PresentationProject& project) {
    return project.ImgFilter.isEmpty() ? QStringLiteral("jpg") : project.ImgFilter;
}

TextPictureResult InsertTextPicture(PresentationProject& project, const QString& chosenPath) {
    TextPictureResult result;
    // Told by the gate itself: the result carries no message then.
    if (!project.FileGate.mayWriteInWorkFolder(project.strFolderName, shell::WorkFolderWrite::ChosenPicture,
                                               {}))
        return result;
    const QString ext = shell::GetFileExtension(chosenPath);
    project.ImgPath = shell::GetParentFolder(chosenPath);
    project.ImgFilter = ext;
    shell::WriteIni(QStringLiteral("Module1"), QStringLiteral("ImgPath"), project.ImgPath);
    shell::WriteIni(QStringLiteral("Module1"), QStringLiteral("ImgFilter"), project.ImgFilter);

    // Measured by itself: the presentation's picture size stays as it is.
    const QSize size = shell::MeasurePictureFile(chosenPath);
    if (size.isEmpty()) return result; // the measure told the author

    const QString imgFolder = project.strFolderName + QStringLiteral("/img");
    const QString failure = QStringLiteral("L'image ") + QDir::toNativeSeparators(chosenPath) +
                            QStringLiteral(" n'a pas pu être enregistrée dans le dossier ") +
                            QDir::toNativeSeparators(imgFolder) + QStringLiteral(".");
    // A received project's img folder may be a link to a folder elsewhere:
    // nothing is written through it.
    if (const QString linked = shell::LinkedFolderProblem(project.strFolderName, {QStringLiteral("img")});
        !linked.isEmpty()) {
        result.message = failure + QStringLiteral("\r\n") + linked;
        return result;
    }
    if (project.strFolderName.isEmpty() || !QFileInfo(imgFolder).isDir()) {
        result.message = failure;
        return result;
    }
    QString name = shell::StorableFileName(shell::MakeSafeFileName(shell::GetFileName(chosenPath)));
    if (ext == QLatin1String("png")) {
        name = nameFor(imgFolder, name, chosenPath);
        const QString target = imgFolder + u'/' + name;
        if (!QFileInfo::exists(target) &&
            !shell::CopyIntoWorkFolder(chosenPath, project.strFolderName, QStringLiteral("img"), name)) {
            result.message = failure;
            return result;
        }
    } else {
        const auto picture = shell::LoadImageGdiPlus(chosenPath, false);
        // The PNG is written under a temporary name first, so that the name
        // it ends up under can be chosen by its content.
        const QString temporary = imgFolder + QStringLiteral("/~text_picture.png");
        QString error;
        if (!picture || !shell::EncodePicture(*picture, temporary, &error)) {
            QFile::remove(temporary);
            result.message = error.isEmpty() ? failure : failure + QStringLiteral("\r\n") + error;
            return result;
        }
        name = nameFor(imgFolder, shell::SiblingName(name, QStringLiteral("png")), temporary);
        const QString target = imgFolder + u'/' + name;
        if (QFileInfo::exists(target)) {
            QFile::remove(temporary); // the same picture is there already
        } else if (!QFile::rename(temporary, target)) {
            QFile::remove(temporary);
            result.message = failure;
            return result;
        }
    }
    // Told, as every copy under a name other than the chosen file's is.
    shell::TellRenamedCopy(chosenPath, name, {});
    result.inserted = true;
    result.fileName = name;
    result.width = std::min(size.width(), kTextPictureMaxWidth);
    result.tag = TextPictureTag(name, result.width);
    project.ListImg.append(name);
    return result;
}

} // namespace vellumo::presentation
