#include "presentation/pagegen/pagetext.h"

#include "platform/ansi.h"
#include "platform/filewrite.h"
#include "shell/paths.h"

#include <algorithm>
#include <climits>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Character references that an attribute turns into a quote, a backslash or
// a line end before the script reads the string; "&" becomes "&amp;" there.
QString guardReferences(const QString& text) {
    static const QLatin1String kNamed[] = {QLatin1String("apos;"), QLatin1String("bsol;"),
                                           QLatin1String("newline;")};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != u'&') continue;
        const QStringView rest = QStringView(text).mid(i + 1);
        bool risky = rest.startsWith(u'#');
        for (const auto& name : kNamed)
            risky = risky || rest.startsWith(name, Qt::CaseInsensitive);
        if (risky) out += QLatin1String("amp;");
    }
    return out;
}

// Inside a script string: the backslash first, so the escapes added after it
// stay escapes.
QString escapeBackslash(QString text) {
    return text.replace(u'\\', QLatin1String("\\\\"));
}

QString escapeLineEnds(QString text) {
    return text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
}

QString escapeEndTags(QString text) {
    return text.replace(QLatin1String("</"), QLatin1String("<\\/"));
}

QString removeFontTags(QString html) {
    return html.remove(QLatin1String("<font size=2>"))
        .remove(QLatin1String("<font size=3>"))
        .remove(QLatin1String("</font>"));
}

// The quotes as the page escapes them: "'" for the single-quoted strings,
// the double quote as a reference since the strings stand in attributes.
QString escapeQuotes(QString text) {
    return text.replace(u'\'', QLatin1String("\\'")).replace(u'"', QLatin1String("&quot;"));
}

QString scriptStringText(const QString& text) {
    return escapeEndTags(escapeQuotes(escapeLineEnds(escapeBackslash(text))));
}

} // namespace

QString FindMediaFile(const QString& workFolder, const QString& mediaFileName) {
    // Only a name: a stored media name never leads out of the media folder.
    const QString bare = shell::BareFileName(mediaFileName);
    if (workFolder.isEmpty() || bare.isEmpty()) return {};
    return shell::FindFileAnyCase(workFolder + QStringLiteral("/media/") + bare);
}

MediaFileExists MediaFolderLookup(const QString& workFolder) {
    return [workFolder](const QString& name) { return !FindMediaFile(workFolder, name).isEmpty(); };
}

int NumberValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // Held at a billion, far beyond any picture, so that the offsets the page
    // adds to a stored number can never overflow.
    constexpr long long kLimit = 1'000'000'000;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), kLimit);
    return static_cast<int>(negative ? -value : value);
}

PageLayout ComputePageLayout(const PresentationProject& project) {
    PageLayout layout;
    layout.zoneCount = project.Zones.size();
    layout.media = std::any_of(project.Zones.begin(), project.Zones.end(),
                               [](const PresentationZone& zone) { return !zone.Media.isEmpty(); });
    if (project.ZoneTexte == QLatin1String("G") && layout.zoneCount > 0) layout.L += 210;
    layout.W = NumberValue(project.ValLargeur);
    layout.H = NumberValue(project.ValHauteur);
    layout.columnMode = !project.ZoneTexte.isEmpty() && layout.zoneCount > 0;
    layout.tooltipMode = project.ZoneTexte.isEmpty();
    return layout;
}

QString PresentationPageName(const PresentationProject& project) {
    // Only the file's own name: a page path never leads out of html.
    QString name = shell::GetFileName(project.PageWeb);
    name.remove(QLatin1String(".htm"));
    return shell::MakeSafeFileName(name);
}

QString ReferencePngName(const QString& imageFile) {
    const QString extension = shell::GetFileExtension(imageFile);
    QString name = shell::MakeSafeFileName(imageFile);
    if (!extension.isEmpty()) name.replace(extension, QLatin1String("png"));
    return name;
}

QString TooltipTitle(const QString& title) {
    QString text = escapeBackslash(guardReferences(title));
    text.replace(u'\'', QLatin1String("\\'"));
    text.replace(kCrLf, QLatin1String("<br>"));
    text = escapeLineEnds(text);
    text.replace(u'"', QLatin1String("&quot;"));
    return escapeEndTags(text);
}

QString PopupText(const QString& html) {
    return scriptStringText(guardReferences(removeFontTags(html)));
}

QString ColumnText(const QString& html) {
    return removeFontTags(html).replace(u'"', QLatin1String("&quot;"));
}

QString PointNameEntry(const QString& name) {
    return scriptStringText(name);
}

QString PointTextEntry(const QString& html) {
    return QStringLiteral("<br/>") + scriptStringText(removeFontTags(html));
}

QString AttributeScriptText(const QString& text) {
    return scriptStringText(guardReferences(text));
}

OutlineExtent ParseOutline(const QString& outline) {
    OutlineExtent extent;
    const QStringList parts = outline.split(u',');
    QStringList values;
    int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An empty item stays empty: a zone made from its cut-out before its
        // outline was traced has the outline ",".
        if (parts[i].isEmpty()) {
            values << QString();
            continue;
        }
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        // Coordinates become part of the page's markup: only numbers pass.
        if (!ok) return {};
        values << QString::number(v);
        if (i % 2 == 0) {
            xmin = std::min(xmin, v);
            xmax = std::max(xmax, v);
        } else {
            ymin = std::min(ymin, v);
            ymax = std::max(ymax, v);
        }
    }
    extent.coords = values.join(u',');
    if (xmin != INT_MAX) extent.xmin = xmin, extent.xmax = xmax;
    if (ymin != INT_MAX) extent.ymin = ymin, extent.ymax = ymax;
    return extent;
}

namespace {

enum class MediaKind { Audio, Video, Other };

MediaKind mediaKind(const QString& extension) {
    static const QStringList audio{"mp3", "wav", "ogg"};
    static const QStringList video{"mp4", "webm", "ogv", "flv"};
    if (audio.contains(extension)) return MediaKind::Audio;
    if (video.contains(extension)) return MediaKind::Video;
    return MediaKind::Other;
}

// A name up to and with its last ".", or "" when it has none.
QString stem(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot + 1);
}

QString flashFallback(const QString& safeMedia, bool video) {
    QString line = QStringLiteral(
        R"(            <object type="application/x-shockwave-flash" data="player.swf" width="180" height=")");
    line += video ? QStringLiteral("135") : QStringLiteral("17");
    line += QStringLiteral(R"(" id="player.swf"><param name="flashvars" value="file=media/)") + safeMedia +
            QStringLiteral(R"(&autostart=false&frontcolor=0x550000&lightcolor=0x990000&showdigits=true" />)");
    if (video) line += QStringLiteral(R"(<param name="allowfullscreen" value="true" />)");
    line += QStringLiteral(R"(<param name="movie" value="player.swf" /></object>)") + kCrLf;
    return line;
}

} // namespace

QString MediaBlock(const QString& media, const MediaFileExists& exists) {
    if (media.isEmpty()) return {};
    const QString extension = shell::GetFileExtension(media);
    const MediaKind kind = mediaKind(extension);
    const QString safeMedia = shell::MakeSafeFileName(media);
    if (kind == MediaKind::Other) return flashFallback(safeMedia, true);

    // Rows 0..2 of the media tables are the audio formats, 3..5 the video ones.
    const int first = kind == MediaKind::Audio ? 0 : 3;
    const QString type = kind == MediaKind::Audio ? QStringLiteral("audio/") : QStringLiteral("video/");
    QString sources;
    for (int row = first; row < first + 3; ++row) {
        const QString& variantExtension = shell::MediaExtensions()[row];
        // The media file stands for its own format whatever the case of its name.
        const QString variant = variantExtension == extension ? media : stem(media) + variantExtension;
        if (!exists || !exists(variant)) continue;
        sources += QStringLiteral(R"(            <source src="media/)") + stem(safeMedia) + variantExtension +
                   QStringLiteral(R"(" type=")") + type + shell::MediaTypeSuffixes()[row] +
                   QStringLiteral(R"(" />)") + kCrLf;
    }
    if (kind == MediaKind::Video && sources.isEmpty()) return flashFallback(safeMedia, true);

    QString block =
        kind == MediaKind::Audio
            ? QStringLiteral(
                  R"(        <audio controls="controls" preload="auto" width="130px" height="16px" title=")")
            : QStringLiteral(
                  R"(        <video controls="controls" preload="auto" width="180px" height="135px" title=")");
    block += stem(safeMedia) + QStringLiteral(R"(">)") + kCrLf + sources;
    block += flashFallback(safeMedia, kind == MediaKind::Video);
    block +=
        kind == MediaKind::Audio ? QStringLiteral("        </audio>") : QStringLiteral("        </video>");
    return block + kCrLf;
}

QList<ElementFile> PageElementFiles(bool media) {
    const QString img = QStringLiteral("img");
    QList<ElementFile> files{{QStringLiteral("ptrouge.gif"), img},
                             {QStringLiteral("trans.gif"), img},
                             {QStringLiteral("trans.png"), img},
                             {QStringLiteral("jquery_min.js"), {}},
                             {QStringLiteral("wz_tooltip.js"), {}}};
    if (media) {
        for (const char* picture :
             {"controls-wmp-bg.png", "background.png", "bigplay.png", "bigplay.svg", "controls.png",
              "controls.svg", "controls-playlist.png", "controls-ted.png", "controls-wmp.png", "loading.gif"})
            files.append({QString::fromLatin1(picture), img});
        files.append({QStringLiteral("mediaelement.js"), {}});
        files.append({QStringLiteral("mediaelement.css"), {}});
    }
    return files;
}

QByteArray PageFileBytes(const QString& text) {
    return platform::toAnsi(text + kCrLf);
}

bool WritePageFile(const QString& path, const QString& text) {
    return platform::WriteFileWhole(path, PageFileBytes(text));
}

} // namespace vellumo::presentation
