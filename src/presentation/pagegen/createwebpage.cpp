#include "presentation/pagegen/createwebpage.h"

#include "platform/filewrite.h"
#include "presentation/pagegen/pagetext.h"
#include "presentation/pagegen/presentationpage.h"
#include "presentation/pagegen/presentationscript.h"
#include "presentation/project/measureimagefile.h"
#include "presentation/project/testconditions.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QPainter>

namespace vellumo::presentation {

namespace {

const QString kSlash = QStringLiteral("/");

const QString kFlashPlayer = QStringLiteral("player.swf");

// A point of the picture is marked by a circle of 80 twips, 5 pixels.
constexpr int kPointRadius = 5;

// A name up to and with its last ".", "" when it has none.
QString stem(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot + 1);
}

QRect messageFrame(const PresentationProject& project) {
    const PresentationEditorView* view = project.editorView();
    return view ? view->editorFrame() : QRect();
}

// The reference picture as the page shows it: the work image, with the
// points drawn in when the author asks for them.
QImage pagePicture(const QImage& workImage, const PresentationProject& project, QSize size) {
    if (size.isEmpty()) size = workImage.size();
    if (size.isEmpty()) return workImage;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black); // beyond the work image: transparent on the page
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, workImage);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(shell::ColorValueToQColor(shell::HtmlToColor(project.PtNormalColor)), 0));
    painter.setBrush(Qt::NoBrush);
    for (const PresentationPoint& point : project.Points)
        painter.drawEllipse(QPoint(NumberValue(point.X), NumberValue(point.Y)), kPointRadius, kPointRadius);
    painter.end();
    return picture;
}

} // namespace

QString VariantName(const QString& media, const QString& extension) {
    return shell::GetFileExtension(media) == extension ? media : stem(media) + extension;
}

WebPageResult CreateWebPage(PresentationProject& project, const QImage& workImage,
                            const WebPageOptions& options) {
    WebPageResult result;
    const QString work = project.strFolderName;
    // Without a working folder there is nowhere to write: say so before any
    // file is touched.
    if (work.isEmpty()) {
        TestConditions(project);
        result.message = MissingConditionMessage(ConditionWorkFolder);
        return result;
    }
    // A received project's working folder the author kept after "Non" is
    // not theirs: nothing is written there.
    result.message = project.FileGate.refusePageInForeignWorkFolder(
        work, QStringLiteral("dans les Paramètres (onglet Projet)"), messageFrame(project));
    if (!result.message.isEmpty()) return result;
    shell::PageFolders folders = shell::PageFoldersOf(work, options.elementsFolder);
    const QString &img = folders.img, &html = folders.html;
    const QString &htmlImg = folders.htmlImg, &htmlMedia = folders.htmlMedia;
    const bool withMedia = ComputePageLayout(project).media;
    // Without its work image there is no page to make, and nothing of the
    // page folder is touched (a project with none named is told so by the
    // check below).
    const QString imageFile = shell::BareFileName(project.ImageFile);
    if (!imageFile.isEmpty()) {
        // Named with the source it is made from, as the opening's question
        // named that.
        const QString path = img + kSlash + imageFile;
        result.message = project.FileGate.refusePageWithoutReference(path, imageFile, messageFrame(project),
                                                                     project.OrigImageFile);
        if (!result.message.isEmpty()) {
            result.outcome = WebPageResult::Outcome::NoReferencePicture;
            return result;
        }
    }

    if (const QString problem = shell::HoldPageFolders(folders, project.FileGate); !problem.isEmpty()) {
        result.outcome = WebPageResult::Outcome::WriteFailed;
        result.message = problem;
        shell::ShowMessage(problem, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                           messageFrame(project));
        return result;
    }
    shell::CopyElementFiles(folders, PageElementFiles(withMedia));
    // Nothing the project may not read reaches the page.
    const shell::PublishingScope gate(project.FileGate);

    // Names from the project are reduced to bare file names, so no copy
    // reads or writes outside the working folder; each file is published
    // under the name the page's one list hands it, which the page uses too.
    const shell::PageFileNames names = PresentationFileNames(project);
    QStringList& refused = result.refused;
    // A picture left out of the page (the background, a zone's or a text's)
    // is told by name when it is missing from the working folder or a link
    // there, and the page names it nowhere: no broken picture.
    QStringList picturesLeftOut;
    shell::PageLeftOff leftOff;
    // Read from img and media as the gate holds them, one name under each:
    // never where their names lead now.
    const shell::HeldFolder heldImg = project.FileGate.heldWorkSubfolder(work, QStringLiteral("img"), false);
    const shell::HeldFolder heldMedia =
        project.FileGate.heldWorkSubfolder(work, QStringLiteral("media"), false);
    const auto publishPicture = [&](const QString& stored) {
        const QString picture = shell::BareFileName(stored);
        if (picture.isEmpty() ||
            (heldImg.valid() &&
             shell::PublishProjectFile(heldImg.placeOf(picture), htmlImg + kSlash + names.picture(picture),
                                       refused, result.unwritten)))
            return;
        if (!picturesLeftOut.contains(picture)) picturesLeftOut << picture;
        leftOff.note(img + kSlash + picture, picture);
    };
    publishPicture(project.strBackgroundImage);
    // The players name only the media files the page holds.
    QStringList publishedMedia;
    for (const PresentationZone& zone : project.Zones) {
        publishPicture(zone.Picture);
        const QString file = shell::BareFileName(zone.Media);
        if (file.isEmpty()) continue;
        bool held = false;
        for (const QString& extension : shell::MediaExtensions()) {
            if (extension.isEmpty()) continue;
            // Found whatever the letter case.
            const QString wanted = VariantName(file, extension);
            const QString found = shell::NameAnyCase(heldMedia, wanted);
            if (found.isEmpty()) continue;
            const QString variant = heldMedia.placeOf(found);
            if (shell::PublishProjectFile(variant, htmlMedia + kSlash + names.mediaBase(file) + extension,
                                          refused, result.unwritten)) {
                publishedMedia << wanted;
                held = true;
            } else {
                leftOff.note(variant, found);
            }
        }
        // The zone goes without its media: the file itself told when missing.
        if (!held && shell::NameAnyCase(heldMedia, file).isEmpty())
            leftOff.note(work + QStringLiteral("/media/") + file, file);
    }
    for (const QString& row : project.ListImg)
        publishPicture(row);
    // Told by the names the author knows the folders by.
    for (QString& path : refused)
        path = heldMedia.shownAs(heldImg.shownAs(path, img), work + QStringLiteral("/media"));
    if (withMedia) shell::CopyElementFiles(folders, {{kFlashPlayer, {}}});

    // Picture size: a size that reads as 0 takes the measured one.
    const QSize measured = CT_Declarations::MeasureImageFile(project, img + kSlash + imageFile);
    if (NumberValue(project.ValLargeur) == 0 || NumberValue(project.ValHauteur) == 0) {
        project.ValLargeur = QString::number(measured.width());
        project.ValHauteur = QString::number(measured.height());
    }

    QImage picture = workImage;
    if (!project.Points.isEmpty() &&
        shell::ShowMessage(QStringLiteral("Souhaitez-vous intégrer les points dans l'image ?"),
                           shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                           messageFrame(project)) == shell::AnswerYes) {
        const QSize size(NumberValue(project.ValLargeur), NumberValue(project.ValHauteur));
        picture = pagePicture(workImage, project, size);
        result.pointsDrawn = true;
    }
    // Without a work image name (the check below reports it) there is no PNG to write.
    const QString pngName = PublishedReferenceName(names, imageFile);
    // A work image that could not be read was reported as such when it was
    // measured: there is no picture to write, which is no write failure.
    if (!pngName.isEmpty() && !picture.isNull()) {
        result.pngPath = htmlImg + kSlash + pngName;
        if (!shell::EncodePagePicture(picture, result.pngPath)) result.unwritten << result.pngPath;
    }
    if (PresentationEditorView* view = project.editorView()) {
        view->layoutEditor();
        view->refreshEditor();
    }

    const QString pageName = PresentationPageName(project);
    result.pagePath = html + kSlash + pageName + QStringLiteral(".htm");
    result.scriptPath = html + kSlash + pageName + QStringLiteral(".js");
    if (!TestConditions(project)) {
        result.message = MissingConditionMessage(FirstMissingCondition(project));
        result.pagePath = folders.shown(result.pagePath);
        result.scriptPath = folders.shown(result.scriptPath);
        result.pngPath = folders.shown(result.pngPath);
        result.unwritten = folders.shown(result.unwritten);
        return result;
    }

    PageSources sources = ProgramPageSources(project);
    sources.picturesLeftOut = picturesLeftOut;
    sources.mediaExists = shell::PublishedMediaLookup(publishedMedia);
    // The page and its script replace the former ones together, or not at
    // all: a new page never runs the former script. A full disk is said as
    // such: the author has to make room.
    bool diskFull = false;
    shell::WritePageFiles({{result.pagePath, BuildPresentationPage(project, sources)},
                           {result.scriptPath, BuildPresentationScript(project)}},
                          result.unwritten, &diskFull);
    // Written in the held folders; told by their names.
    result.pagePath = folders.shown(result.pagePath);
    result.scriptPath = folders.shown(result.scriptPath);
    result.pngPath = folders.shown(result.pngPath);
    result.unwritten = folders.shown(result.unwritten);
    project.FileGate.tellLeftOff(leftOff, messageFrame(project));
    shell::ReportRefusedFiles(refused, messageFrame(project));

    if (!result.unwritten.isEmpty()) {
        result.outcome = WebPageResult::Outcome::WriteFailed;
        result.message = shell::ReportUnwrittenPage(result.unwritten, diskFull, messageFrame(project));
        return result;
    }
    result.outcome = WebPageResult::Outcome::Written;
    result.message =
        shell::OfferToOpenPage(result.pagePath, shell::IconQuestion, messageFrame(project), options.openPage);
    return result;
}

} // namespace vellumo::presentation
