/*
 * Fills presentation projects with fixed sample data and supplies the media that go with them. A
 * fixture is picked by name: FillPageFixture writes the shared settings first, then the chosen
 * branch overrides some and appends zones and points. PageFixtureMediaFiles and
 * PageFixtureMediaBytes are keyed separately, by fixture name and by file name, so the media names
 * in the zones and in the set have to be kept equal by hand. Nothing is cached; a caller passes in
 * a fresh project and gets it changed in place.
 */
#include "pagefixtures.h"

#include "presentation/editor/zonemerge.h"
#include "sounds.h"

#include <algorithm>

namespace vellumo::testing {

using presentation::PresentationPoint;
using presentation::PresentationProject;
using presentation::PresentationZone;

namespace {

// Sets plain values only and leaves Zones, Points, PageWeb, ZoneTexte and strBackgroundImage
// alone. Numbers and colours are held as text, the colours as six hex digits without a leading #.
void commonParameters(PresentationProject& p) {
    p.strFolderName = QStringLiteral("/home/prof/Visites");
    p.strTitre = QStringLiteral("Visite de l'église");
    p.strContent = QStringLiteral("Visite de l'église");
    p.strAffiche = QStringLiteral("L'église Saint-Jean");
    p.ImageFile = QStringLiteral("IMG_0001.JPG");
    p.ValLargeur = QStringLiteral("480");
    p.ValHauteur = QStringLiteral("320");
    p.PictureFond = QStringLiteral("FFFFEE");
    p.BaloonSize = QStringLiteral("14");
    p.BaloonTextColor = QStringLiteral("000080");
    p.FonBulle = QStringLiteral("FFFFE1");
    p.BaloonBold = QStringLiteral("font-weight:bold;");
    p.TitelPlacement = QStringLiteral("center");
    p.TitelSize = QStringLiteral("24");
    p.TitelColor = QStringLiteral("663300");
    p.TitelBold = QStringLiteral("font-weight:bold;");
    p.TitelItalic = QStringLiteral("font-style:italic;");
    p.LargeurBulle = QStringLiteral("250");
}

// Texts stand here as the HTML the converter makes of them, with the quotes,
// font tags and end tags that the escapings deal with.
PresentationZone churchZone(const QString& media) {
    // The values follow the member order of PresentationZone. The outline is a flat x,y list that
    // ends on its first point: 40,40 to 200,160 is the 160 by 120 rectangle that referencePicture
    // draws at 40,40, so moving one means moving the other.
    return PresentationZone{
        QStringLiteral("L'église"), QStringLiteral("40,40,200,40,200,160,40,160,40,40"),
        QStringLiteral("Zone Église.png"),
        QStringLiteral("<b>Le chœur</b> <font size=2>date du</font> XII<sup>e</sup> siècle, dit \"roman\"."),
        media};
}

PresentationZone towerZone() {
    // The title carries a line break, quotes and a backslash, while picture, text and media are
    // empty, so this zone also covers the case of a zone with nothing but a title. Its outline
    // matches the 160 by 220 rectangle drawn at 260,60.
    return PresentationZone{QStringLiteral("Tour nord\r\net \"sud\" \\ 1150"),
                            QStringLiteral("260,60,420,60,420,280,260,280,260,60"), QString(), QString(),
                            QString()};
}

// Coordinates are stored as decimal text, 300 becoming "300". The name and text bytes are read as
// UTF-8, which the accented literals rely on.
void addPoint(PresentationProject& p, const char* name, int x, int y, const char* text) {
    p.Points.append(PresentationPoint{QString::fromUtf8(name), QString::number(x), QString::number(y),
                                      QString::fromUtf8(text)});
}

} // namespace

// The list also feeds the usage message of the fixture program. FillPageFixture accepts more names
// than these, so a new fixture does not appear here by itself.
QStringList PageFixtureNames() {
    return {QStringLiteral("infobulles"), QStringLiteral("colonne-g"), QStringLiteral("colonne-d"),
            QStringLiteral("sans-zones")};
}

// Zones and points are appended, never cleared, so filling the same project twice would pile them
// up. Names are compared exactly, case included.
bool FillPageFixture(PresentationProject& p, const QString& name) {
    commonParameters(p);
    if (name == QLatin1String("infobulles")) {
        p.PageWeb = QStringLiteral("/home/prof/Visites/Visite Guidée.htm");
        p.ZoneTexte.clear();
        // The media name has to equal the one PageFixtureMediaFiles returns for this fixture, as
        // the page's media lookup tests for membership in that set.
        p.Zones.append(churchZone(QStringLiteral("Clip.wav")));
        p.Zones.append(towerZone());
        addPoint(p, "Puits \\ citerne", 300, 200, "Eau <i>potable</i> (\"source\")");
        addPoint(p, "L'autel", 100, 250, "");
        return true;
    }
    if (name == QLatin1String("colonne-g")) {
        p.PageWeb = QStringLiteral("C:\\Cours\\Plan G.htm");
        p.ZoneTexte = QStringLiteral("G");
        p.strBackgroundImage = QStringLiteral("Fond Bleu.JPG");
        p.Zones.append(churchZone(QStringLiteral("Son.wav")));
        p.Zones.append(towerZone());
        addPoint(p, "L'autel", 100, 250, "");
        // Right of x2 = W on the page when the column is on the left.
        addPoint(p, "Clocher", 400, 100, "<b>XII<sup>e</sup></b> siècle");
        return true;
    }
    if (name == QLatin1String("colonne-d")) {
        p.PageWeb = QStringLiteral("plan-d.htm");
        p.ZoneTexte = QStringLiteral("D");
        p.Zones.append(churchZone(QStringLiteral("Film.flv")));
        p.Zones.append(towerZone());
        addPoint(p, "Puits", 300, 200, "");
        return true;
    }
    // Texts that would run script if any place of the page took them as
    // markup or code; each sets window.pwned to its number. Only made through
    // the project file (--project), so its texts are converted as stored.
    if (name == QLatin1String("hostile")) {
        // These assignments replace values from commonParameters, so they only work after that
        // call.
        p.PageWeb = QStringLiteral("hostile.htm");
        p.ZoneTexte.clear();
        p.strTitre = QStringLiteral("</title><script>window.pwned=1</script>");
        p.strContent = QStringLiteral("\"><script>window.pwned=2</script>");
        p.strAffiche = QStringLiteral("<img src=x onerror=\"window.pwned=3\">");
        p.FonBulle = QStringLiteral("FFF');window.pwned=4;('");
        p.BaloonTextColor = QStringLiteral("000');window.pwned=5;('");
        p.PictureFond = QStringLiteral("FFF;}</style><script>window.pwned=6</script>");
        p.TitelPlacement = QStringLiteral("center onmouseover=window.pwned=7");
        p.TitelSize = QStringLiteral("16px;}</style><script>window.pwned=8</script>");
        p.BaloonBold = QStringLiteral("\"><script>window.pwned=9</script>");
        p.Zones.append(PresentationZone{
            QStringLiteral("<img src=x onerror=window.pwned=10>');window.pwned=11;('"),
            QStringLiteral("40,40,200,40,200,160,40,160,40,40"), QStringLiteral("Zone Église.png"),
            QStringLiteral(
                "<img src=x onerror=window.pwned=12> &lt;b&gt; <img border=0 src=img/zone_eglise.png "
                "width=40 />"),
            QString()});
        addPoint(p, "<img src=x onerror=window.pwned=13>", 300, 200,
                 "</script><script>window.pwned=14</script>");
        return true;
    }
    // Two squares merged into one zone, as the editor's merge joins them,
    // with a third zone between the two parts. Only made through the
    // project file (--project).
    if (name == QLatin1String("fusion")) {
        p.PageWeb = QStringLiteral("fusion.htm");
        p.ZoneTexte.clear();
        // The squares span 40 to 120 both ways, and 280 to 360 by 200 to 280. The boat, at 170 to
        // 230 by 140 to 210, touches neither but lies inside the box around both, so treating the
        // merged zone as its bounding box would cover it.
        p.Zones.append(PresentationZone{
            QStringLiteral("Les deux bancs"),
            presentation::MergeOutlines(QStringLiteral("40,40,120,40,120,120,40,120,40,40"),
                                        QStringLiteral("280,200,360,200,360,280,280,280,280,200")),
            QString(), QStringLiteral("Deux bancs de sable."), QString()});
        p.Zones.append(PresentationZone{QStringLiteral("Le bateau"),
                                        QStringLiteral("170,140,230,140,230,210,170,210,170,140"), QString(),
                                        QStringLiteral("Un bateau entre les bancs."), QString()});
        return true;
    }
    // Two zones whose sounds' names fold into one safe name ("Été.wav" and
    // "ete.wav"): each must keep its own sound in the page. Only made
    // through the project file (--project).
    if (name == QLatin1String("noms")) {
        p.PageWeb = QStringLiteral("noms.htm");
        p.ZoneTexte = QStringLiteral("G");
        p.Zones.append(PresentationZone{QStringLiteral("L'été"),
                                        QStringLiteral("40,40,200,40,200,160,40,160,40,40"), QString(),
                                        QStringLiteral("Le son de l'été."), QStringLiteral("Été.wav")});
        p.Zones.append(PresentationZone{QStringLiteral("Le jardin"),
                                        QStringLiteral("260,60,420,60,420,280,260,280,260,60"), QString(),
                                        QStringLiteral("Le son du jardin."), QStringLiteral("ete.wav")});
        return true;
    }
    if (name == QLatin1String("sans-zones")) {
        p.PageWeb = QStringLiteral("Vide.htm");
        p.ZoneTexte = QStringLiteral("D");
        p.strBackgroundImage = QStringLiteral("Fond Bleu.JPG");
        return true;
    }
    // By now the shared settings have been written, so a project refused here is not untouched.
    return false;
}

// Fixtures whose zones name no media, and unknown names, give an empty set.
QSet<QString> PageFixtureMediaFiles(const QString& name) {
    if (name == QLatin1String("infobulles")) return {QStringLiteral("Clip.wav")};
    if (name == QLatin1String("colonne-g")) return {QStringLiteral("Son.wav")};
    if (name == QLatin1String("colonne-d")) return {QStringLiteral("Film.flv")};
    if (name == QLatin1String("noms")) return {QStringLiteral("Été.wav"), QStringLiteral("ete.wav")};
    return {};
}

QByteArray PageFixtureMediaBytes(const QString& mediaName) {
    // Film.flv therefore holds just these five bytes, enough for a file that only has to exist.
    if (!mediaName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) return QByteArrayLiteral("media");
    // É is U+00C9, above 0x7f, so "Été.wav" gets 8000 and "ete.wav" 4000.
    const bool accented =
        std::any_of(mediaName.begin(), mediaName.end(), [](QChar c) { return c.unicode() > 0x7f; });
    return SilentWave(accented ? 8000 : 4000);
}

} // namespace vellumo::testing
