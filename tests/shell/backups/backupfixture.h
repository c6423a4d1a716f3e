#pragma once
// A small presentation working folder for the backup tests, and a reader of
// zip archives that does not go through the program's archive code.

#include "presentation/project/ct_declarations.h"
#include "presentation/project/presentationproject.h"
#include "shell/projectsave.h"

#include "pngbytes.h"
#include "sounds.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <zip.h>

namespace vellumo::testing {

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under folder, by relative path, with its content.
inline QMap<QString, QByteArray> folderContent(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(root.relativeFilePath(path), readFile(path));
    }
    return files;
}

// Member name -> content, read with libzip's reading calls only.
inline QMap<QString, QByteArray> zipContent(const QString& path) {
    QMap<QString, QByteArray> members;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray data(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        members.insert(QString::fromUtf8(stat.name), data);
    }
    zip_close(archive);
    return members;
}

inline QDateTime at(int yy, int mm, int dd, int h, int m, int s) {
    return QDateTime(QDate(2000 + yy, mm, dd), QTime(h, m, s));
}

// The working folder of the project Demo.vpb: work picture, background, two
// zones (one with clip.mp3 and clip.ogg beside it), a picture used in a text,
// the "orig_" copy, a generated page and an unrelated medium.
struct DemoProject {
    QTemporaryDir root;
    QString work = root.path() + QStringLiteral("/demo");
    presentation::PresentationProject project;

    DemoProject() {
        using namespace presentation;
        CT_Declarations::ResetProject(project);
        project.strFolderName = work;
        project.ProjectPath = work;
        project.ProjectName = QStringLiteral("Demo.vpb");
        project.OrigImageFile = QStringLiteral("/photos/carte.png");
        project.PageWeb = work + QStringLiteral("/demo.htm");
        project.strTitre = project.strAffiche = QStringLiteral("Démo");
        project.ImageFile = QStringLiteral("carte.png");
        project.strBackgroundImage = QStringLiteral("fond.jpg");
        project.Zones.append({QStringLiteral("Lac"),
                              QStringLiteral("1,1,5,1,5,5,1,1"),
                              QStringLiteral("lac.png"),
                              {},
                              QStringLiteral("clip.mp3")});
        project.Zones.append(
            {QStringLiteral("Pré"), QStringLiteral("2,2,6,2,6,6,2,2"), QStringLiteral("pre.png"), {}, {}});
        project.ListImg = {QStringLiteral("note.png")};
        // Pictures and media that hold what their names say, each its own.
        int shade = 0;
        for (const char* name : {"img/carte.png", "img/fond.jpg", "img/lac.png", "img/pre.png",
                                 "img/note.png", "img/orig_carte.png", "media/clip.mp3", "media/clip.ogg",
                                 "media/autre.wav", "html/demo.htm", "html/img/carte.png"}) {
            const QString file = QLatin1String(name);
            writeFile(work + u'/' + file, file.startsWith(QLatin1String("img/"))
                                              ? PngBytes(QColor(40 * ++shade, 90, 160))
                                          : file.startsWith(QLatin1String("media/"))
                                              ? MediaHead(file, QByteArray("contenu de ") + name)
                                              : QByteArray("contenu de ") + name);
        }
        QDir().mkpath(work + QStringLiteral("/bak"));
        // Saved as the program saves a project made here: its gate holds
        // the file's folder from then on.
        shell::SaveProjectFile(project.FileGate, projectFile(), CT_Declarations::SaveProjectText(project));
    }
    QString projectFile() const { return work + QStringLiteral("/Demo.vpb"); }
    QString bak() const { return work + QStringLiteral("/bak"); }
};

} // namespace vellumo::testing
