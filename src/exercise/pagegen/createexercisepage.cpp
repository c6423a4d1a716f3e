#include "exercise/pagegen/createexercisepage.h"

#include "exercise/pagegen/exercisepage.h"
#include "exercise/pagegen/exercisepagetext.h"
#include "exercise/pagegen/exercisescript.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisetree.h"
#include "exercise/project/pictureimport.h"
#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/webpage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vellumo::exercise {

namespace {

const QString kSlash = QStringLiteral("/");
const QString kVrai = QStringLiteral("Vrai");

QRect messageFrame(const ExerciseProject& project) {
    const ExerciseEditorView* view = project.editorView();
    return view ? view->editorFrame() : QRect();
}

int showMessage(const ExerciseProject& project, const QString& text, int buttons, int icon) {
    return shell::ShowMessage(text, buttons, icon, shell::kProgramTitle, messageFrame(project));
}

// The leading number of a text, as a 16-bit integer; 0 when there is none.
int placeValue(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+(\.\d*)?|\.\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) return 0;
    const double value = std::round(match.captured(0).trimmed().toDouble());
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<qint16>::min()),
                                       double(std::numeric_limits<qint16>::max())));
}

// img and media of the working folder as the gate holds them, and their
// names for the author: the page reads one name under each, never where
// their names lead now.
struct SourceFolders {
    shell::HeldFolder img, media;
    QString shownImg, shownMedia;
};

// Copies every media variant of a stored file name that the media folder
// holds, whatever its letter case, under the variants of the base the
// page's list handed it.
// A variant that is a link is left out, told by name, and so is the stored
// file when it is missing and no variant reaches the page. The names of the
// variants published join published: the players name only those.
void copyMediaVariants(const SourceFolders& from, const QString& htmlMedia, const shell::PageFileNames& names,
                       const QString& stored, QStringList& refused, QStringList& unwritten,
                       shell::PageLeftOff& leftOff, QStringList& published) {
    const QString file = shell::BareFileName(stored);
    if (file.isEmpty()) return;
    bool held = false;
    for (const QString& extension : shell::MediaExtensions()) {
        if (extension.isEmpty()) continue;
        const QString wanted = shell::SiblingName(file, extension);
        const QString found = shell::NameAnyCase(from.media, wanted);
        if (found.isEmpty()) continue;
        const QString variant = from.media.placeOf(found);
        if (shell::PublishProjectFile(variant, htmlMedia + kSlash + names.mediaBase(file) + extension,
                                      refused, unwritten)) {
            published << wanted;
            held = true;
        } else {
            leftOff.note(variant, found);
        }
    }
    if (!held && shell::NameAnyCase(from.media, file).isEmpty())
        leftOff.note(from.shownMedia + kSlash + file, file);
}

// Copies a picture of img into html/img under the name the page's list
// handed it. One the page goes without (missing, a link, named as a sound
// or a video, or failing its check) joins leftOut, so that the page names it nowhere; the first two
// are noted to be told.
void copyPicture(const SourceFolders& from, const QString& htmlImg, const shell::PageFileNames& names,
                 const QString& stored, QStringList& refused, QStringList& unwritten, QStringList& leftOut,
                 shell::PageLeftOff& leftOff) {
    const QString file = shell::BareFileName(stored);
    if (file.isEmpty()) return;
    // A file named as a sound or a video is no picture, whatever it holds:
    // never published as one. Refused by name where it lies, shown by its
    // object's name.
    if (shell::IsMediaFileName(file)) {
        if (!leftOut.contains(file)) leftOut << file;
        if (from.img.has(file) && !refused.contains(from.img.placeOf(file)))
            refused << from.img.placeOf(file);
        return;
    }
    if (from.img.valid() &&
        shell::PublishProjectFile(from.img.placeOf(file), htmlImg + kSlash + names.picture(file), refused,
                                  unwritten))
        return;
    if (!leftOut.contains(file)) leftOut << file;
    leftOff.note(from.img.valid() ? from.img.placeOf(file) : from.shownImg + kSlash + file, file);
}

// The picture with every pixel opaque, as the page's drawing works on it:
// the colours stay as they are, whatever their alpha was. Converted in place
// where it can be, since the reference picture is large.
QImage opaque(QImage picture) {
    if (!picture.hasAlphaChannel()) return std::move(picture).convertToFormat(QImage::Format_RGB32);
    picture = std::move(picture).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] |= 0xff000000u;
    }
    // Every alpha byte is 0xff now, which is what RGB32 holds there.
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

} // namespace

PlaceArrays ReadPlaces(const ExerciseProject& project) {
    PlaceArrays places;
    std::fill(std::begin(places.X), std::end(places.X), -1);
    std::fill(std::begin(places.Y), std::end(places.Y), -1);
    if (project.PlacesX.isEmpty()) return places;
    const QStringList xs = project.PlacesX.split(u',');
    const QStringList ys = project.PlacesY.split(u',');
    for (qsizetype j = 0; j < xs.size() && j < 49; ++j) {
        places.X[j] = placeValue(xs[j]);
        places.Y[j] = placeValue(j < ys.size() ? ys[j] : QString());
    }
    return places;
}

bool HasPlaces(const ExerciseProject& project) {
    const PlaceArrays places = ReadPlaces(project);
    return std::any_of(std::begin(places.X), std::end(places.X), [](int x) { return x != -1; });
}

QImage DrawPlaceContours(QImage picture, const ExerciseProject& project, double scale,
                         const QList<int>& objects) {
    QImage drawn = std::move(picture).convertToFormat(QImage::Format_RGB32);
    const PlaceArrays places = ReadPlaces(project);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Inverting keeps the contour visible on any picture.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(QColor(126, 126, 126), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const int i : objects) {
        if (i < 0 || i >= project.MobileObjects.size() || 2 * i + 1 >= 49) continue;
        const int left = places.X[2 * i], right = places.X[2 * i + 1];
        const int top = places.Y[2 * i], bottom = places.Y[2 * i + 1];
        if (left == -1) continue; // no place: its rectangle would lie outside the picture
        const QPointF from(float(scale * left), float(scale * top));
        const QPointF to(float(scale * right), float(scale * bottom));
        painter.drawRect(QRectF(from, to).normalized());
    }
    painter.end();
    return drawn;
}

ExerciseWebPageResult CreateExerciseWebPage(ExerciseProject& project, const ExerciseWebPageOptions& options) {
    ExerciseWebPageResult result;
    const QString work = project.strFolderName;
    // Without a working folder there is nowhere to write: refused before any
    // folder or file is made.
    if (work.isEmpty()) {
        result.message = QStringLiteral("Le dossier de travail n'est pas défini.");
        showMessage(project, result.message, shell::ButtonsOk, shell::IconCritical);
        return result;
    }
    // A received project's working folder the author kept after "Non" is
    // not theirs: nothing is written there.
    result.message = project.FileGate.refusePageInForeignWorkFolder(
        work, QStringLiteral("dans l'onglet Projet des réglages de la page"), messageFrame(project));
    if (!result.message.isEmpty()) return result;
    // Sources edited since the opening reach this page, not only the next.
    DD_Declarations::RefreshSourceCopies(project);
    // A page name that is only a folder would write a hidden "html/.htm".
    if (ExercisePageBase(project).isEmpty()) {
        result.message = QStringLiteral("Le nom du fichier de page Web n'est pas défini !");
        showMessage(project, result.message, shell::ButtonsOk, shell::IconCritical);
        return result;
    }
    // A page 0 pixels wide shows the learner no picture at all; a negative
    // fixed size hides every object.
    // French counts 0 and 1 (and -1) in the singular.
    const auto pixels = [](int n) {
        return QString::number(n) + (std::abs(n) < 2 ? QStringLiteral(" pixel") : QStringLiteral(" pixels"));
    };
    QString badSize;
    if (project.PageWidth < 1)
        badSize = QStringLiteral("la largeur de la page (%1) n'est pas valide.\r\n"
                                 "Choisissez-la dans la liste de l'onglet \"Page Web\".")
                      .arg(pixels(project.PageWidth));
    else if (project.FixedWidth < 0 || project.FixedHeight < 0)
        badSize = QStringLiteral("la taille fixe des images (%1) n'est pas valide.\r\n"
                                 "Choisissez-la dans la liste \"Taille fixe pour les images\".")
                      .arg(pixels(std::min(project.FixedWidth, project.FixedHeight)));
    if (!badSize.isEmpty()) {
        result.outcome = ExerciseWebPageResult::Outcome::BadSize;
        result.message = QStringLiteral("La page Web n'a pas été créée\u00A0: ") + badSize;
        showMessage(project, result.message, shell::ButtonsOk, shell::IconExclamation);
        return result;
    }
    shell::PageFolders folders = shell::PageFoldersOf(work, options.elementsFolder);
    const QString &img = folders.img, &html = folders.html;
    const QString &htmlImg = folders.htmlImg, &htmlMedia = folders.htmlMedia;
    const bool media = ExerciseMediaFlag(project);

    // The reference picture: its source while it still exists and the
    // project may read it (read from the file opened here), else the work
    // copy in img. Without it there is no page to make, and nothing of the
    // page folder is touched.
    const QString imageFile = shell::BareFileName(project.ImageFile);
    shell::OpenedFile original = project.FileGate.open(project.OrigImageFile);
    const QString source = original ? project.OrigImageFile : img + kSlash + imageFile;
    if (!imageFile.isEmpty()) {
        // Named with the source it is made from, as the opening's question
        // named that; a picture read and found damaged is named as the file
        // read, the source itself when it was the one opened.
        const QString named = original ? QDir::toNativeSeparators(project.OrigImageFile) : imageFile;
        result.message = project.FileGate.refusePageWithoutReference(source, named, messageFrame(project),
                                                                     project.OrigImageFile);
        if (!result.message.isEmpty()) {
            result.outcome = ExerciseWebPageResult::Outcome::NoReferencePicture;
            return result;
        }
    }

    if (const QString problem = shell::HoldPageFolders(folders, project.FileGate); !problem.isEmpty()) {
        result.outcome = ExerciseWebPageResult::Outcome::WriteFailed;
        result.message = problem;
        showMessage(project, result.message, shell::ButtonsOk, shell::IconCritical);
        return result;
    }
    shell::CopyElementFiles(folders, ExerciseElementFiles(media, project.Langue));
    // Nothing the project may not read reaches the page.
    const shell::PublishingScope gate(project.FileGate);

    // The reference picture keeps its format unless the page draws the
    // places' contours on it (only where places are set: without them the
    // check below turns the verification off) or browsers cannot show it.
    const QString extension = shell::GetFileExtension(source);
    const bool contours = project.Verif == kVrai && project.Placement == kVrai && HasPlaces(project);
    QString published = extension;
    if (contours || (extension != QLatin1String("png") && extension != QLatin1String("gif") &&
                     extension != QLatin1String("jpg")))
        published = QStringLiteral("png");
    const QString referenceName =
        imageFile.isEmpty() ? QString() : shell::MakeSafeFileName(shell::SiblingName(imageFile, published));
    const QString pageBase = ExercisePageBase(project);
    // Every file of the page has a name of its own, handed out by one list
    // that the page's markup follows too.
    const shell::PageFileNames names = ExercisePageNames(project, pageBase, referenceName);

    // Every name from the project is reduced to a bare file name, so no
    // copy reads or writes outside the working folder.
    QStringList& refused = result.refused;
    QStringList unwritten; // files of the page that could not be written
    // What stays missing from the working folder or is a link there is told
    // by name, and the page goes without it: no help button, no broken
    // picture.
    shell::PageLeftOff leftOff;
    QStringList picturesLeftOut;
    const SourceFolders sources{project.FileGate.heldWorkSubfolder(work, QStringLiteral("img"), false),
                                project.FileGate.heldWorkSubfolder(work, QStringLiteral("media"), false), img,
                                work + QStringLiteral("/media")};
    copyPicture(sources, htmlImg, names, project.strBackgroundImage, refused, unwritten, picturesLeftOut,
                leftOff);
    // Never a hidden file of the working folder or the project file.
    const QString help = shell::BareFileName(project.DocumentOrigBouton);
    bool helpDocument = false;
    if (!help.isEmpty() && HelpDocumentNameAllowed(project, help)) {
        helpDocument = shell::PublishHelpDocument(
            work + kSlash + help, html + kSlash + PublishedHelpDocument(names, help), refused, unwritten);
        if (project.Bouton == kVrai) leftOff.note(work + kSlash + help, help);
    }
    QStringList publishedMedia;
    if (!project.AudioFile.isEmpty())
        copyMediaVariants(sources, htmlMedia, names, project.AudioFile, refused, unwritten, leftOff,
                          publishedMedia);

    const QStringList textPages = TextObjectPageNames(project, pageBase);
    // The frames, the page and its script replace the former ones together,
    // or not at all: a new page never runs the former script or frames.
    QList<shell::PageFile> pageFiles;
    for (qsizetype i = 0; i < project.MobileObjects.size(); ++i) {
        const MobileObject& object = project.MobileObjects[i];
        switch (MobileObjectKind(object.File)) {
        case ObjectKind::Audio:
        case ObjectKind::Video:
            copyMediaVariants(sources, htmlMedia, names, object.File, refused, unwritten, leftOff,
                              publishedMedia);
            break;
        case ObjectKind::Text:
            pageFiles.push_back({html + kSlash + textPages[i], BuildTextObjectPage(object.File)});
            break;
        case ObjectKind::Picture:
            copyPicture(sources, htmlImg, names, object.File, refused, unwritten, picturesLeftOut, leftOff);
            break;
        }
    }
    for (const FixedObject& object : project.FixedObjects) {
        if (object.Kind == QLatin1String("img"))
            copyPicture(sources, htmlImg, names, object.Content, refused, unwritten, picturesLeftOut,
                        leftOff);
        else if (object.Kind == QLatin1String("aud") || object.Kind == QLatin1String("vid"))
            copyMediaVariants(sources, htmlMedia, names, object.Content, refused, unwritten, leftOff,
                              publishedMedia);
    }
    // Told by the names the author knows the folders by.
    for (QString& path : refused)
        path = sources.media.shownAs(sources.img.shownAs(path, sources.shownImg), sources.shownMedia);

    if (project.Verif == kVrai && !HasPlaces(project)) {
        const QString cr = QStringLiteral("\r");
        const QString question =
            QStringLiteral("Vous avez opté poour l'affichage du bouton de vérification.") + cr +
            QStringLiteral("mais vous n'avez pas défini les emplacements des objets.") + cr +
            QStringLiteral(
                "Si vous créez la page Web ainsi, le bouton de vérification ne sera pas affiché.") +
            cr + cr + QStringLiteral("Souhaitez vous malgré tout créer la page ?");
        if (showMessage(project, question, shell::ButtonsYesNo, shell::IconQuestion) != shell::AnswerYes) {
            result.outcome = ExerciseWebPageResult::Outcome::Cancelled;
            result.message = QStringLiteral("La création de la page a été annulée.");
            showMessage(project, result.message, shell::ButtonsOk, shell::IconInformation);
            return result;
        }
        project.Verif = QStringLiteral("Faux");
    }

    ExercisePageInputs inputs;
    inputs.programTitle = shell::kProgramTitle;
    inputs.pageBase = pageBase;
    inputs.referenceName = referenceName;
    inputs.media = media;
    inputs.mediaExists = shell::PublishedMediaLookup(publishedMedia);
    inputs.helpDocument = helpDocument;
    inputs.picturesLeftOut = picturesLeftOut;
    const QString origImage = project.OrigImageFile;
    const shell::ProjectFileGate* fileGate = &project.FileGate;
    inputs.measure = [img, origImage, fileGate](const QString& name) {
        return shell::MeasureProjectPicture(*fileGate, img + kSlash + name, origImage);
    };
    // A sound or video object the page holds no media file of is left out,
    // its place too; so is a picture object whose picture it goes without.
    const QList<int> objects = PageObjects(project, inputs);

    if (!referenceName.isEmpty()) {
        result.referencePath = htmlImg + kSlash + names.reference(referenceName);
        // Readable: checked before the page folder was touched. Checked,
        // copied or decoded from the one file the gate opened.
        const shell::OpenedFile reference = original ? std::move(original) : shell::OpenToPublish(source);
        if (!reference || !shell::CheckPictureFile(*reference).good()) {
            // Measured below, where the author is told why.
            result.refused << source;
        } else if (published == extension && !contours) {
            if (!platform::CopyOpenFileWhole(*reference, result.referencePath))
                unwritten << result.referencePath;
        } else {
            const bool withAlpha = extension == QLatin1String("png") || extension == QLatin1String("jpg") ||
                                   extension == QLatin1String("jpeg");
            QImage picture;
            if (withAlpha)
                picture = shell::LoadImageGdiPlus(*reference, false).value_or(QImage());
            else if (reference->seek(0))
                picture = QImageReader(reference.get()).read();
            if (!picture.isNull()) {
                if (contours) {
                    // The picture as loaded is its measure: no second decoding.
                    const double scale =
                        project.PageWidth > 0 ? double(picture.width()) / project.PageWidth : 1.0;
                    // Transparency becomes the black colour key, which the
                    // PNG writer turns back into transparent pixels.
                    DD_Declarations::AlphaToColorKey(picture, extension);
                    picture = DrawPlaceContours(opaque(std::move(picture)), project, scale, objects);
                    result.contoursDrawn = true;
                }
                shell::EncodePagePicture(picture, result.referencePath);
            }
        }
    }

    const QString paramObjList = BuildParamObjList(project, inputs, names);

    project.strConsigne.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    DD_Declarations::SetCheckLanguage(project);
    result.pagePath = html + kSlash + inputs.pageBase + QStringLiteral(".htm");
    result.scriptPath = html + kSlash + inputs.pageBase + QStringLiteral(".js");
    pageFiles.push_back({result.pagePath, BuildExercisePage(project, inputs)});
    pageFiles.push_back({result.scriptPath, BuildExerciseScript(project, paramObjList, objects)});
    bool diskFull = false;
    shell::WritePageFiles(pageFiles, unwritten, &diskFull);
    // Written in the held folders; told by their names.
    result.pagePath = folders.shown(result.pagePath);
    result.scriptPath = folders.shown(result.scriptPath);
    result.referencePath = folders.shown(result.referencePath);
    unwritten = folders.shown(unwritten);
    project.FileGate.tellLeftOff(leftOff, messageFrame(project));
    shell::ReportRefusedFiles(refused, messageFrame(project));

    if (!unwritten.isEmpty()) {
        // A full disk is said as such: the author has to make room.
        result.outcome = ExerciseWebPageResult::Outcome::WriteFailed;
        result.message = shell::ReportUnwrittenPage(unwritten, diskFull, messageFrame(project));
        return result;
    }
    result.outcome = ExerciseWebPageResult::Outcome::Written;
    result.message = shell::OfferToOpenPage(result.pagePath, shell::IconInformation, messageFrame(project),
                                            options.openPage);
    return result;
}

} // namespace vellumo::exercise
