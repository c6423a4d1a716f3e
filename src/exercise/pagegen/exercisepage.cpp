/*
 * Builds the texts of the exercise's web page as strings: the page itself, the list of movable
 * objects its script reads, and the small page shown in the frame of each text object. One list of
 * published names, worked out from the project alone, is shared by all of them, so a link in the
 * page and the file it points to agree. The inputs then tell which files the page really holds,
 * and markup for the others is left out or kept as an empty box. Movable objects that remain are
 * numbered afresh from 0, while the project index still identifies their data and frame pages.
 * Each finished text passes through AnsiCharacterReferences last, after all escaping of its
 * pieces.
 */
#include "exercise/pagegen/exercisepage.h"

#include "exercise/project/exercisetree.h"
#include "exercise/project/projectnumbers.h"
#include "platform/ansi.h"
#include "shell/paths.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vellumo::exercise {

namespace {

// Ends each line of the written pages, and is also what the stored texts are searched for: the
// instruction turns it into "<br>", the text objects drop it.
const QString kCrLf = QStringLiteral("\r\n");
// Stops inside the open width attribute; flashLine puts in the width, closes it and opens the
// height attribute.
const QString kFlashPlayer =
    QStringLiteral(R"(<object type="application/x-shockwave-flash" data="player.swf" width=")");
// The leading quote closes the height attribute flashLine has opened. %1 takes the published name
// of the media file, which the player loads from the folder media.
const QString kFlashVars = QStringLiteral(
    R"(" id="player.swf"><param name="flashvars" value="file=media/%1&autostart=false&frontcolor=0x550000&lightcolor=0x990000&showdigits=true" />)");
// Two backslash characters once the C++ escapes are read. A fixed text is stored as text, colour
// and size with this between them, so "Nord\\800000\\12" gives three parts.
const QString kFixedTextSeparator = QStringLiteral("\\\\");
// The help document's and the text frames' keys in the page's list of names.
const QString kHelpKey = QStringLiteral("help");
// The key comes from the object's index in the project, not from its name, so two text objects
// with the same name keep an entry each.
QString frameKey(qsizetype index) {
    return QStringLiteral("frame:") + QString::number(index);
}

QString num(long long value) {
    return QString::number(value);
}
QString spaces(int n) {
    return QString(n, u' ');
}

// The Flash fallback of a player; fullscreen "" leaves its parameter out.
QString flashLine(const QString& width, const QString& height, const QString& safeName,
                  const QString& fullscreen) {
    // Width and height go in as text without a check, and safeName must already be escaped for an
    // attribute, as the callers do with HtmlText.
    QString line = kFlashPlayer + width + QStringLiteral(R"(" height=")") + height + kFlashVars.arg(safeName);
    // "false" and "" are different here: "false" writes the parameter with that value, "" writes
    // no parameter at all.
    if (!fullscreen.isEmpty())
        line += QStringLiteral(R"(<param name="allowfullscreen" value=")") + fullscreen +
                QStringLiteral(R"(" />)");
    return line + QStringLiteral(R"(<param name="movie" value="player.swf" /></object>)");
}

QString sourceLine(const QString& base, int row) {
    // Rows 0 to 2 of the media tables are audio formats, the rows from 3 on video. Extension and
    // type suffix are read with the same row, so both tables must keep the same order.
    const int video = row >= 3;
    return QStringLiteral(R"(<source src="media/)") + base + shell::MediaExtensions()[row] +
           QStringLiteral(R"(" type=")") + (video ? QStringLiteral("video/") : QStringLiteral("audio/")) +
           shell::MediaTypeSuffixes()[row] + QStringLiteral(R"(" />)");
}

// Whether the page holds the stored media file itself, which a player's
// Flash fallback plays: a file the page goes without is named nowhere.
bool holdsMedia(const ExercisePageInputs& in, const QString& stored) {
    // Without a callback no file counts as held, and the pages are then written without Flash
    // fallbacks.
    return in.mediaExists && in.mediaExists(shell::BareFileName(stored));
}

// Whether the page goes without every media file of a stored sound or
// video: no format for its player, nor the file itself for the Flash
// fallback. Such an object is left out of the page.
bool mediaLeftOut(const ExercisePageInputs& in, const QString& stored, bool video) {
    // Either one is enough to keep the object: a format the browser's player can use, or the
    // stored file for the Flash fallback.
    return !holdsMedia(in, stored) && ExistingMediaRows(stored, video, in).isEmpty();
}

// Writes the opening tag only; the caller adds the sources and the fallback and must close the
// element itself. The sizes carry their unit, and base must be escaped already because it becomes
// the title attribute.
QString playerOpening(bool video, const QString& width, const QString& height, const QString& base) {
    return QStringLiteral(R"(<%1 controls="controls" preload="auto" width=")")
               .arg(video ? QStringLiteral("video") : QStringLiteral("audio")) +
           width + QStringLiteral(R"(" height=")") + height + QStringLiteral(R"(" title=")") + base +
           QStringLiteral(R"(">)");
}

// Writes the page from top to bottom into one growing text. It keeps references to the project and
// the inputs, so it must not outlive them; BuildExercisePage uses it as a temporary within one
// expression. The names are settled in the constructor, before the first line is written, so head
// and body publish a file under the same name.
class PageWriter {
public:
    PageWriter(const ExerciseProject& project, const ExercisePageInputs& inputs)
        : p(project), in(inputs), names(ExercisePageNames(project, inputs.pageBase, inputs.referenceName)) {}

    // Head and body append to the same text and nothing empties it, so an instance is good for one
    // call: a second would put a second page behind the first.
    QString build() {
        head();
        body();
        return m_text;
    }

private:
    const ExerciseProject& p;
    const ExercisePageInputs& in;
    const shell::PageFileNames names; // what each file of the page is published as
    QString m_text;

    void line(int indent, const QString& text) { m_text += spaces(indent) + text + kCrLf; }
    void line(int indent, const char* text) { line(indent, QString::fromUtf8(text)); }

    QString width() const { return num(p.PageWidth); }
    // The outer table, the title bar and the table around the reference picture share this width,
    // 10 pixels more than the picture itself; a change for one of them alone would shift the edges
    // against each other.
    QString width10() const { return num(p.PageWidth + 10); }
    QString pageColour() const { return CssColour(p.PictureFond, QStringLiteral("FFE2B2")); }
    // Compares exactly, upper and lower case included. The project's fields differ in this: Bouton
    // and Verif hold "Vrai", ImgTransparent holds "vrai", so the word has to be spelled as its own
    // field stores it.
    bool is(const QString& value, const char* word) const { return value == QLatin1String(word); }
    // A help button only with its document, which a page may go without.
    bool helpButton() const { return is(p.Bouton, "Vrai") && in.helpDocument; }
    // A fixed object whose file the page goes without: its picture or all
    // its media, or a file it never named. It keeps its place and its box,
    // empty: no broken picture, no silent player, no file named that the
    // page does not hold.
    bool leftOut(const FixedObject& o) const {
        const bool file = o.Kind == QLatin1String("img") || o.Kind == QLatin1String("aud") ||
                          o.Kind == QLatin1String("vid");
        // Has to come before the lookups below, which would search for an empty name.
        if (file && shell::BareFileName(o.Content).isEmpty()) return true;
        if (o.Kind == QLatin1String("img"))
            return in.picturesLeftOut.contains(shell::BareFileName(o.Content));
        if (o.Kind == QLatin1String("aud") || o.Kind == QLatin1String("vid"))
            return mediaLeftOut(in, o.Content, o.Kind == QLatin1String("vid"));
        // A text object carries its content in the project and needs no file, so it is not left
        // out.
        return false;
    }

    void head() {
        line(0, "<!DOCTYPE html>");
        line(0, R"(<html lang="fr">)");
        line(0, "<head>");
        // The page is declared as Latin-1, and the finished text goes through
        // AnsiCharacterReferences before it is returned. The declaration has to stay in step with
        // the encoding the page is saved in.
        line(2, R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1" />)");
        line(2, QStringLiteral(R"(<meta name="Generator" content=")") + HtmlText(in.programTitle) +
                    QStringLiteral(" - Générateur de page Web interactive\" />"));
        line(2, QStringLiteral("<title>") + HtmlText(p.strTitre) + QStringLiteral("</title>"));
        line(2, R"(<style type="text/css">)");
        line(2, "/*<![CDATA[*/");
        line(2, "<!--");
        styles();
        line(2, "-->");
        line(2, "/*]]>*/");
        line(2, "</style>");
        // jQuery comes first: the media player registers itself on it, and the script at the end
        // of the body calls $ as well.
        line(2, R"(<script type="text/javascript" src="jquery_min.js"></script>)");
        // The same flag decides about the mediaelementplayer call in the body. With only one of
        // the two written, the page would call a player it has not loaded.
        if (in.media) {
            line(2, R"(<script type="text/javascript" src="mediaelement.js"></script>)");
            // The translation is written in UTF-8, unlike the page.
            line(2, QStringLiteral(R"(<script type="text/javascript" src=")") +
                        shell::PlayerTranslationFile(PlayerLanguage(p.Langue)) +
                        QStringLiteral(R"(" charset="utf-8"></script>)"));
            line(2, R"(<link rel="stylesheet" href="mediaelement.css" />)");
        }
        // The name of the page's own script is reserved in ExercisePageNames, so a file of the
        // author cannot be published over it.
        line(2, QStringLiteral(R"(<script type="text/javascript" src=")") + HtmlText(in.pageBase) +
                    QStringLiteral(R"(.js"></script>)"));
        if (helpButton()) {
            line(2, "<script language=JavaScript>");
            line(4, "function Affich(page) {");
            line(6, QStringLiteral(R"(windowprops = "height=500,width=)") + width() +
                        QStringLiteral(
                            R"(,location=no,scrollbars=yes,menubars=no,toolbars=no,resizable=yes";)"));
            line(6, R"(window.open(page, "Popup", windowprops);)");
            line(4, "}");
            line(2, "</script>");
        }
        line(0, "</head>");
    }

    void styles() {
        const QString fond = pageColour();
        QString background;
        // With no picture, or one the page goes without, only the plain colour is written. The
        // background-size parts must follow the background shorthand, because the shorthand resets
        // the size and the picture would no longer cover the window.
        if (!p.strBackgroundImage.isEmpty() &&
            !in.picturesLeftOut.contains(shell::BareFileName(p.strBackgroundImage)))
            background =
                QStringLiteral(" background: url(img/") + HtmlText(names.picture(p.strBackgroundImage)) +
                QStringLiteral(") no-repeat #") + fond +
                QStringLiteral(" fixed center center; -webkit-background-size: cover; -moz-background-size: "
                               "cover; -o-background-size: cover; background-size: cover; ");
        line(4, QStringLiteral("body {") + background + QStringLiteral(" background-color:#") + fond +
                    QStringLiteral("; margin: 0px; padding:0px;  }"));
        line(4, QStringLiteral(R"(p { font-family: "Times New Roman", Times, Arial, serif; font-size:)") +
                    CssNumber(p.TextSize, QStringLiteral("14")) + QStringLiteral("px; ") +
                    CssFragment(p.TextBold, QStringLiteral("font-weight:bold;")) + u' ' +
                    CssFragment(p.TextItalic, QStringLiteral("font-style:italic;")) + u' ' +
                    CssFragment(p.TextUnderlined, QStringLiteral("text-decoration:underline;")) +
                    QStringLiteral(" color:#") + CssColour(p.TextColor, QStringLiteral("800000")) +
                    QStringLiteral("; }"));
        // Each style is added only for its exact word: "bold", "italic", "underlined". Any other
        // value, an empty one included, leaves the title without it.
        QString titleStyle;
        if (is(p.TitelBold, "bold")) titleStyle += QStringLiteral(" font-weight:bold;");
        if (is(p.TitelItalic, "italic")) titleStyle += QStringLiteral(" font-style:italic;");
        if (is(p.TitelUnderline, "underlined")) titleStyle += QStringLiteral(" text-decoration:underline;");
        line(4, QStringLiteral("h2 { font-size: ") + CssNumber(p.TitelSize, QStringLiteral("22")) +
                    QStringLiteral("px; color: #") + CssColour(p.TitelColor, QStringLiteral("008000")) +
                    QStringLiteral("; background: transparent; text-align: center; margin: 4px;") +
                    titleStyle + u'}');
        line(4, QStringLiteral("#cadre { position:relative; width:") + width() + QStringLiteral("px; }"));
        line(4, QStringLiteral(".consigne { background-color:#") +
                    CssColour(p.FonTexte, QStringLiteral("D9EBD1")) + QStringLiteral("; width:") + width() +
                    QStringLiteral("px; border-width:1px; border-style:solid; border-color:#700; margin:0; "
                                   "padding:8px; }"));
        // The gradient of the title bar is derived from the page colour, so it follows the
        // author's choice: the first shade is at the top, the second at the bottom.
        const QString lighter = ShadeColor(fond, 2).first;
        const QString darker = ShadeColor(fond, 2).second;
        line(4, QStringLiteral(".cadretitre {border-width: 3px; border-spacing:0px; border-style: outset; "
                               "border-color:#cccccc #bbbbbb #bbbbbb #cccccc; background-color: #eeeeee; "
                               "background-image:linear-gradient(to bottom, #") +
                    lighter + QStringLiteral(", #") + darker +
                    QStringLiteral("); padding:0px; border-spacing:0px; width:") + width10() +
                    QStringLiteral("px; height:40px; text-align:center;}"));
        line(4, ".FuncButton {border-color:#ebebff #6b6b7f #6b6b7f #ebebff; border-width: 2px; border-style: "
                "outset; "
                "color: #800000; background-color: #eaeaea; background-image: url(img/schatten.png); "
                "background-position: bottom; padding: 0px; cursor: pointer; font-family: Times New Roman; "
                "font-size: 14px; text-decoration:none; height:22px; color:#660000; text-align: center;}");
        line(
            4,
            ".FuncButton:hover {text-decoration:none; text-align: center; color:#FFFFFF; "
            "background-color:#aa2222; background-image: url(img/schatten2.png); background-position: top;}");
        line(4,
             ".FuncButtonUp {border-color:#ebebff #6b6b7f #6b6b7f #ebebff; border-style: solid; "
             "background-color: #bbbbbb; color: #000000; border-width: 2px; padding: 0px; cursor: pointer;}");
        line(4, ".FuncButtonDown {border-color:#6b6b7f #ebebff #ebebff #6b6b7f; border-style: solid; "
                "background-color: #bbbbbb; color: #000000; border-width: 2px; padding: 0px; color: #eaeaea; "
                "text-align: center; cursor: pointer;}");
        line(4, ".media {width:120px; border-style:dotted; border-width:1px; border-color:#cccccc;}");
        // The drag plug-in gives this class to the object being dragged, so the grey ground, and
        // the opacity when ImgTransparent is set, show during the drag.
        line(4, QStringLiteral(".pep-active {background-color:#eee;") +
                    (is(p.ImgTransparent, "vrai") ? QStringLiteral(" opacity:0.7;") : QString()) + u'}');
        line(4, ".dpl {position:relative; z-index:999; cursor: move;}");
        // The position makes this block the origin for the left and top of the fixed objects. Its
        // z-index of 0 also encloses them in a layer of their own: their values of 1000 and more
        // count only inside it, so movable objects at 999 still pass above them.
        line(4, "#image {position:relative; z-index:0; text-align:left;}");
        // The three parts of the enlarged view lie at 2000, 2001 and 2002, above the movable
        // objects at 999. All start hidden and are shown by the page's script.
        line(4, "#shadowing {display: none; position: fixed; top: 0%; left: 0%; width: 100%; height: 100%; "
                "background-color: #CCA; z-index:2000; opacity:0.5; filter: alpha(opacity=50);}");
        line(4, "#box {display: none; position:relative; top: 0%; left: 0%; width: 100%; height: 100%; "
                "padding: 0; "
                "margin:0; border: 0px; background-color: white; z-index:2001; overflow: auto;}");
        line(4, QStringLiteral("#boxcontent {display: none; position:absolute; top: 20%; left: 0%; width: ") +
                    width() +
                    QStringLiteral(
                        "px; height: 100%; padding: 0; margin:0; border: 0px; z-index:2002; overflow: "
                        "visible;}"));
        for (int k = 0; k < p.FixedObjects.size(); ++k)
            fixedStyle(k);
    }

    void fixedStyle(int k) {
        const FixedObject& o = p.FixedObjects[k];
        // The z-index is "100" with the index written behind it, not a sum: object 0 gets 1000,
        // object 9 gets 1009, object 10 gets 10010. It still rises with the index, so a later
        // object lies above an earlier one where they overlap.
        const QString start = QStringLiteral("#objRef") + num(k) +
                              QStringLiteral(" {position:absolute; left:") + PlainDecimal(o.X) +
                              QStringLiteral("px; top:") + PlainDecimal(o.Y) +
                              QStringLiteral("px; border-width:0px; z-index:100") + num(k) +
                              QStringLiteral("; text-align:center;");
        // Pictures and players bring their own size and look, so their rule ends with the place.
        if (o.Kind != QLatin1String("txt")) {
            line(4, start + u'}');
            return;
        }
        const QStringList parts = o.Content.split(kFixedTextSeparator);
        // The colour is read by index further down, so a content without a separator must stop
        // here.
        if (parts.size() < 2) return;
        // value() gives an empty string when there is no third part, which then leads to 0.67em; a
        // stored size is converted from its leading number.
        const QString size = parts.value(2);
        const QString factor = size.isEmpty() ? QStringLiteral("0.67") : FontSizeToEm(LeadingNumber(size));
        line(4, start + QStringLiteral(" font-family: Arial, serif; font-size:") + factor +
                    QStringLiteral("em; color:#") + CssColour(parts[1], QStringLiteral("000000")) +
                    QStringLiteral(";}"));
    }

    void body() {
        line(0, R"(<body onkeydown="exit_lightbox();">)");
        line(1, R"(<div id="shadowing">)");
        line(4, R"-(<div id="box" onclick="lightbox_off()">)-");
        line(4, "</div>");
        line(1, "</div>");
        // Supplies Tip and UnTip, which the movable objects call from their mouse events when
        // tooltips are switched on.
        line(2, R"(<script type="text/javascript" src="wz_tooltip.js"></script>)");
        line(2, "<center>");
        line(2, "<br />");
        // Only the exact value "Faux" colours the table. Otherwise no colour is written and the
        // page's background shows through.
        const QString table =
            is(p.Transparence, "Faux")
                ? QStringLiteral(" background-color: #") + CssColour(p.PictureTable, QStringLiteral("FFFFD2"))
                : QString();
        line(2, QStringLiteral(R"(<table style="width:)") + width10() + QStringLiteral("px;") + table +
                    QStringLiteral(R"("><tr><td align="center">)"));
        line(7, R"(<table class="cadretitre">)");
        line(11, "<tr>");
        line(15, R"(<td width="100%">)");
        line(17, QStringLiteral("<h2>") + HtmlText(p.strAffiche) + QStringLiteral("</h2>"));
        line(15, "</td>");
        line(11, "</tr>");
        line(7, "</table>");
        line(2, "<br/>");
        if (helpButton()) {
            line(7, R"(<table border="0" width="140" cellspacing="0" cellpadding="0">)");
            line(11, "<tr>");
            line(15, R"(<td width="200" align="center">)");
            line(17, QStringLiteral(R"(<button class="FuncButton" onclick="Affich(')") +
                         HtmlText(PublishedHelpDocument(names, p.DocumentOrigBouton)) +
                         QStringLiteral(R"(');" style="font-size: 15 px; font-weight: bold; width: 120; )"
                                        R"(text-decoration: none;">&nbsp;&nbsp;)") +
                         HtmlText(p.TexteBouton) + QStringLiteral("&nbsp;&nbsp;</button>"));
            line(15, "</td>");
            line(11, "</tr>");
            line(7, "</table>");
            line(2, "<br />");
        }
        line(7, R"(<table class="consigne">)");
        line(11, "<tr>");
        line(15, QStringLiteral(R"(<td width=")") + width() + QStringLiteral(R"(">)"));
        // Takes the colour with the same arguments as the style rule for p, so the instruction and
        // the other paragraphs look alike; change both together.
        line(17,
             QStringLiteral(R"(<p align="justify" style="margin-top: 6; margin-bottom: 4"><font color="#)") +
                 CssColour(p.TextColor, QStringLiteral("800000")) + QStringLiteral(R"(">)"));
        // Works on a copy, since replace changes the string in place and the project is constant
        // here. The breaks are turned into "<br>" before EditorMarkupText reads the text, so they
        // reach it as markup.
        QString consigne = p.strConsigne;
        line(17, EditorMarkupText(consigne.replace(kCrLf, QStringLiteral("<br>"))));
        line(17, "</font>");
        if (!p.AudioFile.isEmpty()) soundtrack();
        if (is(p.Verif, "Vrai"))
            line(
                17,
                QStringLiteral(
                    R"(<center><font size="2"><input type="button" class="FuncButton" value="&nbsp;&nbsp;)") +
                    HtmlText(p.Messages.ButtonCaption) +
                    QStringLiteral(R"(&nbsp;&nbsp;" name="verif" onclick="RelPosObj();"></font></center>)"));
        line(15, "</td>");
        line(11, "</tr>");
        line(7, "</table>");
        line(2, R"(<p style="margin-top: 0; margin-bottom: 0">&nbsp;</p>)");
        // The frame the movable objects stay in: the plug-in is limited to it and dropObject
        // measures it. It must therefore enclose both the place the objects start from and the
        // reference picture.
        line(2, R"(<div id="cadre" class="cadre">)");
        // Stays empty in the markup; the script at the end fills it with the movable objects once
        // the page is loaded.
        line(2, R"(<div id="item"></div>)");
        line(2, R"(<div id="boxcontent">)");
        line(2, "</div>");
        line(2, "<br />");
        line(5, R"(<div id="image">)");
        // Written before the picture but placed absolutely, so the fixed objects take no room and
        // the picture starts at the top of the block.
        for (int k = 0; k < p.FixedObjects.size(); ++k)
            fixedBlock(k);
        line(7, QStringLiteral(R"(<table border="0" cellpadding="0" cellspacing="0" width=")") + width10() +
                    QStringLiteral(R"(">)"));
        line(11, "<tr>");
        // Only the width is given, so the browser works out the height from the picture's own
        // proportions. Places in page pixels therefore hold only at this width.
        line(15, QStringLiteral(R"(<td><img border="0" src="img/)") +
                     HtmlText(names.reference(in.referenceName)) + QStringLiteral(R"(" width=")") + width() +
                     QStringLiteral(R"(" name="imgRef" id="imgRef">)"));
        line(15, "</td>");
        line(11, "</tr>");
        line(7, "</table>");
        line(5, "</div>");
        line(2, "</div>");
        line(2, "</center>");
        line(2, "</td></tr></table>");
        line(2, "<script>");
        // Must be in the same script as the pep call below, which passes grabObject and dropObject
        // by name.
        dragFunctions();
        line(4, "$(function()");
        line(8, "{");
        // The order of the next steps matters. The objects are put in first, because the player
        // call and the drag call each pick up just the elements present at that moment: an object
        // added later would have neither a dressed-up player nor dragging.
        line(8, R"($("#item").append(Param_Objets());)");
        if (in.media) {
            line(8, "if ((Platform.video) && (Platform.audio))");
            line(12, "{");
            line(16, "$('audio,video').mediaelementplayer({features:['playpause','volume','progress']});");
            line(12, "}");
        }
        // Without CSS translation the plug-in moves an object through left and top, the same
        // properties dropObject sets at the release; a translation left on the object would be
        // added to them.
        line(8, "$('.dpl').pep({ useCSSTranslation: false, constrainTo: '#cadre', shouldEase: false,");
        line(12, "initiate: grabObject, stop: dropObject })");
        line(8, "});");
        line(2, "</script>");
        line(0, "</body>");
        line(0, "</html>");
    }

    // The drag plug-in moves an object once per drawn picture, by the
    // pointer's last move, and after the release glides it on at the speed of
    // the last moves: a quick drag left the object short of the pointer, or
    // threw it to the edge of the picture. So at the release the object is
    // put where the pointer carried the point it was taken by (kept inside
    // #cadre, as the plug-in keeps it), and it does not glide. While an
    // object is dragged the text objects' frames take no pointer events: a
    // quick move carries the pointer onto a frame, whose own page would take
    // the release and leave the object stuck to the pointer.
    void dragFunctions() {
        line(4, "function pointerAt(ev)");
        line(8, "{");
        line(8, "var e = ev.originalEvent || ev;");
        // A release by touch has no finger left in the list of current touches, so the point is
        // read from changedTouches. A mouse event has no such list and serves as the point itself.
        line(8, "var t = e.changedTouches && e.changedTouches.length ? e.changedTouches[0] : e;");
        line(8, "return { x: t.pageX, y: t.pageY };");
        line(8, "}");
        line(4, "function grabObject(ev, pep)");
        line(8, "{");
        line(8, "$('iframe').css('pointer-events', 'none');");
        // Keeps both the pointer and the object's place at the moment of the grab, so dropObject
        // needs only the difference between two pointer positions and not where in the object it
        // was taken.
        line(8, "$.data(pep.el, 'grab', { pointer: pointerAt(ev), place: pep.$el.position() });");
        line(8, "}");
        line(4, "function dropObject(ev, pep)");
        line(8, "{");
        // Stands before the check for a stored grab, so the frames take pointer events again even
        // when there is nothing to place.
        line(8, "$('iframe').css('pointer-events', '');");
        line(8, "var grab = $.data(pep.el, 'grab');");
        line(8, "if (!grab) return;");
        line(8, "var at = pointerAt(ev), bounds = $('#cadre');");
        // The object moves by as much as the pointer did: taken at left 100 with the pointer at
        // 250 and released at 400, it lands at 100 + 400 - 250 = 250.
        line(8, "var left = grab.place.left + at.x - grab.pointer.x, top = grab.place.top + at.y - "
                "grab.pointer.y;");
        // Keeps the whole object inside the frame: with a frame 600 wide and an object 125 wide,
        // left ends between 0 and 475. The outer Math.max decides last, so an object larger than
        // the frame sits at 0 and not at a negative place.
        line(8, "pep.$el.css({ left: Math.max(0, Math.min(bounds.width() - pep.$el.outerWidth(), left)),");
        line(15, "top: Math.max(0, Math.min(bounds.height() - pep.$el.outerHeight(), top)) });");
        line(8, "}");
    }

    void soundtrack() {
        const QString& n = p.AudioFile;
        const QString x = shell::GetFileExtension(n);
        // The Flash fallback plays the stored file by its full published name, while the sources
        // add each format's extension to the base. Both are escaped once here and used as they are
        // below.
        const QString s = HtmlText(names.media(n));
        const QString b = HtmlText(names.mediaBase(n));
        const bool held = holdsMedia(in, n);
        const bool audio = shell::IsAudioFileName(n);
        const bool video = x == QLatin1String("mp4") || x == QLatin1String("webm") ||
                           x == QLatin1String("ogv") || x == QLatin1String("flv");
        // A file of neither kind gets no rows, so it can only be played through the Flash object,
        // and only if the page holds it.
        const QList<int> rows = audio || video ? ExistingMediaRows(n, !audio, in) : QList<int>();
        // No player for a soundtrack the page goes without.
        if (rows.isEmpty() && !held) return;
        line(17, "<br /><center>");
        if (audio) {
            line(17, playerOpening(false, QStringLiteral("300px"), QStringLiteral("16px"), b));
            for (int row : rows)
                line(19, sourceLine(b, row));
            // Goes inside the audio element, after the sources: a browser that knows the element
            // ignores this content, an older one shows it in place of the player.
            if (held) line(19, flashLine(QStringLiteral("300"), QStringLiteral("17"), s, QString()));
            line(17, "</audio>");
        } else {
            // Without a playable format no video element is opened, and the Flash object stands
            // alone. Inside an element without sources a current browser would show an empty
            // player and hide it. The closing tag below depends on the same test.
            if (!rows.isEmpty())
                line(17, playerOpening(true, QStringLiteral("300px"), QStringLiteral("225px"), b));
            for (int row : rows)
                line(19, sourceLine(b, row));
            if (held)
                line(19, flashLine(QStringLiteral("300"), QStringLiteral("225"), s, QStringLiteral("true")));
            if (!rows.isEmpty()) line(17, "</video>");
        }
        line(17, "</center><br />");
    }

    void fixedBlock(int k) {
        const FixedObject& o = p.FixedObjects[k];
        const QString open = QStringLiteral(R"(<div id="objRef)") + num(k) + QStringLiteral(R"(">)");
        // The block is still written, because the style rule for this number exists and the
        // numbers of the other blocks must not move.
        if (leftOut(o)) {
            line(7, open);
            line(7, "</div>");
            return;
        }
        const bool picture = o.Kind == QLatin1String("img");
        // Pictures and media are published in different folders and so have separate lists of
        // names; the kind has to choose the right one.
        const QString s = HtmlText(picture ? names.picture(o.Content) : names.media(o.Content));
        const QString b = HtmlText(names.mediaBase(o.Content));
        if (o.Kind == QLatin1String("txt")) {
            line(7, open);
            // Only the first part is text to show. The colour and size behind it have already gone
            // into the style rule for this number.
            line(9, EditorMarkupText(o.Content.split(kFixedTextSeparator).value(0)));
            line(7, "</div>");
        } else if (o.Kind == QLatin1String("img")) {
            // Limits the longer side to 120 pixels and lets the browser work out the other: 400 by
            // 300 gets width 120, 300 by 400 gets height 120. A square picture, or one that cannot
            // be measured because no callback is set, takes the height.
            const QSize size = in.measure ? in.measure(shell::BareFileName(o.Content)) : QSize();
            const QString sizeText = size.height() < size.width() ? QStringLiteral(R"( width="120px")")
                                                                  : QStringLiteral(R"( height="120px")");
            line(7, open);
            // A click hands the enlarged view both the picture's address and the id of this block.
            line(9, QStringLiteral(R"(<img src="img/)") + s + u'"' + sizeText +
                        QStringLiteral(R"( onClick="lightbox_on('img/)") + s + QStringLiteral("','objRef") +
                        num(k) + QStringLiteral(R"(');">)"));
            line(7, "</div>");
        } else if (o.Kind == QLatin1String("aud")) {
            line(7, open);
            line(9, playerOpening(false, QStringLiteral("120px"), QStringLiteral("16px"), b));
            for (int row : ExistingMediaRows(o.Content, false, in))
                line(11, sourceLine(b, row));
            if (holdsMedia(in, o.Content))
                line(11, flashLine(QStringLiteral("120"), QStringLiteral("20"), s, QStringLiteral("false")));
            line(9, "</audio>");
            line(7, "</div>");
        } else if (o.Kind == QLatin1String("vid")) {
            line(7, open);
            const QList<int> rows = ExistingMediaRows(o.Content, true, in);
            // As for the soundtrack, the element is opened only when it has sources, and closed
            // under the same condition.
            if (!rows.isEmpty())
                line(9, playerOpening(true, QStringLiteral("120px"), QStringLiteral("120px"), b));
            for (int row : rows)
                line(11, sourceLine(b, row));
            if (holdsMedia(in, o.Content))
                line(11, flashLine(QStringLiteral("120"), QStringLiteral("120"), s, QStringLiteral("true")));
            if (!rows.isEmpty()) line(9, "</video>");
            line(7, "</div>");
        }
    }
};

// The spec of a text object without its end mark ".htm", cut at "$$": text,
// background colour, text colour. A ".htm" inside the text is the author's.
QStringList textObjectParts(const QString& spec) {
    // There may be fewer than three parts, so callers read them with value(), which gives an empty
    // string for a missing one.
    QStringList parts = TextSpecBody(spec).split(QStringLiteral("$$"));
    for (QString& part : parts)
        part.remove(kCrLf);
    return parts;
}

// The height, in pixels, the text page's paragraph takes in its frame: each
// of its lines 11 pixels high (the page's font size at a line height of
// 100 %), a line longer than about 24 characters wrapped in the frame's 114
// pixels, and 2 pixels of padding above and below. An empty text takes none.
long long TextPageHeight(const QString& spec) {
    // Reads the text through the same split as BuildTextObjectPage, so the height is worked out
    // for exactly the text the frame shows.
    const QString text = textObjectParts(spec).value(0);
    if (text.isEmpty()) return 0;
    static const QRegularExpression lineBreak(QStringLiteral("<br ?/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The tags for bold, italic and underline take no room on the screen, so they are removed
    // before the characters are counted.
    static const QRegularExpression styling(QStringLiteral("</?[biu]>"),
                                            QRegularExpression::CaseInsensitiveOption);
    constexpr qsizetype kCharactersPerLine = 24;
    long long lines = 0;
    for (QString line : text.split(lineBreak)) {
        line.remove(styling);
        // Rounds up to whole lines: 50 characters give (50 + 23) / 24 = 3. An empty line between
        // two breaks would give 0 but still takes its height, hence at least 1.
        lines += std::max<qsizetype>(1, (line.size() + kCharactersPerLine - 1) / kCharactersPerLine);
    }
    // Two short lines need 2 * 11 + 4 = 26 pixels, the 4 being the padding above and below.
    return 11 * lines + 4;
}

} // namespace

// The conversion runs over the whole page at once, so names, titles and texts need no treatment of
// their own for characters outside the page's character set.
QString BuildExercisePage(const ExerciseProject& project, const ExercisePageInputs& inputs) {
    return AnsiCharacterReferences(PageWriter(project, inputs).build());
}

namespace {

// The entry of movable object i, numbered number on the page, with the
// page's list of names worked out once for all its entries.
QString ObjectEntry(const ExerciseProject& p, int i, int number, const ExercisePageInputs& in,
                    const shell::PageFileNames& names) {
    const MobileObject& object = p.MobileObjects[i];
    // The name is prepared in two ways: this form goes into the alt and title attributes, the
    // tooltip's form into a script string inside an attribute. They are not interchangeable.
    const QString t = ObjectNameAttribute(object.Name);
    const QString& n = object.File;
    const QString tooltip =
        p.ImgAlt == QLatin1String("vrai")
            ? QStringLiteral(R"( onmouseover="Tip(')") + ObjectNameTooltip(object.Name) +
                  QStringLiteral(R"(', SHADOW, true, PADDING, 4, BGCOLOR, '#FFFFCC', FONTCOLOR, )"
                                 R"-('#800000');" onmouseout="UnTip()")-")
            : QString();
    const QString id = num(number);
    // Frames and players use the mouse themselves, so the object is taken by the small cursor
    // picture above them. The span as a whole has the class dpl, so what it contains moves along;
    // a picture object needs no handle and carries the class itself.
    const QString handle = QStringLiteral(R"(<span class="media dpl" id="objet)") + id + u'"' + tooltip +
                           QStringLiteral(R"(><img src="img/cursor.gif"><br/>)");
    QString markup, width, height;
    switch (MobileObjectKind(n)) {
    case ObjectKind::Picture: {
        const QSize size = in.measure ? in.measure(shell::BareFileName(n)) : QSize();
        double w = size.width(), h = size.height();
        // A fixed size scales the other side to keep the proportions: 400 by 200 with FixedWidth
        // 200 becomes 200 by 100. If FixedHeight is 50 as well, it is applied to that result and
        // gives 100 by 50, so the height has the last word. A side of 0 skips the division.
        if (p.FixedWidth != 0) {
            if (w != 0) h = std::floor(h / w * p.FixedWidth);
            w = p.FixedWidth;
        }
        if (p.FixedHeight != 0) {
            if (h != 0) w = std::floor(w / h * p.FixedHeight);
            h = p.FixedHeight;
        }
        // The sides are cut to whole pixels here, so the img attributes and the entry's own width
        // and height start from the same numbers.
        const long long W = static_cast<long long>(w), H = static_cast<long long>(h);
        markup = QStringLiteral(R"(<img class="dpl" id="objet)") + id + QStringLiteral(R"(" name="objet)") +
                 id + QStringLiteral(R"(" src="img/)") + HtmlText(names.picture(n)) +
                 QStringLiteral(R"(" width=")") + num(W) + QStringLiteral(R"(" height=")") + num(H) +
                 QStringLiteral(R"(" alt=")") + t + QStringLiteral(R"(" title=")") + t + u'"' + tooltip +
                 u'>';
        width = num(W + 5);
        height = num(H + 5);
        break;
    }
    case ObjectKind::Text: {
        // Estimates the lines from the length of the whole stored text at 24 characters a line,
        // rounding up for a part line: 80 characters give 60 / 24 + 0.5 = 3 lines, or 48 pixels. A
        // very short text can come out at 0, and the height worked out from the text itself then
        // decides.
        const double lines = std::nearbyint((static_cast<double>(n.size()) - 20.0) / 24.0 + 0.5);
        // The count of characters undersizes a text of short lines: the frame
        // then takes the text's own height, so no line hides behind a scroll
        // bar.
        const QString h = num(std::max(16 * static_cast<long long>(lines), TextPageHeight(n)));
        // The frame's address is looked up by the project index i, not by the page number. If
        // object 0 is left out, object 1 becomes objet0 on the page but still shows the frame page
        // kept under index 1.
        markup = handle + QStringLiteral(R"(<iframe width="118" height=")") + h +
                 QStringLiteral(R"(" src=")") + HtmlText(names.handed(shell::PageFolder::Html, frameKey(i))) +
                 QStringLiteral(R"("></iframe>)");
        width = QStringLiteral("125");
        height = h;
        break;
    }
    case ObjectKind::Audio: {
        // Carried only with some media file (PageObjects).
        const QString s = HtmlText(names.media(n)), b = HtmlText(names.mediaBase(n));
        markup = handle + playerOpening(false, QStringLiteral("120px"), QStringLiteral("16px"), b);
        for (int row : ExistingMediaRows(n, false, in))
            markup += sourceLine(b, row);
        if (holdsMedia(in, n))
            markup += flashLine(QStringLiteral("120"), QStringLiteral("20"), s, QStringLiteral("false"));
        markup += QStringLiteral("</audio>");
        width = QStringLiteral("125");
        height = QStringLiteral("55");
        break;
    }
    case ObjectKind::Video: {
        const QString s = HtmlText(names.media(n)), b = HtmlText(names.mediaBase(n));
        const QList<int> rows = ExistingMediaRows(n, true, in);
        const QString player = holdsMedia(in, n) ? flashLine(QStringLiteral("120"), QStringLiteral("90"), s,
                                                             QStringLiteral("true"))
                                                 : QString();
        // With no format for the video element the Flash object is the whole player. It is not
        // empty here, because PageObjects has already dropped a video that has neither.
        if (rows.isEmpty()) {
            markup = handle + player;
        } else {
            markup = handle + playerOpening(true, QStringLiteral("120px"), QStringLiteral("90px"), b);
            for (int row : rows)
                markup += sourceLine(b, row);
            markup += player + QStringLiteral("</video>");
        }
        width = QStringLiteral("125");
        height = QStringLiteral("125");
        break;
    }
    }
    // The page's script cuts each entry at every bar: a bar of a name or a
    // file name would end the markup there and leave the object without its
    // frame, picture or player. Its character reference reads the same in
    // text and attribute values.
    markup.replace(u'|', QLatin1String("&#124;"));
    // The entry is a single-quoted script string.
    return u'\'' + id + u'|' + ScriptString(markup) + u'|' + width + u'|' + height + u'\'';
}

} // namespace

// Gives the project indexes of the objects the page carries, in project order. The position in
// this list is the number an object has on the page, so whatever deals with carried objects should
// take them from here and not test the files again. Text objects are carried in every case, as
// they need no file.
QList<int> PageObjects(const ExerciseProject& project, const ExercisePageInputs& inputs) {
    QList<int> objects;
    for (int i = 0; i < project.MobileObjects.size(); ++i) {
        const QString& file = project.MobileObjects[i].File;
        const ObjectKind kind = MobileObjectKind(file);
        // The kind comes from the stored file name and also tells mediaLeftOut which rows of the
        // media tables to look for.
        if ((kind == ObjectKind::Audio || kind == ObjectKind::Video) &&
            mediaLeftOut(inputs, file, kind == ObjectKind::Video))
            continue;
        // Nor a picture object whose picture the page goes without (missing,
        // a link, not a picture): the author is told the page is made
        // without it, and the learner is not asked to place what she
        // cannot see.
        if (kind == ObjectKind::Picture && inputs.picturesLeftOut.contains(shell::BareFileName(file)))
            continue;
        objects << i;
    }
    return objects;
}

QString ObjectEntry(const ExerciseProject& p, int i, const ExercisePageInputs& in) {
    // The page number is the object's position among the carried ones. An object that is left out
    // has none, indexOf gives -1, and the caller gets an empty string instead of an entry.
    const int number = int(PageObjects(p, in).indexOf(i));
    if (number < 0) return {};
    // Works out the list of names again for this single entry. For a whole page BuildParamObjList
    // does it once and passes the list on.
    return ObjectEntry(p, i, number, in, ExercisePageNames(p, in.pageBase, in.referenceName));
}

// Convenience form for a caller without a list of names. One that already has the list should pass
// it to the other form, so that everything written for the page uses the same names.
QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs) {
    return BuildParamObjList(project, inputs,
                             ExercisePageNames(project, inputs.pageBase, inputs.referenceName));
}

QString BuildParamObjList(const ExerciseProject& project, const ExercisePageInputs& inputs,
                          const shell::PageFileNames& names) {
    QStringList entries;
    // The count of entries before the new one is added is its number, which gives the same
    // numbering as the positions in PageObjects: with object 1 of four left out, objects 0, 2 and
    // 3 become 0, 1 and 2.
    for (int i : PageObjects(project, inputs))
        entries << ObjectEntry(project, i, int(entries.size()), inputs, names);
    return AnsiCharacterReferences(entries.join(u','));
}

// Settles the name of each file of the page. It looks only at the project and the two names given,
// not at what exists on disk, so separate calls with the same arguments agree. The order counts:
// the page's own files are reserved first, then the author's files are handed their names around
// them.
shell::PageFileNames ExercisePageNames(const ExerciseProject& project, const QString& pageBase,
                                       const QString& referenceName) {
    using shell::PageFolder;
    shell::PageFileNames names;
    // The folder names img and media are reserved too, since they lie beside the page and a file
    // of that name would stand in their way.
    for (const QString& own : {QStringLiteral("img"), QStringLiteral("media"),
                               pageBase + QStringLiteral(".htm"), pageBase + QStringLiteral(".js")})
        names.reserve(PageFolder::Html, own);
    // Takes the full set with the media files even for a page without media, so the published
    // names do not change when a sound or video is added or removed.
    for (const shell::ElementFile& file : ExerciseElementFiles(true, project.Langue))
        names.reserve(file.subfolder.isEmpty() ? PageFolder::Html : PageFolder::Img, file.name);
    if (!referenceName.isEmpty()) names.handReference(referenceName);
    // The document gets its name even if the page turns out to go without it; whether the button
    // appears is decided in helpButton.
    if (const QString help = shell::BareFileName(project.DocumentOrigBouton); !help.isEmpty())
        names.hand(PageFolder::Html, kHelpKey, shell::MakeSafeFileName(help));
    for (qsizetype i = 0; i < project.MobileObjects.size(); ++i) {
        const MobileObject& object = project.MobileObjects[i];
        if (MobileObjectKind(object.File) != ObjectKind::Text) continue;
        // A learner's disk may refuse long names; the frame's address must
        // not need escaping.
        QString stem = platform::asciiTransliterated(shell::MakeSafeFileName(object.Name));
        // Whatever is left after the transliteration and is not a letter, a digit, a dot, an
        // underscore or a hyphen becomes an underscore, spaces and percent signs included.
        for (QChar& c : stem)
            if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-') c = u'_';
        // Cut before the extension is added, so that a long name cannot lose its ".htm".
        stem.truncate(kTextPageStemLength);
        // A name with nothing usable left would otherwise give a page called just ".htm".
        if (stem.isEmpty()) stem = QStringLiteral("texte");
        names.hand(PageFolder::Html, frameKey(i), stem + QStringLiteral(".htm"));
    }
    if (!shell::BareFileName(project.strBackgroundImage).isEmpty())
        names.handPicture(project.strBackgroundImage);
    if (!shell::BareFileName(project.AudioFile).isEmpty()) names.handMedia(project.AudioFile);
    // Text objects are passed over here, as their frame pages got their names above. Pictures and
    // sounds the page may later go without are named all the same.
    for (const MobileObject& object : project.MobileObjects) {
        if (shell::BareFileName(object.File).isEmpty()) continue;
        switch (MobileObjectKind(object.File)) {
        case ObjectKind::Audio:
        case ObjectKind::Video:
            names.handMedia(object.File);
            break;
        case ObjectKind::Picture:
            names.handPicture(object.File);
            break;
        case ObjectKind::Text:
            break;
        }
    }
    for (const FixedObject& object : project.FixedObjects) {
        // A text object usually gets past this check as well, but neither branch below takes it,
        // so its content is not published as a file name.
        if (shell::BareFileName(object.Content).isEmpty()) continue;
        if (object.Kind == QLatin1String("img"))
            names.handPicture(object.Content);
        else if (object.Kind == QLatin1String("aud") || object.Kind == QLatin1String("vid"))
            names.handMedia(object.Content);
    }
    return names;
}

QString PublishedHelpDocument(const shell::PageFileNames& names, const QString& stored) {
    const QString name = names.handed(shell::PageFolder::Html, kHelpKey);
    // If the list holds no help document, the name is made directly from the stored one, so the
    // caller still gets a usable address.
    return name.isEmpty() ? shell::MakeSafeFileName(shell::BareFileName(stored)) : name;
}

// Gives one entry for each movable object, in project order, so the result can be read with the
// same index as MobileObjects. Objects that are not texts have no frame page handed to them and
// keep their position with an empty entry.
QStringList TextObjectPageNames(const ExerciseProject& project, const QString& pageBase) {
    const shell::PageFileNames names = ExercisePageNames(project, pageBase, {});
    QStringList frames;
    for (qsizetype i = 0; i < project.MobileObjects.size(); ++i)
        frames << names.handed(shell::PageFolder::Html, frameKey(i));
    return frames;
}

QString PlayerLanguage(const QString& langue) {
    if (langue == QLatin1String("Anglais")) return QStringLiteral("en");
    if (langue == QLatin1String("Allemand")) return QStringLiteral("de");
    // French serves for any other value, an empty one included, so there is always a translation
    // file to name.
    return QStringLiteral("fr");
}

// Lists the fixed files the page needs. An empty subfolder means beside the page, otherwise the
// file belongs in img; ExercisePageNames reads the list in the same way to reserve the names. A
// new script, style sheet or picture used by the page has to be added here too.
QList<shell::ElementFile> ExerciseElementFiles(bool media, const QString& langue) {
    const QString img = QStringLiteral("img");
    QList<shell::ElementFile> files{
        {QStringLiteral("ptrouge.gif"), img},  {QStringLiteral("cursor.gif"), img},
        {QStringLiteral("schatten.png"), img}, {QStringLiteral("schatten2.png"), img},
        {QStringLiteral("jquery_min.js"), {}}, {QStringLiteral("wz_tooltip.js"), {}}};
    if (!media) return files;
    for (const char* name : {"mediaelement.js", "mediaelement.css", "player.swf"})
        files.append({QString::fromLatin1(name), {}});
    // Chosen by the same two calls as the script line in the page's head, so the file supplied is
    // the one the page loads.
    files.append({shell::PlayerTranslationFile(PlayerLanguage(langue)), {}});
    for (const char* picture :
         {"controls-wmp-bg.png", "background.png", "bigplay.png", "bigplay.svg", "controls.png",
          "controls.svg", "controls-playlist.png", "controls-ted.png", "controls-wmp.png", "loading.gif"})
        files.append({QString::fromLatin1(picture), img});
    return files;
}

QString BuildTextObjectPage(const QString& spec) {
    const QStringList parts = textObjectParts(spec);
    QString page;
    auto line = [&page](const QString& text) { page += text + kCrLf; };
    line(QStringLiteral("<!DOCTYPE html>"));
    line(QStringLiteral(R"(<html lang="fr">)"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral(R"(<style type="text/css">)"));
    // The background is the second part of the stored text and the text colour the third. value()
    // makes a missing part empty, and CssColour is then given an empty string.
    line(QStringLiteral("body {background-color:#") + CssColour(parts.value(1), QStringLiteral("FFFFFF")) +
         QStringLiteral("; margin: 0px; padding:0px;}"));
    // TextPageHeight counts on the font size of 11 pixels, the line height of 100 % and the
    // padding of 2 pixels written here. If one of them changes, its figures must change too, or
    // the frame no longer fits its text.
    line(
        QStringLiteral(R"(p {font-family: "Times New Roman", Times, Arial, serif; font-size:11px; color:#)") +
        CssColour(parts.value(2), QStringLiteral("000000")) +
        QStringLiteral("; text-align:center; line-height:100%; padding:2px; margin:0;}"));
    line(QStringLiteral("</style>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<p>") + EditorMarkupText(parts.value(0)) + QStringLiteral("</p>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    return AnsiCharacterReferences(page);
}

} // namespace vellumo::exercise
