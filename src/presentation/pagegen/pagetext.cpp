/*
 * Turns a project's stored values into the pieces the generated page is built from: escaped texts,
 * checked numbers and styles, file names, outlines and media players. The text helpers are chains
 * of the same few steps, and script escaping comes before attribute escaping because the browser
 * decodes an attribute before it runs the script inside. File names go through one list:
 * PresentationFileNames fills it, and PublishedReferenceName reads the reference picture's name
 * back from it. MediaBlock depends on its caller for the published base name and for the lookup
 * that tells which files the page holds.
 */
#include "presentation/pagegen/pagetext.h"

#include "presentation/project/ct_declarations.h"
#include "presentation/project/zoneoutline.h"
#include "shell/paths.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Works on its own copy, so the caller's text is unchanged. The match is on the exact text, letter
// case included.
QString removeFontTags(QString html) {
    return html.remove(QLatin1String("<font size=2>"))
        .remove(QLatin1String("<font size=3>"))
        .remove(QLatin1String("</font>"));
}

} // namespace

// Escapes text for the inside of a script string, in a single pass so that a backslash added for
// one character is not escaped again: l'eau becomes l\'eau. No quotes are put around the result.
QString ScriptString(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\'':
            out += QLatin1String("\\'");
            break;
        // The strings of the page are shown as HTML, where the reference is a
        // quotation mark; so it also stands in strings of either quote.
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        // U+2028 and U+2029 count as line ends in JavaScript before ES2019, so left raw they would
        // break the string literal there.
        case 0x2028:
            out += QLatin1String("\\u2028");
            break;
        case 0x2029:
            out += QLatin1String("\\u2029");
            break;
        case u'<':
            // Neither "</script" nor "<!--" may stand in a script.
            out += c;
            // A backslash before / or ! has no effect on the value of a script string: </b> is
            // written <\/b> and still reads </b>. The length test covers a < that is the last
            // character.
            if (i + 1 < text.size() && (text[i + 1] == u'/' || text[i + 1] == u'!')) out += u'\\';
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Leaves < and the apostrophe alone, so the result has to stand between double quotes. An entity
// already in the text is escaped once more: the &quot; made by ScriptString becomes &amp;quot;,
// and the browser hands &quot; back to the script.
QString HtmlAttribute(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// Skips blanks, takes one sign, then reads digits up to the first other character: " -12px" gives
// -12, while "abc" and the empty text give 0. A result of 0 therefore does not tell a stored zero
// from unreadable text.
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
    // The limit is applied at each digit, so the product never goes much beyond ten billion and
    // fits a long long however many digits follow.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), kLimit);
    return static_cast<int>(negative ? -value : value);
}

PageLayout ComputePageLayout(const PresentationProject& project) {
    PageLayout layout;
    layout.zoneCount = project.Zones.size();
    // Decided by the zones' stored names alone; whether the files are there is not looked at.
    layout.media = std::any_of(project.Zones.begin(), project.Zones.end(),
                               [](const PresentationZone& zone) { return !zone.Media.isEmpty(); });
    if (project.ZoneTexte == QLatin1String("G") && layout.zoneCount > 0) layout.L += 210;
    layout.W = NumberValue(project.ValLargeur);
    layout.H = NumberValue(project.ValHauteur);
    // columnMode and tooltipMode are not opposites: with a ZoneTexte set but no zone, both are
    // false.
    layout.columnMode = !project.ZoneTexte.isEmpty() && layout.zoneCount > 0;
    layout.tooltipMode = project.ZoneTexte.isEmpty();
    return layout;
}

QString PresentationPageName(const PresentationProject& project) {
    return PageBaseName(project.PageWeb);
}

QString ReferencePngName(const QString& imageFile) {
    const QString extension = shell::GetFileExtension(imageFile);
    QString name = shell::MakeSafeFileName(imageFile);
    if (!extension.isEmpty()) name.replace(extension, QLatin1String("png"));
    return name;
}

// The order of the steps settles who gets a disputed name: the program's own files first, then the
// pictures used in texts, the reference picture, the background, and last the zones' pictures and
// media.
shell::PageFileNames PresentationFileNames(const PresentationProject& project) {
    using shell::PageFolder;
    shell::PageFileNames names;
    const QString page = PresentationPageName(project);
    for (const QString& own : {QStringLiteral("img"), QStringLiteral("media"), page + QStringLiteral(".htm"),
                               page + QStringLiteral(".js"), QStringLiteral("player.swf")})
        names.reserve(PageFolder::Html, own);
    // Asked with true even for a project without media, so the player's file names are held back
    // in every case.
    for (const ElementFile& file : PageElementFiles(true))
        names.reserve(file.subfolder.isEmpty() ? PageFolder::Html : PageFolder::Img, file.name);
    // The texts carry the names of their pictures: they keep them unless
    // one of the program's files has it.
    for (const QString& row : project.ListImg)
        if (const QString picture = shell::BareFileName(row); !picture.isEmpty())
            names.hand(PageFolder::Img, shell::PageFileNames::PictureKey(picture), picture);
    if (!project.ImageFile.isEmpty())
        names.handReference(ReferencePngName(shell::BareFileName(project.ImageFile)));
    if (!project.strBackgroundImage.isEmpty()) names.handPicture(project.strBackgroundImage);
    for (const PresentationZone& zone : project.Zones) {
        if (!shell::BareFileName(zone.Picture).isEmpty()) names.handPicture(zone.Picture);
        if (!shell::BareFileName(zone.Media).isEmpty()) names.handMedia(zone.Media);
    }
    return names;
}

// imageFile must already be a bare file name, since PresentationFileNames registers the reference
// under the name made from the bare one.
QString PublishedReferenceName(const shell::PageFileNames& names, const QString& imageFile) {
    return names.reference(ReferencePngName(imageFile));
}

QString TooltipTitle(const QString& title) {
    // Shown as text, with its line ends as line breaks.
    QString html = HtmlText(title);
    // Has to come after HtmlText, so that the tag is not treated as text, and before ScriptString,
    // which turns the line end into backslash sequences this search would no longer find.
    html.replace(kCrLf, QLatin1String("<br>"));
    return HtmlAttribute(ScriptString(html));
}

// The text is HTML already, so it skips the HtmlText step that a title goes through, and its tags
// keep working in the popup.
QString PopupText(const QString& html) {
    return HtmlAttribute(ScriptString(removeFontTags(html)));
}

// Only the double quote is replaced; backslashes and line ends come through as they are, so the
// result does not fit inside a script string.
QString ColumnText(const QString& html) {
    return removeFontTags(html).replace(u'"', QLatin1String("&quot;"));
}

// Ends with the script step, without HtmlAttribute: the result is for a string in a script, not
// for one in an event attribute.
QString PointNameEntry(const QString& name) {
    return ScriptString(HtmlText(name));
}

QString PointTextEntry(const QString& html) {
    return QStringLiteral("<br/>") + ScriptString(removeFontTags(html));
}

// The browser undoes these three steps from the outside in: attribute first, then script string,
// then HTML.
QString AttributeScriptText(const QString& text) {
    return HtmlAttribute(ScriptString(HtmlText(text)));
}

// Works on copies and leaves the project unchanged. Colours, font sizes and style words that do
// not have the expected form take the value of a freshly reset project.
PageFields CheckedPageFields(const PresentationProject& project) {
    PresentationProject reset;
    CT_Declarations::ResetProject(reset);
    const auto take = [&](const QString PresentationProject::*field) { return project.*field; };
    // The braces fill PageFields by position, so these calls must follow the order of its members.
    // The values are all strings, so a swapped pair would still compile.
    PageFields f{take(&PresentationProject::PictureFond),      take(&PresentationProject::BaloonSize),
                 take(&PresentationProject::BaloonTextColor),  take(&PresentationProject::FonBulle),
                 take(&PresentationProject::BaloonBold),       take(&PresentationProject::BaloonItalic),
                 take(&PresentationProject::BaloonUnderlined), take(&PresentationProject::TitelPlacement),
                 take(&PresentationProject::TitelSize),        take(&PresentationProject::TitelColor),
                 take(&PresentationProject::TitelBold),        take(&PresentationProject::TitelItalic),
                 take(&PresentationProject::TitelUnderline),   take(&PresentationProject::ValLargeur),
                 take(&PresentationProject::ValHauteur)};
    static const QRegularExpression colour(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // Nine digits at most, so the largest value, 999999999, still fits an int.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    const auto check = [](QString& value, const QRegularExpression& form, const QString& fallback) {
        if (!form.match(value).hasMatch()) value = fallback;
    };
    check(f.PictureFond, colour, reset.PictureFond);
    check(f.BaloonTextColor, colour, reset.BaloonTextColor);
    check(f.FonBulle, colour, reset.FonBulle);
    check(f.TitelColor, colour, reset.TitelColor);
    check(f.BaloonSize, number, reset.BaloonSize);
    check(f.TitelSize, number, reset.TitelSize);
    // Picture sizes fall back to the number NumberValue reads, not to the reset value, so they
    // agree with ComputePageLayout: "640px" becomes 640 in both.
    check(f.ValLargeur, number, QString::number(NumberValue(f.ValLargeur)));
    check(f.ValHauteur, number, QString::number(NumberValue(f.ValHauteur)));
    const auto oneOf = [](QString& value, const QStringList& words, const QString& fallback) {
        if (!words.contains(value)) value = fallback;
    };
    // The words are whole CSS declarations, compared in full: "font-weight: bold;" with a space
    // does not match and takes the reset value. The empty string is allowed and means the style is
    // off.
    const QStringList bold{QString(), QStringLiteral("font-weight:bold;")};
    const QStringList italic{QString(), QStringLiteral("font-style:italic;")};
    const QStringList underline{QString(), QStringLiteral("text-decoration:underline;")};
    oneOf(f.BaloonBold, bold, reset.BaloonBold);
    oneOf(f.TitelBold, bold, reset.TitelBold);
    oneOf(f.BaloonItalic, italic, reset.BaloonItalic);
    oneOf(f.TitelItalic, italic, reset.TitelItalic);
    oneOf(f.BaloonUnderlined, underline, reset.BaloonUnderlined);
    oneOf(f.TitelUnderline, underline, reset.TitelUnderline);
    oneOf(f.TitelPlacement, {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
          reset.TitelPlacement);
    return f;
}

// Items alternate x and y. The outline 10,20,30,5,10,20 keeps its coords and gives x from 10 to 30
// and y from 5 to 20.
OutlineExtent ParseOutline(const QString& outline) {
    OutlineExtent extent;
    // Coordinates become part of the page's markup: only numbers pass. An
    // empty item stays empty: a zone made from its cut-out before its
    // outline was traced has the outline ",".
    const auto items = ReadOutlineItems(outline);
    // An outline the reader turns down yields a default extent, never part of its coordinates.
    if (!items) return {};
    QStringList values;
    int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const std::optional<int>& item = (*items)[i];
        if (!item) {
            // The empty item keeps its place, because the parity of the index tells x from y for
            // the items after it.
            values << QString();
            continue;
        }
        const int v = *item;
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
    // A limit still at its starting value means no number was seen on that axis, so the extent
    // keeps its defaults there; for the outline "," that holds for both axes.
    if (xmin != INT_MAX) extent.xmin = xmin, extent.xmax = xmax;
    if (ymin != INT_MAX) extent.ymin = ymin, extent.ymax = ymax;
    return extent;
}

namespace {

enum class MediaKind { Audio, Video, Other };

// Expects the extension without its dot, and the comparison is case-sensitive.
MediaKind mediaKind(const QString& extension) {
    static const QStringList audio{"mp3", "wav", "ogg"};
    static const QStringList video{"mp4", "webm", "ogv", "flv"};
    if (audio.contains(extension)) return MediaKind::Audio;
    if (video.contains(extension)) return MediaKind::Video;
    return MediaKind::Other;
}

// A name up to and with its last ".", or "" when it has none.
QString stem(const QString& name) {
    // For a.b.mp3 this gives "a.b.", so another extension can be appended directly.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot + 1);
}

// The paths in the markup are relative to the page: player.swf beside it, the file in its media
// folder.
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

// Two kinds of name are at work: exists is asked with the project's own name, while the markup
// carries the published one. For clip.mp4 published with the base "clip_2.", the lookup gets
// clip.mp4 and the source reads media/clip_2.mp4. The base must keep its final dot, as the
// extension is appended straight to it.
QString MediaBlock(const QString& media, const MediaFileExists& exists, const QString& publishedBase) {
    if (media.isEmpty()) return {};
    const QString extension = shell::GetFileExtension(media);
    const MediaKind kind = mediaKind(extension);
    const QString safe = shell::MakeSafeFileName(media);
    const QString base = publishedBase.isEmpty() ? stem(safe) : publishedBase;
    // What follows the last dot of the name is put behind the base; a name without a dot has an
    // empty stem and is taken whole.
    const QString safeMedia = base + safe.mid(stem(safe).size());
    // The Flash fallback plays the file itself: only when the page holds it.
    const QString fallback =
        exists && exists(media) ? flashFallback(safeMedia, kind != MediaKind::Audio) : QString();
    // Other formats have no audio or video element: they get the Flash object alone, at the
    // video's size, or nothing.
    if (kind == MediaKind::Other) return fallback;

    // Rows 0..2 of the media tables are the audio formats, 3..5 the video ones.
    const int first = kind == MediaKind::Audio ? 0 : 3;
    const QString type = kind == MediaKind::Audio ? QStringLiteral("audio/") : QStringLiteral("video/");
    QString sources;
    for (int row = first; row < first + 3; ++row) {
        const QString& variantExtension = shell::MediaExtensions()[row];
        // The media file stands for its own format whatever the case of its name.
        const QString variant = variantExtension == extension ? media : stem(media) + variantExtension;
        // Without a lookup, every variant counts as absent, so no source is named.
        if (!exists || !exists(variant)) continue;
        sources += QStringLiteral(R"(            <source src="media/)") + base + variantExtension +
                   QStringLiteral(R"(" type=")") + type + shell::MediaTypeSuffixes()[row] +
                   QStringLiteral(R"(" />)") + kCrLf;
    }
    // A video with no source is left to the bare Flash object, or to nothing. A sound in the same
    // case goes on, and its Flash object is wrapped in an audio element.
    if (kind == MediaKind::Video && sources.isEmpty()) return fallback;
    // No player for a sound the page goes without.
    if (sources.isEmpty() && fallback.isEmpty()) return {};

    QString block =
        kind == MediaKind::Audio
            ? QStringLiteral(
                  R"(        <audio controls="controls" preload="auto" width="130px" height="16px" title=")")
            : QStringLiteral(
                  R"(        <video controls="controls" preload="auto" width="180px" height="135px" title=")");
    block += base + QStringLiteral(R"(">)") + kCrLf + sources;
    // Placed inside the element, after the sources: a browser that knows audio and video ignores
    // this content, and an older one shows it.
    block += fallback;
    block +=
        kind == MediaKind::Audio ? QStringLiteral("        </audio>") : QStringLiteral("        </video>");
    return block + kCrLf;
}

// An empty subfolder means beside the page. PresentationFileNames reserves the names listed here,
// so a file added to the list is kept from project files as well; player.swf is not in it and is
// reserved there separately.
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

} // namespace vellumo::presentation
