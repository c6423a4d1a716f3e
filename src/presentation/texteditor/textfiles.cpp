#include "presentation/texteditor/textfiles.h"

#include "platform/ansi.h"
#include "presentation/project/textsrtf.h"
#include "shell/appstate.h"
#include "shell/chosenpicture.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vellumo::presentation {

namespace {

// The name itself when no file of folder holds it or the file holding it
// has the same bytes as content; otherwise the first "<base>_<n>.<ext>"
// that is free or holds the same bytes.
QString nameFor(const shell::HeldFolder& folder, const QString& name, QFile& content) {
    return shell::FreeFileName(name, [&](const QString& candidate) {
        if (!folder.has(candidate)) return false;
        const std::unique_ptr<QFile> there = folder.openFile(candidate);
        return !there || !shell::SameFileContent(content, *there);
    });
}

} // namespace

shell::FileWriteResult WriteTextFile(const QString& path, const QString& rtf) {
    return CT_Declarations::WriteRtfFile(path, platform::toAnsi(rtf));
}

std::optional<QString> ReadTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return platform::fromAnsi(file.readAll());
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

    // Held as chosen, asked about and checked: everything below reads the
    // file held, never the chosen name again.
    QString problem;
    const shell::HeldChoice choice = shell::TakeChosenPicture(&project.FileGate, chosenPath, {}, &problem);
    const std::unique_ptr<QFile> file = choice.open();
    if (!file) {
        if (!problem.isEmpty())
            shell::ShowMessage(problem, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle);
        return result;
    }
    // Measured by itself: the presentation's picture size stays as it is.
    const QSize size = shell::MeasurePictureFile(*file, chosenPath);
    if (size.isEmpty()) return result; // the measure told the author

    const QString imgFolder = project.strFolderName + QStringLiteral("/img");
    const QString failure = QStringLiteral("L'image ") + QDir::toNativeSeparators(chosenPath) +
                            QStringLiteral(" n'a pas pu être enregistrée dans le dossier ") +
                            QDir::toNativeSeparators(imgFolder) + QStringLiteral(".");
    // Looked at and written only in the img folder the gate holds: a
    // received project's img may be a link to a folder elsewhere, and
    // nothing is written through it.
    QString linked;
    const shell::HeldFolder img = project.strFolderName.isEmpty()
                                      ? shell::HeldFolder()
                                      : project.FileGate.heldWorkSubfolder(
                                            project.strFolderName, QStringLiteral("img"), false, &linked);
    if (!linked.isEmpty()) {
        // Told as the gate found it when it held img: never looked at again by its name.
        result.message = failure + QStringLiteral("\r\n") + linked;
        return result;
    }
    if (!img.valid()) {
        result.message = failure;
        return result;
    }
    QString name = shell::StorableFileName(shell::MakeSafeFileName(shell::GetFileName(chosenPath)));
    if (ext == QLatin1String("png")) {
        name = nameFor(img, name, *file);
        if (!img.has(name) && !(file->seek(0) && shell::CopyCheckedFile(*file, img.placeOf(name)))) {
            result.message = failure;
            return result;
        }
    } else {
        const auto picture = shell::LoadImageGdiPlus(*file, false);
        // The PNG is written under a temporary name first, so that the name
        // it ends up under can be chosen by its content.
        const QString temporary = QStringLiteral("~text_picture.png");
        QString error;
        if (!picture || !shell::EncodePicture(*picture, img.placeOf(temporary), &error)) {
            img.remove(temporary);
            result.message = error.isEmpty() ? failure : failure + QStringLiteral("\r\n") + error;
            return result;
        }
        const std::unique_ptr<QFile> encoded = img.openFile(temporary);
        if (encoded) name = nameFor(img, shell::SiblingName(name, QStringLiteral("png")), *encoded);
        if (encoded && img.has(name)) {
            img.remove(temporary); // the same picture is there already
        } else if (!encoded || !img.renameFrom(img, temporary, name)) {
            img.remove(temporary);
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
