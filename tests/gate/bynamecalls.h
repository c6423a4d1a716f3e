#pragma once
// The file calls of the sources that act on a name (a path the system
// resolves at the call) rather than on a file or folder already opened. The
// search is textual and simple on purpose: each call is found on its line,
// with the function it lies in and its whole text (the lines it spans up to
// its closing parenthesis), so a call moved, or given another name, is a
// different call; a false alarm is settled by reading the line it shows.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace bynamecalls {

// The forms of a by-name call.
inline const QRegularExpression& Forms() {
    // A first argument that is a value, not a parameter being declared.
    const QString given = QStringLiteral(R"((?!const\b|\w+(?:<[^>]*>)?\s*[&*]+\s*\w|\w+\s+\w))");
    // A first argument that names a file or folder (not a size, a number,
    // an open device or a resource compiled into the program).
    const QString notData = given + QStringLiteral(R"((?![0-9]|&|\*|":|u":|QStringLiteral\(":))"
                                                   R"((?![\w.>-]*\.get\(\))(?=[^),}\s]))");
    const QString named = notData + QStringLiteral(R"([^),}\s])");
    // The same for a class that is also made from pixels or sizes: the
    // argument's words say it is a name.
    const QString aName =
        notData + QStringLiteral(R"((?=[^,;)]*(?:[pP]ath|[fF]ile|[nN]ame|[sS]ource|[fF]older|)"
                                 R"([cC]hosen|[tT]arget|placeOf|JoinPath|u'/'))[^),}\s])");
    static const QRegularExpression forms(QStringList{
        // Qt's file classes made with a name, held or temporary.
        QStringLiteral(R"(\b(?:QFile|QSaveFile|QFileInfo|QDir|QDirIterator|QTemporaryFile|QTemporaryDir|)"
                       R"(QLockFile|QSettings|QStorageInfo)\s*(?:\w+\s*)?[({]\s*)") +
            named,
        QStringLiteral(R"(\bmake_(?:unique|shared)\s*<\s*Q(?:File|SaveFile|FileInfo|Dir|ImageReader|)"
                       R"(ImageWriter|TemporaryFile|LockFile|Settings)\s*>\s*\(\s*[^)\s])"),
        // A folder of no name (the process's current one) given a name
        // to act on, or given one later, and the folders Qt names.
        QStringLiteral(R"(\bQDir\s*(?:\(\s*\)|\{\s*\})\s*\.\s*\w+\s*\(|\bQDir\s+\w+\s*;)"),
        QStringLiteral(R"(\bQDir::(?:home|temp|current|root)\s*\(\s*\)\s*\.\s*(?:mkpath|mkdir|rmdir|rmpath|)"
                       R"(remove|rename|exists|removeRecursively|entryList|entryInfoList|cd)\s*\()"),
        // A name given to an object, or a name acted on through one.
        QStringLiteral(R"((?:\.|->)\s*(?:setFileName|setFile|mkpath|mkdir|rmdir|rmpath|removeRecursively|)"
                       R"(entryList|entryInfoList|addFile|setCurrent)\s*\()"),
        // Qt's static calls on a name.
        QStringLiteral(R"(\bQFile::(?:copy|rename|link|remove|exists|resize|permissions|setPermissions|)"
                       R"(moveToTrash|symLinkTarget)\s*\()"),
        QStringLiteral(R"(\bQ(?:FileInfo::exists|Dir::setCurrent|ImageReader::imageFormat)\s*\()"),
        // Qt's pictures and players read from, or written to, a name.
        QStringLiteral(R"(\b(?:QImage|QPixmap|QIcon|QMovie|QImageReader|QImageWriter)\s*(?:\w+\s*)?)"
                       R"([({]\s*)") +
            aName,
        QStringLiteral(R"((?:\.|->)\s*(?:load|save)\s*\(\s*)") + aName,
        // The C and C++ libraries (a descriptor's "at" forms act by name
        // only from the current folder), libzip, and URLs of a name.
        QStringLiteral(R"(\bstd::filesystem\b|\bfs::\w+\s*\(|\b(?:std::)?[io]?fstream\b|\bAT_FDCWD\b)"),
        QStringLiteral(R"((?:^|[^\w.>:])(?:::|std::)?(?:fopen|freopen|creat|unlink|mkdir|rmdir|lstat|)"
                       R"(statvfs|opendir|readlink|realpath|chmod|chown|symlink|utimes?|chdir|mkfifo|)"
                       R"(mknod|dlopen|inotify_add_watch|popen|execv|execvp|execve|execl|execlp|)"
                       R"(posix_spawnp?)\s*\(\s*)") +
            given + QStringLiteral(R"([^)\s])"),
        QStringLiteral(R"((?:^|[^\w.>:])(?:::|std::)(?:open|rename|remove|stat|access|truncate|link|)"
                       R"(system)\s*\(\s*[^)\s])"),
        QStringLiteral(R"(\bzip_(?:open|source_file)\s*\(|QUrl::fromLocalFile\s*\()"),
        // Folders listed or watched by their name, and processes started
        // (which are given names to act on).
        QStringLiteral(R"(\bQDirIterator\b|\bQFileSystem(?:Model|Watcher)\b)"),
        QStringLiteral(R"(\b\w*[pP]rocess\w*\s*(?:\.|->)\s*start(?:Detached)?\s*\()"),
        QStringLiteral(R"(\bQProcess::(?:startDetached|execute)\s*\()"),
        // The program's own helpers that act on the name they are given
        // (their forms for an open file take "*file" or "file" first).
        QStringLiteral(
            R"(\b(?:LoadImageGdiPlus|CheckPictureFile|MeasurePictureFile|CopyCheckedFile|)"
            R"(FileContentMatchesName|MediaContentMatches|DocumentContentMatches|LoadWorkImageSource)\s*\(\s*)") +
            given + QStringLiteral(R"((?!\*|QFile\b|file\b)[^)\s])"),
        QStringLiteral(
            R"(\b(?:CopyFileOver|CopyFileWhole|SameFileContent|WriteFileWhole|)"
            R"(WriteFilesWhole|FileExists|FindFileAnyCase|DeleteFolder|CopyFolder|)"
            R"(LinkedFolderProblem|StorableCopyName|RemoveFileOffThread|)"
            R"(WritePageFile|WriteScrambledFile|ReadScrambledFile|ReadEnvelope|WriteEnvelope|)"
            R"(WriteRtfFile|AudioFileSeconds|IdentifyFile|ReadZoneFile|)"
            R"(WriteTextFile|KeepDatedCopy|HeldFolder::Open|)"
            R"(OpenPlaceWithoutLinks|OpenFolderWithoutLinks|ChooseProjectReader|)"
            R"(ProjectFileWorkFolder|ReadTextFile|IsLockHeld|)"
            R"(PublishProjectFile|PublishHelpDocument|IsSameFile)\s*\(\s*)") +
            given + QStringLiteral(R"([^)\s])"),
        // (their forms for an open file still act on a name: their second).
        QStringLiteral(R"(\b(?:CopyOpenFileWhole|SameFileContent|CopyCheckedFile)\s*\(\s*)") + given +
            QStringLiteral(R"([^,()]+,)"),
        QStringLiteral(
            R"((?<![.>])\b(?:SavePicture|SaveBitmap|EncodePicture|EncodePagePicture|WriteZoneFile|WriteProjectFile)\s*\(\s*[^,()]+,\s*)") +
            given + QStringLiteral(R"([^)\s])"),
        QStringLiteral(R"(\bFreeFileName\s*\(\s*[^,()]+,(?!\s*(?:\[|std::function|const\b)))"),
        // (and those that copy or make a file into a folder they are
        // given by name, whatever their source).
        QStringLiteral(R"(\b(?:CopyIntoWorkFolder|RefreshWorkCopy|MakeWorkImage)\s*\(\s*)") + given +
            QStringLiteral(R"([^)\s])"),
        // The functions that resolve a name themselves: the place it leads
        // to, a folder held (made first) where it leads, and the media copy
        // given its folder by name rather than held.
        QStringLiteral(R"(\b(?:RealPlace|RealPlaceLooking|OpenMade)\s*\(\s*)") + given + QStringLiteral(R"([^)\s])"),
        QStringLiteral(R"(\bCopyWithSiblings\s*\(\s*)") + given +
            QStringLiteral(R"([^,()]+,\s*(?=[^,()]*(?:[fF]older|[pP]ath|JoinPath)))"),
        // (and the gate's look-up of a name under any letter case: it looks
        // at the name where it leads at the call, a working folder's name
        // included, before it opens anything).
        QStringLiteral(R"((?:\.|->)\s*openAnyCase\s*\(\s*)") + given + QStringLiteral(R"([^)\s])"),
    }
                                              .join(u'|'));
    return forms;
}

// Uses of a name that touch no file (the name taken apart or put together),
// left out of the search.
inline const QRegularExpression& NameOnly() {
    static const QRegularExpression uses(QStringLiteral(
        R"(\bQ(?:FileInfo|Dir)\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\s*\.\s*)"
        R"((?:fileName|absolutePath|completeBaseName|baseName|suffix|completeSuffix|isAbsolute|)"
        R"(isRelative|path|filePath|absoluteFilePath|dirName|relativeFilePath)\s*\(\s*)"));
    return uses;
}

// The code of a line: "" for a comment line, the part before a trailing
// comment when the line holds no text literal.
inline QString CodeOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(u'*') ||
        trimmed.startsWith(QLatin1String("/*")) || trimmed.startsWith(u'#'))
        return {};
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment >= 0 && !line.contains(u'"') ? line.left(comment) : line;
}

// The function a line at column 0 begins ("Class::name"), "" when it begins
// none.
inline QString FunctionBegun(const QString& line) {
    static const QRegularExpression definition(
        QStringLiteral(R"(^(?!(?:namespace|using|return|static_assert|template|#|//|/\*|\}|\{|\s))[^;=(]*?)"
                       R"(((?:~?[\w]+::)*~?(?:operator\S+|\w+))\s*\()"));
    const QRegularExpressionMatch m = definition.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A by-name call found in the sources.
struct Call {
    QString file;     // "src/shell/paths.cpp"
    int line;         // of its first line
    QString function; // the function it lies in
    QString code;     // its text, spaces collapsed, up to its closing parenthesis
};

// Every by-name call in the .cpp and .h files under root/src.
inline QList<Call> ScanSources(const QString& root) {
    QList<Call> calls;
    const QString src = root + QStringLiteral("/src");
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        const QString name = QStringLiteral("src/") + QDir(src).relativeFilePath(path);
        QString function;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString begun = FunctionBegun(lines[i]);
            if (!begun.isEmpty()) function = begun;
            const QString code = CodeOf(lines[i]);
            if (!Forms().match(QString(code).replace(NameOnly(), QStringLiteral("Name("))).hasMatch())
                continue;
            // The call's whole text: the lines it spans until its
            // parentheses close (at most a few).
            QString whole = code;
            int depth = int(code.count(u'(')) - int(code.count(u')'));
            for (qsizetype j = i + 1; depth > 0 && j < lines.size() && j < i + 6; ++j) {
                const QString more = CodeOf(lines[j]);
                whole += u' ' + more;
                depth += int(more.count(u'(')) - int(more.count(u')'));
            }
            calls.append({name, int(i + 1), function, whole.simplified()});
        }
    }
    return calls;
}

} // namespace bynamecalls
