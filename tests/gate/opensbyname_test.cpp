// Every place in src/ that opens a file by its name, and every place that
// lists a folder by its name or starts a process, counted per source file. A file a project names is read only from what its gate opened
// (ProjectFileGate::open), so a new opening by name is either a mistake or
// a file of the program's own (its settings, records, logs, the files it
// writes for the user, the files the author chose with a dialog, its own
// elements): this test fails on any opening a source file gains beyond the
// list below, which says why each is there. The search is textual and
// simple on purpose; a false alarm is settled by reading the line it shows.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The forms of opening by name.
const QRegularExpression& OpeningByName() {
    static const QRegularExpression forms(QStringList{
        // A QFile or QSaveFile made with a name, or given one.
        QStringLiteral(R"(\bQ(?:Save)?File\s+\w+\s*\(\s*[^)\s])"),
        QStringLiteral(R"(\bQFile\s*\(\s*[^)\s])"),
        QStringLiteral(R"(\.setFileName\s*\()"),
        QStringLiteral(R"(\bQFile::(?:copy|rename|link)\s*\()"),
        // Qt's picture readers and writers given a name.
        QStringLiteral(R"(\bQ(?:Image|ImageReader|ImageWriter|Pixmap|Icon|Movie)\s*(?:\w+\s*)?\(\s*)"
                       R"([\w.>-]*(?:[pP]ath|[fF]ile|[nN]ame|[sS]ource)\w*\s*[,)])"),
        QStringLiteral(R"(\.load\s*\(\s*[\w.>-]*(?:[pP]ath|[fF]ile|[nN]ame)\w*\s*[,)])"),
        // The C and C++ libraries, libzip, and players given a URL.
        QStringLiteral(R"(\b(?:std::)?[io]?fstream\b|\bfopen\s*\()"),
        QStringLiteral(R"((?:^|[^\w.>:])(?:::)?open(?:at)?\s*\(\s*[^)\s])"),
        QStringLiteral(R"(\bzip_(?:open|source_file)\s*\()"),
        QStringLiteral(R"(QUrl::fromLocalFile\s*\()"),
        // The program's own helpers that open the name they are given
        // (their forms for an open file take "*file" or "file").
        QStringLiteral(R"(\b(?:LoadImageGdiPlus|CheckPictureFile|MeasurePictureFile|CopyCheckedFile|)"
                       R"(FileContentMatchesName|MediaContentMatches|DocumentContentMatches)\s*\(\s*)"
                       R"((?!\*|file\b|from\b|const\b|QFile\b))"),
        QStringLiteral(R"(\b(?:CopyFileOver|CopyFileWhole|SameFileContent)\s*\(\s*(?!const\b))"),
        // (their forms for a file a project names take its gate first).
        QStringLiteral(R"(\b(?:CopyIntoWorkFolder|MakeWorkImage)\s*\(\s*)"
                       R"((?!const\b|QFile\b|\*|\w*[gG]ate\b|[\w.]*FileGate\b))"),
    }
                                              .join(u'|'));
    return forms;
}

// Why each source file may open files by name, and how many places do.
struct Allowed {
    int count;
    const char* why;
};

const QMap<QString, Allowed>& AllowedOpenings() {
    static const QMap<QString, Allowed> allowed{
        {QStringLiteral("src/encoders/outputfile.cpp"),
         {1, "the picture file the encoder is asked to write"}},
        {QStringLiteral("src/exercise/editor/ui/dd_main_commands.cpp"),
         {1, "the program's own help, shown by the desktop"}},
        {QStringLiteral("src/exercise/objects/movableobjects.cpp"),
         {3, "pictures and media the author chooses with a dialog"}},
        {QStringLiteral("src/exercise/objects/referencepicture.cpp"),
         {1, "the reference picture the author chooses"}},
        {QStringLiteral("src/exercise/objects/soundplayer.cpp"),
         {1, "the soundtrack as the gate opened it (OpenedFileName)"}},
        {QStringLiteral("src/exercise/objects/ui/qtsoundoutput.cpp"),
         {1, "the player reads the name it is given: the gate's open file"}},
        {QStringLiteral("src/exercise/placement/placementsession.cpp"),
         {1, "a picture the author chooses for the placement"}},
        {QStringLiteral("src/exercise/placement/ui/DD_ConfigPage.cpp"), {1, "a dialog named open"}},
        {QStringLiteral("src/exercise/project/exercisetree.cpp"),
         {1, "the program's own pictures copied into img"}},
        {QStringLiteral("src/exercise/project/loadproject.cpp"),
         {2, "the project file being opened, and its snapshot in the program's folder"}},
        {QStringLiteral("src/exercise/project/pictureimport.cpp"),
         {2, "a picture the author chooses to import"}},
        {QStringLiteral("src/exercise/project/projectfile.cpp"),
         {1, "the project file's snapshot in the program's folder"}},
        {QStringLiteral("src/media/audioduration.cpp"), {1, "a media file the author gives the converter"}},
        {QStringLiteral("src/media/converterengine.cpp"),
         {3, "the converter's own lists in its temporary folder, and the progress files it hands ffmpeg "
             "there"}},
        {QStringLiteral("src/media/mediaattach.cpp"),
         {3, "the media file the author chooses to attach, checked for its kind"}},
        {QStringLiteral("src/media/ui/Pr_MediaConvert.cpp"), {1, "the converter's own heartbeat file"}},
        {QStringLiteral("src/media/ui/mediaplayer.cpp"), {1, "the player reads the name it is given"}},
        {QStringLiteral("src/platform/filewrite.cpp"),
         {10, "the folder of the file written, held open for the write, the writer's own temporary made in "
              "it and the leftovers of killed writes listed there, the copy of a name for the helpers, and "
              "the program's own journal of its temporaries (made, its folder synced, read at a start) with "
              "the folders of the temporaries it names, taken part by part from the root without a link"}},
        {QStringLiteral("src/platform/inifile.cpp"), {3, "the settings file"}},
        {QStringLiteral("src/platform/landlock.cpp"),
         {2, "the system's folders a confined program may read and its own entry in /proc, opened only to be "
             "named to the kernel"}},
        {QStringLiteral("src/presentation/editor/ui/CT_Main.cpp"),
         {1, "the program's own help, shown by the desktop"}},
        {QStringLiteral("src/presentation/pagegen/createwebpage.cpp"),
         {1, "the program's own player element"}},
        {QStringLiteral("src/presentation/project/pageparameters.cpp"),
         {4, "the reference and background pictures the author chooses with a dialog, their copies, and "
             "the work picture made from the reference"}},
        {QStringLiteral("src/presentation/project/projectfile.cpp"), {1, "the project file being opened"}},
        {QStringLiteral("src/presentation/project/projectio.cpp"),
         {5, "the program's own elements, its own work copy put back over a link, and the reference's copy "
             "in the working folder"}},
        {QStringLiteral("src/presentation/project/workimage.cpp"),
         {2, "the work picture made from a picture the author chooses"}},
        {QStringLiteral("src/presentation/texteditor/textfiles.cpp"),
         {5, "texts and pictures the author chooses for a text, and the saved text"}},
        {QStringLiteral("src/presentation/texteditor/ui/CT_ImgComment.cpp"),
         {1, "the program's own help, shown by the desktop"}},
        {QStringLiteral("src/presentation/texteditor/ui/exporttexts.cpp"),
         {1, "the export just written, shown by the desktop"}},
        {QStringLiteral("src/presentation/zonetools/cutoutfiles.cpp"),
         {2, "a finished picture the author chooses with a dialog for the cut-out editor"}},
        {QStringLiteral("src/shell/backuparchive.cpp"),
         {7, "the archive being made or restored (its directory read once more for the names the zip reader "
             "alters), in the program's own folders, and the system's empty device held in reserve"}},
        {QStringLiteral("src/shell/backupversions.cpp"), {1, "a dated version in the project's bak folder"}},
        {QStringLiteral("src/shell/debuglog.cpp"), {1, "the program's log"}},
        {QStringLiteral("src/shell/filecontent.cpp"),
         {17, "the checks and copies of a name, for files the author chooses, compared with and copied "
              "into a folder held"}},
        {QStringLiteral("src/shell/filegate.cpp"), {2, "the copies the gate records"}},
        {QStringLiteral("src/shell/heldfolder.cpp"),
         {4, "a part of a folder held, opened from it without following a link, its listing, and a file "
             "made new in it"}},
        {QStringLiteral("src/shell/heldplace.cpp"),
         {3, "the opening one part at a time, never through a link, of the gate and the converter"}},
        {QStringLiteral("src/shell/introduction.cpp"), {1, "the program's introduction"}},
        {QStringLiteral("src/shell/leftovers.cpp"), {1, "the restore's own mark"}},
        {QStringLiteral("src/shell/offthread.cpp"), {1, "the names of the program's own threads"}},
        {QStringLiteral("src/shell/paths.cpp"), {2, "the copy helpers of a name"}},
        {QStringLiteral("src/shell/pictures.cpp"),
         {4, "the picture readers of a name, for files the author chooses"}},
        {QStringLiteral("src/shell/projectsave.cpp"), {1, "the dated copy of the project file kept in bak"}},
        {QStringLiteral("src/shell/scrambler.cpp"), {1, "the project file being read"}},
        {QStringLiteral("src/shell/trustrecords.cpp"),
         {4, "the record store, and the digest of the project file itself"}},
        {QStringLiteral("src/shell/ui/startupwidgets.cpp"), {1, "the program's own icon"}},
        {QStringLiteral("src/shell/webpage.cpp"),
         {2, "the program's own elements, and the page just written, shown by the browser"}},
    };
    return allowed;
}

// The forms of listing a folder by its name, and of starting a process
// (which is given names to act on).
const QRegularExpression& ListingByName() {
    static const QRegularExpression forms(QStringList{
        QStringLiteral(R"(\bQDir\s*\(\s*[^)\s][^;]*?\)\s*\.\s*entry(?:Info)?List\s*\()"),
        QStringLiteral(R"(\bQDir\s+\w+\s*[({]\s*[^)}\s])"),
        QStringLiteral(R"(\bQDirIterator\s+\w+\s*\()"),
        QStringLiteral(R"(\b(?:fd)?opendir\s*\()"),
        QStringLiteral(R"(\bQFileSystem(?:Model|Watcher)\b)"),
        QStringLiteral(R"(\b\w*[pP]rocess\w*\s*(?:\.|->)\s*start(?:Detached)?\s*\()"),
        QStringLiteral(R"(\bQProcess::(?:startDetached|execute)\s*\()"),
        QStringLiteral(R"(\b(?:execv|execvp|execve|execl|execlp|posix_spawnp?)\s*\()"),
    }
                                              .join(u'|'));
    return forms;
}

// Why each source file may list a folder by name or start a process.
const QMap<QString, Allowed>& AllowedListings() {
    static const QMap<QString, Allowed> allowed{
        {QStringLiteral("src/exercise/editor/pagesettings.cpp"),
         {1, "the folders a refused move made in the folder the author chose, removed"}},
        {QStringLiteral("src/media/converterengine.cpp"), {1, "the converter's own temporary folders"}},
        {QStringLiteral("src/media/processrunner.cpp"),
         {1, "the converter's tools, given the files opened for them"}},
        {QStringLiteral("src/platform/filewrite.cpp"),
         {2, "the writer's own temporaries, listed in the folder held for the write, and the program's own "
             "journals of its temporaries"}},
        {QStringLiteral("src/shell/backuparchive.cpp"), {1, "the tree extracted in the program's own stage"}},
        {QStringLiteral("src/shell/heldfolder.cpp"), {1, "a folder held open, listed from its descriptor"}},
        {QStringLiteral("src/shell/leftovers.cpp"),
         {5, "the program's own stages and temporaries left by a stopped run"}},
        {QStringLiteral("src/shell/offthread.cpp"), {1, "the program's own threads"}},
        {QStringLiteral("src/shell/paths.cpp"), {1, "a folder the program removes"}},
        {QStringLiteral("src/shell/ui/dialogs.cpp"), {4, "the file dialogs the author browses in"}},
    };
    return allowed;
}

// The code of a line: "" for a comment line, the part before a trailing
// comment when the line holds no text literal.
QString CodeOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(u'*')) return {};
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment >= 0 && !line.contains(u'"') ? line.left(comment) : line;
}

struct ByNameCase {
    const char* name;
    const QRegularExpression& (*forms)();
    const QMap<QString, Allowed>& (*allowed)();
};

class ByName : public ::testing::TestWithParam<ByNameCase> {};

void PrintTo(const ByNameCase& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

TEST_P(ByName, OnlyTheListedPlacesDoIt) {
    const ByNameCase& c = GetParam();
    const QString root = QStringLiteral(VELLUMO_SOURCE_DIR "/src");
    QMap<QString, QStringList> found; // source file -> its lines that act by name
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        const QString name = QStringLiteral("src/") + QDir(root).relativeFilePath(path);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QRegularExpressionMatchIterator match = c.forms().globalMatch(CodeOf(lines[i]));
            while (match.hasNext()) {
                match.next();
                found[name] << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
            }
        }
    }
    QStringList unlisted;
    for (auto f = found.cbegin(); f != found.cend(); ++f)
        if (f->size() > c.allowed().value(f.key(), {0, ""}).count)
            unlisted << QStringLiteral("%1 does it %2 times, %3 listed:")
                            .arg(f.key())
                            .arg(f->size())
                            .arg(c.allowed().value(f.key(), {0, ""}).count)
                     << *f;
    EXPECT_TRUE(unlisted.isEmpty())
        << "A file a project names is read only from what its gate opened (ProjectFileGate::open), and its "
           "folders are listed only through what the gate holds (HeldFolder). A file or folder of the "
           "program's own goes in the list of this test with why.\n"
        << unlisted.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, ByName,
                         ::testing::Values(ByNameCase{"Opening", OpeningByName, AllowedOpenings},
                                           ByNameCase{"ListingOrProcess", ListingByName, AllowedListings}),
                         [](const ::testing::TestParamInfo<ByNameCase>& info) { return info.param.name; });
