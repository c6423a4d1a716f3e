/*
 * Builds the HTML text of one presentation page in memory from the project and the sources passed
 * in. The writer works out checked fields, layout and published names once, then appends head and
 * body line by line to one string. The head holds the style rules and the point tables that the
 * separate script file reads; the body holds the picture with its image map, the optional text
 * column and one pop-up box per zone. Ids such as div1, divint1 and img1 tie these parts together
 * and must agree with the names that script puts together.
 */
#include "presentation/pagegen/presentationpage.h"

#include "presentation/pagegen/rtf2html.h"
#include "shell/appstate.h"
#include "shell/paths.h"
#include "shell/webpage.h"

#include <QRegularExpression>

namespace vellumo::presentation {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSerifFonts = QStringLiteral(R"(font-family: "Times New Roman", Times, Arial, serif;)");

QString num(int value) {
    return QString::number(value);
}

// Keeps references to the project and the sources, so both have to outlive the writer; fields,
// layout and names are its own, made at construction. The text gathers in m_text and build()
// doesn't clear it, so a writer serves for one page: a second build() would append the page again.
class PageWriter {
public:
    PageWriter(const PresentationProject& project, const PageSources& sources)
        : p(project), f(CheckedPageFields(project)), m_sources(sources), m(ComputePageLayout(project)),
          names(PresentationFileNames(project)) {}

    QString build() {
        head();
        body();
        return m_text;
    }

private:
    // Every project text is escaped for the places it passes through; the
    // form fields are checked first.
    const PresentationProject& p;
    const PageFields f;
    const PageSources& m_sources;
    const PageLayout m;
    const shell::PageFileNames names; // what each file of the page is published as
    QString m_text;

    void line(const QString& text) { m_text += text + kCrLf; }
    void lines(std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            line(QString::fromUtf8(text));
    }

    // Converts one text, then brings its picture tags in line with what is published. Without a
    // converter the stored text passes through as it is.
    QString convert(const QString& rtf) const {
        QString html = m_sources.convertText ? m_sources.convertText(rtf) : rtf;
        // A picture of a text whose name one of the program's files has is
        // published under another name: its tags follow.
        // One the page goes without leaves the text, tag and all.
        for (const QString& row : p.ListImg) {
            const QString picture = shell::BareFileName(row);
            if (picture.isEmpty()) continue;
            // The name stands between img/ and the width attribute, so a whole name has to match:
            // cat.png doesn't touch a tag for bigcat.png. The fixed parts must equal the tag in
            // the converted text letter for letter, or neither the removal nor the renaming below
            // finds it.
            const QString tag =
                QStringLiteral("<img border=0 src=img/") + picture + QStringLiteral(" width=");
            if (m_sources.picturesLeftOut.contains(picture)) {
                // The name is escaped because its dot would otherwise match any character. The
                // pattern then runs to the tag's closing bracket, whatever attributes follow.
                html.remove(QRegularExpression(QRegularExpression::escape(tag) + QStringLiteral("[^>]*>")));
                continue;
            }
            const QString published = names.picture(picture);
            if (published != picture)
                html.replace(tag, QStringLiteral("<img border=0 src=img/") + published +
                                      QStringLiteral(" width="));
        }
        return html;
    }
    // Element ids count zones from 1, so index 0 gives div1; div0 is the layer that holds the
    // picture.
    QString zoneNumber(int index) const { return num(index + 1); }

    // The page's script file is loaded before headScript() writes the point tables, so its
    // tracking step tests that coordx exists before using it. jQuery stands ahead of the media
    // player because the player registers itself as a jQuery plugin when it loads, and body()
    // calls it that way.
    void head() {
        lines({"<!DOCTYPE html>", R"(<html lang="fr">)", "<head>"});
        line(QStringLiteral("<title>") + HtmlText(p.strTitre) + QStringLiteral("</title>"));
        line(QStringLiteral(R"(<meta name="Description" content=")") + HtmlText(p.strContent) +
             QStringLiteral(R"(" />)"));
        lines({R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1" />)",
               R"(<meta http-equiv="imagetoolbar" content="no" />)"});
        line(QStringLiteral(R"(<META NAME="Generator" CONTENT=")") + m_sources.programTitle +
             QStringLiteral(" - Générateur de page Web interactive\" />"));
        line(QStringLiteral(R"(<script src=")") + PresentationPageName(p) +
             QStringLiteral(R"(.js" type="text/javascript"></script>)"));
        line(QStringLiteral(R"(<script src="jquery_min.js"></script>)"));
        if (m.media) {
            // The page speaks French, and so does its player. The translation
            // is written in UTF-8, unlike the page.
            line(QStringLiteral(R"(<script src="mediaelement.js"></script>)"));
            line(QStringLiteral(R"(<script src=")") + shell::PlayerTranslationFile(QStringLiteral("fr")) +
                 QStringLiteral(R"(" charset="utf-8"></script>)"));
            line(QStringLiteral(R"(<link rel="stylesheet" href="mediaelement.css" />)"));
        }
        styleBlock();
        headScript();
        line(QStringLiteral("</head>"));
    }

    // The veil at z-index 1 lies over div0 at 0, and the pop-ups from 101 up lie over the veil.
    // Since div0 is positioned and has a z-index of its own, the values of what it contains, such
    // as 900 for the column, count only inside it.
    void styleBlock() {
        // T4 is the top of the picture on the page: div0 starts at T and objetref lies 4 pixels
        // down inside it. With T at 40 that is 44, and the veil and pop-ups use it to line up with
        // the picture.
        const QString L = num(m.L), T = num(m.T), T4 = num(m.T + 4);
        lines({R"(<style type="text/css">)", "/*<![CDATA[*/", "<!--"});
        QString background;
        if (!p.strBackgroundImage.isEmpty() &&
            !m_sources.picturesLeftOut.contains(shell::BareFileName(p.strBackgroundImage)))
            background =
                QStringLiteral(" background: url(img/") + names.picture(p.strBackgroundImage) +
                QStringLiteral(") no-repeat #") + f.PictureFond +
                QStringLiteral(" fixed center center; -webkit-background-size: cover; -moz-background-size: "
                               "cover; -o-background-size: cover; background-size: cover; ");
        line(QStringLiteral("body {") + background + QStringLiteral("background-color:#") + f.PictureFond +
             QStringLiteral(";}"));
        line(QStringLiteral(R"(p{font-family: Arial,"Times New Roman", Times, serif;font-size:12px;})"));
        // The bold, italic and underline pieces are joined without a separator, so one that isn't
        // empty has to be a whole declaration with its own semicolon.
        line(QStringLiteral(".titre{") + kSerifFonts + QStringLiteral("font-size:") + f.TitelSize +
             QStringLiteral("px;margin:9px;") + f.TitelBold + f.TitelItalic + f.TitelUnderline +
             QStringLiteral("line-height:100%;color:#") + f.TitelColor + QStringLiteral(";}"));
        line(QStringLiteral("#objetref{position:absolute;z-index:1;left:") + L +
             QStringLiteral("px;top:4px;}"));
        // Hidden through visibility and not display, so the boxes keep their layout: the script
        // measures the name box before showing it, and would read a size of 0 from a box with
        // display none.
        line(QStringLiteral(
            "#pointrouge,#nomobjet{position:absolute;left:250px;top:450px;z-index:2;visibility:hidden;}"));
        line(QStringLiteral("#nomobjet{background-color:#") + f.FonBulle + QStringLiteral(";") + kSerifFonts +
             QStringLiteral("font-size:") + f.BaloonSize + QStringLiteral("px;") + f.BaloonBold +
             f.BaloonItalic + f.BaloonUnderlined + QStringLiteral("line-height:") + f.BaloonSize +
             QStringLiteral(
                 "px;padding-left:4px;padding-right:4px;padding-top:4px;padding-bottom:4px;color:#") +
             f.BaloonTextColor + QStringLiteral(";}"));
        line(QStringLiteral("#Titel {opacity: 1;z-index: 2; position: absolute; width: ") + f.ValLargeur +
             QStringLiteral("px; height: 40px; top: 0px; left: 5px; text-align: left;}"));
        const QString veilLook =
            QStringLiteral("z-index:1;display:none;background: transparent;filter: "
                           "alpha(opacity=60);-moz-opacity: 0.6;-khtml-opacity:0.6;opacity: .60;}");
        // With zones the veil covers just the picture, so a text column beside it can still be
        // clicked while a pop-up is open.
        if (m.zoneCount > 0)
            line(QStringLiteral("#voile{position:absolute;top:") + T4 + QStringLiteral("px;left:") + L +
                 QStringLiteral("px;width: ") + f.ValLargeur + QStringLiteral("px;height: ") + f.ValHauteur +
                 QStringLiteral("px;") + veilLook);
        else
            line(QStringLiteral("#voile{position:absolute;top:") + T +
                 QStringLiteral("px;left:0px;width: 100%;height: 100%;") + veilLook);
        line(QStringLiteral("#div0{position:absolute;top:") + T + QStringLiteral("px;left:0px;z-index:0;}"));
        if (m.zoneCount > 0) {
            line(QStringLiteral("ul, li {margin-left:14px; padding:0px;}"));
            for (int i = 0; i < m.zoneCount; ++i)
                line(QStringLiteral("#div") + zoneNumber(i) + QStringLiteral("{position:absolute;top:") + T4 +
                     QStringLiteral("px;left:") + L + QStringLiteral("px;z-index:") + num(i + 101) +
                     QStringLiteral(";display:none;}"));
        }
        if (m.columnMode) {
            // G puts the column at the left edge, any other value to the right of the picture: a
            // width of 600 gives 610, which leaves 6 pixels after a picture that runs from 4 to
            // 604.
            const QString left =
                p.ZoneTexte == QLatin1String("G") ? QStringLiteral("4") : num(NumberValue(f.ValLargeur) + 10);
            line(QStringLiteral("#divtxt{position:absolute;top:4px;left:") + left +
                 QStringLiteral("px;z-index:900; width: 200px;height: ") + f.ValHauteur +
                 QStringLiteral("px; background-color:#") + f.FonBulle +
                 QStringLiteral("; overflow: auto; ") + kSerifFonts + QStringLiteral("font-size:14px;}"));
            line(QStringLiteral("#divtitres{color:#663300;cursor:pointer;cursor:hand;}"));
            for (int i = 0; i < m.zoneCount; ++i)
                line(QStringLiteral("#divint") + zoneNumber(i) + QStringLiteral("{display:none;}"));
        }
        // popup() writes the media box under the same test, so a rule and its box come and go
        // together as long as the media lookup answers the same both times.
        if (m.tooltipMode)
            for (int i = 0; i < m.zoneCount; ++i)
                if (!mediaBlock(p.Zones[i]).isEmpty())
                    line(QStringLiteral("#media") + zoneNumber(i) +
                         QStringLiteral("{position:absolute;top:0px;left:0px;z-index:200;}"));
        lines({"-->", "/*]]>*/", "</style>"});
    }

    // Writes three parallel tables that the script indexes by point number, so a point must go
    // into all three. A point stored at 100, 50 becomes 104, 90 with L at 4 and T at 40: page
    // coordinates, which the script compares with the mouse position.
    void headScript() {
        lines({R"(<script type="text/javascript">)", "//<![CDATA[", "<!--"});
        // Hides the member of the same name within this method; convert() still reads the member.
        QString names = QStringLiteral("var noms= new Array (");
        QString xs = QStringLiteral("var coordx= new Array (");
        QString ys = QStringLiteral("var coordy= new Array (");
        for (const PresentationPoint& point : p.Points) {
            const QString text = point.Text.isEmpty() ? QString() : PointTextEntry(convert(point.Text));
            names += u'"' + PointNameEntry(point.Name) + text + QStringLiteral("\",");
            xs += num(NumberValue(point.X) + m.L) + u',';
            ys += num(NumberValue(point.Y) + m.T) + u',';
        }
        // The closing empty name and zeros follow the comma left by the last point. After real
        // points they form one more entry at 0, 0, which the script doesn't show because its name
        // is empty. With no points, new Array (0) has length 0, so the search loop has nothing to
        // visit.
        line(names + QStringLiteral("\"\");"));
        line(xs + QStringLiteral("0);"));
        line(ys + QStringLiteral("0);"));
        // The tracking box ends at the picture's right edge, L + W: with W alone a
        // column on the left would leave the right part of the picture untracked.
        line(QStringLiteral("var x1=") + num(m.L) + QStringLiteral(";var y1=2;var x2=") + num(m.L + m.W) +
             QStringLiteral(";var y2=") + num(m.H + m.T) + QStringLiteral(";"));
        lines({"//-->", "//]]>", "</script>"});
    }

    void body() {
        // The window size that resize() asks for is the picture plus fixed margins, and 206 more
        // for the 200 pixel column. A picture of 600 by 400 with T at 40 gives 638 by 592, or 844
        // by 592 with a column.
        const int windowWidth = m.W + 38 + (m.columnMode ? 206 : 0);
        const int windowHeight = m.H + 152 + m.T;
        line(QStringLiteral("<body onload=\"resize(") + num(windowWidth) + u',' + num(windowHeight) +
             QStringLiteral(");\">"));
        line(QStringLiteral(R"(<script type="text/javascript" src="wz_tooltip.js"></script>)"));
        lines({R"(<div id="Titel">)",
               R"(    <table border="0" width="100%" cellspacing="0" cellpadding="0">)", "      <tr>",
               R"(        <td width="100%">)"});
        line(QStringLiteral("           <p align=") + f.TitelPlacement +
             QStringLiteral(R"( class="titre">)") + HtmlText(p.strAffiche) + QStringLiteral("</p>"));
        lines({"      </tr>", "    </table>", "</div>"});

        line(QStringLiteral(R"(<div id="voile">)"));
        if (m.zoneCount > 0) {
            line(QStringLiteral(R"(     <img src="img/trans.png" width=")") + f.ValLargeur +
                 QStringLiteral(R"(" height=")") + f.ValHauteur + QStringLiteral(R"(" border="0" />)"));
            lines({"</div>", R"(<div id="div0">)", R"(     <map name="WebMap">)"});
            for (int i = 0; i < m.zoneCount; ++i)
                areaLine(i);
            line(QStringLiteral("     </map>"));
        } else {
            line(QStringLiteral(R"(     <img src="img/trans.png" width=")") + num(windowWidth) +
                 QStringLiteral(R"(" height=")") + num(windowHeight) + QStringLiteral(R"(" border="0" />)"));
            lines({"</div>", R"(<div id="div0">)"});
        }

        line(QStringLiteral(R"(     <div id="objetref">)"));
        // The usemap attribute has the same condition as the map written above, so it doesn't name
        // a map that isn't on the page.
        line(QStringLiteral(
                 R"(          <img class="mapper noborder iopacity0 icolordddddd" border="0" src="img/)") +
             PublishedReferenceName(names, p.ImageFile) + QStringLiteral(R"(" width=")") + f.ValLargeur +
             QStringLiteral(R"(" height=")") + f.ValHauteur + u'"' +
             (m.zoneCount > 0 ? QStringLiteral(R"( usemap="#WebMap")") : QString()) + QStringLiteral(" />"));
        line(QStringLiteral("     </div>"));
        // Written before div0 closes, because the column's left and top are measured from that
        // layer.
        if (m.columnMode) columnBlock();
        line(QStringLiteral("</div>"));
        // The pop-ups stand outside div0. Inside it their z-index would count only within that
        // layer, and the veil would cover them.
        for (int i = 0; i < m.zoneCount; ++i)
            popup(i);
        line(QStringLiteral(
            R"(<div id="pointrouge"><img border="0" src="img/ptrouge.gif" width="16" height="16" alt="" /></div>)"));
        // The script replaces the word inside with the point's name and text before it shows the
        // box.
        line(QStringLiteral(R"(<div id="nomobjet">nom</div>)"));
        // Runs after the zones' players are written, since the selector finds just the elements
        // that exist at that moment.
        if (m.media)
            lines({"<script>",
                   "    $('audio,video').mediaelementplayer({features:['playpause','progress']});",
                   "</script>"});
        lines({"</body>", "</html>"});
    }

    // The click opens the zone's pop-up and cancels the link, which would
    // take the page back to its top.
    void areaLine(int i) {
        const PresentationZone& zone = p.Zones[i];
        line(QStringLiteral(R"(          <area href="#" onmouseover="Tip(')") + TooltipTitle(zone.Title) +
             QStringLiteral("', SHADOW, true, PADDING, 4, BGCOLOR, '#") + AttributeScriptText(f.FonBulle) +
             QStringLiteral(R"~(', FONTCOLOR, '#800000');" onmouseout="UnTip()" onclick="affiche('div)~") +
             zoneNumber(i) + QStringLiteral(R"~(');return false" shape="polygon" coords=")~") +
             ParseOutline(zone.Outline).coords + QStringLiteral(R"(">)"));
    }

    // Writes the list of titles, then one entry per zone. A click on a title calls
    // affiche('div1'), which shows the pop-up, hides the list and shows divint1; the closing link
    // calls cache('div1') to reverse that. The script gets the entry's id by replacing div with
    // divint, so the two ids have to keep this relation.
    void columnBlock() {
        lines({R"(<div id="divtxt">)", R"(    <div id="divtitres">)"});
        for (int i = 0; i < m.zoneCount; ++i)
            line(QStringLiteral(R"(        <span onclick="affiche('div)") + zoneNumber(i) +
                 QStringLiteral(R"~(')"><b>)~") + HtmlText(p.Zones[i].Title) +
                 QStringLiteral("</b></span><br/>"));
        line(QStringLiteral("    </div>"));
        const QString linkStyle =
            QStringLiteral(R"(        <span style="color:#663300;cursor:pointer;cursor:hand;" )");
        for (int i = 0; i < m.zoneCount; ++i) {
            const PresentationZone& zone = p.Zones[i];
            const OutlineExtent extent = ParseOutline(zone.Outline);
            line(QStringLiteral(R"(    <div id="divint)") + zoneNumber(i) + QStringLiteral(R"(" > )"));
            line(linkStyle + QStringLiteral(R"(onclick="cache('div)") + zoneNumber(i) +
                 QStringLiteral(R"~(')"><i>Cliquer pour fermer</i></span><br/>)~"));
            // Zoom takes the bare zone number because it adds img and div itself. The extents
            // follow as minimum and maximum x, then minimum and maximum y.
            line(linkStyle + QStringLiteral(R"(onclick="Zoom(')") + zoneNumber(i) + QStringLiteral("',") +
                 num(extent.xmin) + u',' + num(extent.xmax) + u',' + num(extent.ymin) + u',' +
                 num(extent.ymax) + QStringLiteral(R"~()"><i>Zoom</i></span><br/>)~"));
            line(QStringLiteral("        <b>") + HtmlText(zone.Title) + QStringLiteral("</b><br/>") +
                 mediaBlock(zone) + ColumnText(convert(zone.Text)));
            line(QStringLiteral("    </div>"));
        }
        line(QStringLiteral("</div>"));
    }

    // The zone's players: none, and no box for them, when the page holds
    // none of its media files.
    QString mediaBlock(const PresentationZone& zone) const {
        return MediaBlock(zone.Media, m_sources.mediaExists, names.mediaBase(zone.Media));
    }

    // The list of left out pictures holds bare names, so the stored name is reduced to its bare
    // form before it is looked up.
    bool withPicture(const PresentationZone& zone) const {
        return !zone.Picture.isEmpty() &&
               !m_sources.picturesLeftOut.contains(shell::BareFileName(zone.Picture));
    }

    void popup(int i) {
        const PresentationZone& zone = p.Zones[i];
        const QString n = zoneNumber(i);
        // In an inline handler id is the element's own id, so a click on the first zone's box
        // passes div1 to cache().
        line(QStringLiteral(R"~(<div id="div)~") + n + QStringLiteral(R"~(" onclick="cache(id)">)~"));
        if (m.tooltipMode) {
            // The width also stands as a bare number in the call: only a number may go there.
            const QString width = num(NumberValue(p.LargeurBulle));
            QString tipBody;
            if (withPicture(zone))
                tipBody = QStringLiteral(
                              "<table><tr><td style=\\'vertical-align:top;\\'><img style=\\'border:solid "
                              "1px black; background-color:#BBBBBB; vertical-align:top;\\' border=1 "
                              "src=img/") +
                          AttributeScriptText(names.picture(zone.Picture)) +
                          QStringLiteral(" height=40 /></td><td valign=\\'top\\'>") +
                          PopupText(convert(zone.Text)) + QStringLiteral("</td></tr></table>");
            // The call stands in a double-quoted attribute and its texts in single-quoted script
            // strings. The markup inside therefore uses escaped single quotes; a plain one would
            // end the string and a double one the attribute.
            line(QStringLiteral(R"(   <span onmouseover="Tip(')") + tipBody +
                 QStringLiteral("', TITLE, '<table width=\\'") + width + QStringLiteral("\\'><tr><td>") +
                 TooltipTitle(zone.Title) +
                 QStringLiteral(
                     "</td><td align=\\'right\\' valign=\\'top\\'><font size=\\'1\\'><i>Cliquer pour "
                     "fermer</i></font></td></tr></table>', SHADOW, true, PADDING, 4, WIDTH, ") +
                 width + QStringLiteral(", BGCOLOR, '#") + AttributeScriptText(f.FonBulle) +
                 QStringLiteral("', FONTCOLOR, '#") + AttributeScriptText(f.BaloonTextColor) +
                 QStringLiteral(R"~(');" onmouseout="UnTip()">)~"));
        } else {
            line(QStringLiteral("   <span>"));
        }
        // A zone without a picture still gets an image element with its id, because in column mode
        // cache() and Zoom() set the size of that element and would fail if it were absent.
        const QString picture = withPicture(zone) ? names.picture(zone.Picture) : QStringLiteral("trans.gif");
        line(QStringLiteral(R"(     <img id="img)") + n + QStringLiteral(R"(" border="0" src="img/)") +
             picture + QStringLiteral(R"(" width=")") + f.ValLargeur + QStringLiteral(R"(" height=")") +
             f.ValHauteur + QStringLiteral(R"(" />)"));
        // In column mode the players are part of the zone's column entry, so they aren't repeated
        // here.
        const QString players = m.tooltipMode ? mediaBlock(zone) : QString();
        if (!players.isEmpty()) {
            line(QStringLiteral(R"~(     <div id="media)~") + n +
                 QStringLiteral(R"~(" onclick="cache(id)">)~"));
            // The block already ends its lines with CR LF; line() would add an empty one.
            m_text += players;
            line(QStringLiteral("     </div>"));
        }
        lines({"   </span>", "</div>"});
    }
};

} // namespace

// The converter captures nothing, so it doesn't depend on the project's lifetime. The list of left
// out pictures starts empty: a caller that goes without a picture has to add its bare name before
// building the page.
PageSources ProgramPageSources(const PresentationProject& project) {
    return PageSources{MediaFolderLookup(project.FileGate.heldWorkSubfolder(project.strFolderName,
                                                                            QStringLiteral("media"), false)),
                       [](const QString& rtf) { return RtfToHtml(rtf, QStringLiteral("+F=X-FF")); },
                       shell::kProgramTitle,
                       {}};
}

QString BuildPresentationPage(const PresentationProject& project, const PageSources& sources) {
    return PageWriter(project, sources).build();
}

} // namespace vellumo::presentation
