// presentation_page_fixture FIXTURE FOLDER [--project]
//
// Writes the page of one fixture project into FOLDER as the program lays out
// its html folder: the page and script files, the element files from the
// elements folder beside this program, the reference picture, the zone
// pictures (cut-outs of the reference picture), the background and the
// media. Prints the page's path. The fixtures are "infobulles", "colonne-g",
// "colonne-d" and "sans-zones".
//
// With --project, FOLDER becomes the fixture's working folder instead: the
// pictures and media under the names the project gives them and the project
// file FIXTURE.vpb, whose path is printed, for vellumo_makepage to turn into
// the page as the program does.

#include "pagedriver.h"
#include "pagefixtures.h"
#include "sounds.h"
#include "testutil.h"

#include "presentation/pagegen/pagetext.h"
#include "presentation/pagegen/presentationpage.h"
#include "presentation/pagegen/presentationscript.h"
#include "presentation/project/ct_declarations.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegularExpression>

#include <cstdio>

using namespace vellumo::presentation;
using vellumo::shell::MakeSafeFileName;

namespace {

// The published player lacks one of the pictures the page folder may hold;
// the program skips it as well.
bool copyElement(const ElementFile& file, const QString& folder) {
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/elements/") + file.name;
    const QString target =
        (file.subfolder.isEmpty() ? folder : folder + u'/' + file.subfolder) + u'/' + file.name;
    if (!QFile::exists(source)) return file.name == QLatin1String("controls-playlist.png");
    QFile::remove(target);
    if (QFile::copy(source, target)) return true;
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
    return false;
}

QPolygon outlinePolygon(const QString& outline) {
    const QStringList values = outline.split(u',');
    QPolygon polygon;
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        polygon << QPoint(values[i].toInt(), values[i + 1].toInt());
    return polygon;
}

// A picture with shapes a reviewer can tell apart on a screenshot.
QImage referencePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x9c, 0xc8, 0xf0));
    sky.setColorAt(1, QColor(0xe8, 0xe0, 0xc8));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(0xb0, 0x90, 0x70));
    painter.drawRect(40, 40, 160, 120);
    painter.setBrush(QColor(0x80, 0x80, 0x90));
    painter.drawRect(260, 60, 160, 220);
    painter.setBrush(QColor(0x40, 0x70, 0x40));
    painter.drawEllipse(QPoint(120, 250), 50, 30);
    return image;
}

// The zone's part of the picture, tinted, on a transparent picture of the
// whole size: laid over the reference picture it lights the zone up.
QImage zonePicture(const QImage& reference, const QString& outline) {
    QImage image(reference.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QPainterPath path;
    path.addPolygon(outlinePolygon(outline));
    painter.setClipPath(path);
    painter.drawImage(0, 0, reference);
    painter.fillRect(image.rect(), QColor(255, 220, 0, 110));
    return image;
}

// The fixture's HTML text as the RTF the text editor stores.
QString storedRtf(QString html) {
    if (html.isEmpty()) return html;
    static const QRegularExpression font(QStringLiteral("</?font[^>]*>"));
    html.remove(font);
    const std::pair<const char*, const char*> tags[] = {{"<b>", "{\\b "},       {"</b>", "}"},
                                                        {"<i>", "{\\i "},       {"</i>", "}"},
                                                        {"<sup>", "{\\super "}, {"</sup>", "}"}};
    for (const auto& [tag, rtf] : tags)
        html.replace(QLatin1String(tag), QLatin1String(rtf));
    return QStringLiteral("{\\rtf1\\ansi ") + html + QStringLiteral("\\par }");
}

// Lays out the fixture's working folder and writes its project file.
int writeWorkingFolder(PresentationProject& project, const QString& fixture, const QString& folder) {
    const QString img = folder + QStringLiteral("/img/");
    const QString media = folder + QStringLiteral("/media/");
    const PageLayout layout = ComputePageLayout(project);
    const QImage reference = referencePicture(layout.W, layout.H);
    bool ok = reference.save(img + project.ImageFile);
    for (const PresentationZone& zone : project.Zones)
        if (!zone.Picture.isEmpty()) ok = zonePicture(reference, zone.Outline).save(img + zone.Picture) && ok;
    if (!project.strBackgroundImage.isEmpty()) {
        QImage background(64, 64, QImage::Format_RGB32);
        background.fill(QColor(0x30, 0x50, 0x90));
        ok = background.save(img + project.strBackgroundImage) && ok;
    }
    for (const QString& name : vellumo::testing::PageFixtureMediaFiles(fixture))
        ok = vellumo::testing::writeBytes(media + name, vellumo::testing::PageFixtureMediaBytes(name)) && ok;
    // A project file holds each zone on one line: a title keeps no line end.
    for (PresentationZone& zone : project.Zones) {
        zone.Title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        zone.Text = storedRtf(zone.Text);
    }
    for (PresentationPoint& point : project.Points)
        point.Text = storedRtf(point.Text);
    project.strFolderName = folder;
    project.OrigImageFile = img + project.ImageFile;
    const QString projectFile = folder + u'/' + fixture + QStringLiteral(".vpb");
    ok = CT_Declarations::WriteProjectFile(project, projectFile).ok && ok;
    if (!ok) return 1;
    std::printf("%s\n", qPrintable(projectFile));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    vellumo::testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool projectOnly = args.removeAll(QStringLiteral("--project")) > 0;
    PresentationProject project;
    if (args.size() != 3 || !vellumo::testing::FillPageFixture(project, args[1])) {
        std::fprintf(stderr, "usage: presentation_page_fixture {%s} FOLDER [--project]\n",
                     qPrintable(vellumo::testing::PageFixtureNames().join(u'|')));
        return 2;
    }
    const QString fixture = args[1];
    const QString folder = QDir(args[2]).absolutePath();
    const QString img = folder + QStringLiteral("/img");
    const QString media = folder + QStringLiteral("/media");
    if (!QDir().mkpath(img) || !QDir().mkpath(media)) return 1;
    if (projectOnly) return writeWorkingFolder(project, fixture, folder);

    const PageLayout layout = ComputePageLayout(project);
    bool ok = true;
    for (const ElementFile& file : PageElementFiles(layout.media))
        ok = copyElement(file, folder) && ok;

    const QImage reference = referencePicture(layout.W, layout.H);
    ok = reference.save(img + u'/' + ReferencePngName(project.ImageFile)) && ok;
    for (const PresentationZone& zone : project.Zones)
        if (!zone.Picture.isEmpty())
            ok = zonePicture(reference, zone.Outline).save(img + u'/' + MakeSafeFileName(zone.Picture)) && ok;
    if (!project.strBackgroundImage.isEmpty()) {
        QImage background(64, 64, QImage::Format_RGB32);
        background.fill(QColor(0x30, 0x50, 0x90));
        ok = background.save(img + u'/' + MakeSafeFileName(project.strBackgroundImage)) && ok;
    }
    const QSet<QString> mediaFiles = vellumo::testing::PageFixtureMediaFiles(fixture);
    for (const QString& name : mediaFiles)
        ok = vellumo::testing::writeBytes(media + u'/' + MakeSafeFileName(name),
                                          vellumo::testing::PageFixtureMediaBytes(name)) &&
             ok;

    const PageSources sources{[mediaFiles](const QString& name) { return mediaFiles.contains(name); },
                              [](const QString& html) { return html; }, QStringLiteral("Vellumo"), {}};
    const QString base = folder + u'/' + PresentationPageName(project);
    ok = WritePageFile(base + QStringLiteral(".htm"), BuildPresentationPage(project, sources)) && ok;
    ok = WritePageFile(base + QStringLiteral(".js"), BuildPresentationScript(project)) && ok;
    if (!ok) return 1;
    std::printf("%s\n", qPrintable(base + QStringLiteral(".htm")));
    return 0;
}
