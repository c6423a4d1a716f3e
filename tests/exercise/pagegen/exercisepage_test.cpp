#include "exercise/pagegen/createexercisepage.h"
#include "exercise/pagegen/exercisepage.h"
#include "exercise/pagegen/exercisescript.h"
#include "exercisesamples.h"

#include "platform/ansi.h"
#include "shell/webpage.h"
#include "testutil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::exercise;
using vellumo::testing::dataPath;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every option on: media of each kind, fixed objects of each kind, help, check.
void fillFullExercise(ExerciseProject& p) {
    DD_Declarations::ResetProject(p);
    p.PageWidth = 700;
    p.strFolderName = "/home/anne/ex";
    p.PageWeb = "/home/anne/ex/Mon Exercice.htm";
    p.strTitre = "Les animaux";
    p.strAffiche = "Qui fait quoi ?";
    p.strConsigne = "Range chaque animal.\r\nPuis vérifie.";
    p.ImageFile = "carte.bmp";
    p.strBackgroundImage = "Fond Été.jpg";
    p.TextBold = "font-weight:bold;";
    p.TextItalic = "font-style:italic;";
    p.TextUnderlined = "text-decoration:underline;";
    p.TitelBold = "bold";
    p.TitelItalic = "italic";
    p.TitelUnderline = "underlined";
    p.ImgAlt = "vrai";
    p.ImgTransparent = "vrai";
    p.Bouton = "Vrai";
    p.DocumentOrigBouton = "Aide élève.pdf";
    p.TexteBouton = "Besoin d'aide";
    p.Verif = "Vrai";
    p.PlacesX = "10,60,100,150,-1,-1,200,260";
    p.PlacesY = "20,70,30,80,-1,-1,40,90";
    p.AudioFile = "Chant.MP3";
    p.FixedWidth = 150;
    DD_Declarations::SetCheckLanguage(p);
    p.MobileObjects.append({"/src/chat.png", "chat.png", "l'chat"});
    p.MobileObjects.append(
        {"Bonjour le monde$$FFFFCC$$000080.htm", "Bonjour le monde$$FFFFCC$$000080.htm", "Texte 1"});
    p.MobileObjects.append({"/src/cri.mp3", "cri.mp3", "Cri"});
    p.MobileObjects.append({"/src/film.mp4", "film.mp4", "Film"});
    p.FixedObjects.append({"Nord<br />Sud\\\\FF0000\\\\9", "12", "30", "txt"});
    p.FixedObjects.append({"logo.png", "200", "5", "img"});
    p.FixedObjects.append({"bruit.mp3", "300", "10", "aud"});
    p.FixedObjects.append({"clip.flv", "400", "10", "vid"});
}

ExercisePageInputs inputsFor(const ExerciseProject& p, QSet<QString> media, QMap<QString, QSize> sizes) {
    ExercisePageInputs in;
    in.programTitle = "Vellumo";
    in.pageBase = ExercisePageBase(p);
    in.referenceName = "carte.png";
    in.media = ExerciseMediaFlag(p);
    in.mediaExists = [media](const QString& name) { return media.contains(name.toLower()); };
    in.measure = [sizes](const QString& name) { return sizes.value(name); };
    return in;
}

ExercisePageInputs fullInputs(const ExerciseProject& p) {
    return inputsFor(p,
                     {"chant.mp3", "chant.ogg", "cri.mp3", "cri.ogg", "film.mp4", "film.webm", "bruit.mp3",
                      "clip.webm", "clip.flv"},
                     {{"chat.png", QSize(200, 100)}, {"logo.png", QSize(50, 80)}});
}

// The golden file's bytes; with VELLUMO_UPDATE_GOLDENS set, writes them.
QByteArray golden(const QString& name, const QByteArray& actual) {
    const QString path = dataPath("exercise/" + name);
    if (qEnvironmentVariableIsSet("VELLUMO_UPDATE_GOLDENS")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(actual);
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString nodeEval(const QString& script) {
    QProcess node;
    node.start("node", {"-e", script});
    node.waitForFinished(20000);
    return QString::fromUtf8(node.readAllStandardOutput()) + QString::fromUtf8(node.readAllStandardError());
}

} // namespace

TEST(ExercisePage, FullAndMinimalPagesMatchTheirGoldens) {
    ExerciseProject full;
    fillFullExercise(full);
    const ExercisePageInputs in = fullInputs(full);
    const QByteArray page = vellumo::shell::PageFileBytes(BuildExercisePage(full, in));
    EXPECT_EQ(page, golden("full_page.htm", page));
    const QByteArray entries = vellumo::platform::toAnsi(BuildParamObjList(full, in));
    EXPECT_EQ(entries, golden("full_entries.txt", entries));
    const QByteArray text = vellumo::shell::PageFileBytes(BuildTextObjectPage(full.MobileObjects[1].File));
    EXPECT_EQ(text, golden("full_textobject.htm", text));
    EXPECT_TRUE(text.endsWith("</html>\r\n\r\n"));
    // The page, its script and its text page for a reviewer to open.
    const QString review = vellumo::testing::outputDir("exercise/full");
    vellumo::testing::writeBytes(review + "/" + in.pageBase + ".htm", page);
    vellumo::testing::writeBytes(review + "/" + TextObjectPageNames(full, in.pageBase)[1], text);
    vellumo::testing::writeBytes(
        review + "/" + in.pageBase + ".js",
        vellumo::shell::PageFileBytes(BuildExerciseScript(full, BuildParamObjList(full, in))));

    ExerciseProject minimal;
    DD_Declarations::ResetProject(minimal);
    minimal.PageWeb = "/w/exercice.htm";
    minimal.ImageFile = "ref.bmp";
    DD_Declarations::SetCheckLanguage(minimal);
    const QByteArray small =
        vellumo::shell::PageFileBytes(BuildExercisePage(minimal, inputsFor(minimal, {}, {})));
    EXPECT_EQ(small, golden("minimal_page.htm", small));
    EXPECT_FALSE(small.contains("mediaelement"));
    EXPECT_FALSE(small.contains("#objRef"));
}

TEST(ExercisePage, ShadeColorAndFontSizeToEm) {
    const std::tuple<const char*, int, const char*, const char*> shades[] = {
        {"FFE2B2", 2, "FFF4D4", "DDC090"},
        {"", 2, "", ""},
        {"zz09", 2, "FF2B", "0007"},
        {"e0", 1, "F1", "D0"}};
    for (const auto& [colour, amount, lighter, darker] : shades) {
        const auto [l, d] = ShadeColor(colour, amount);
        EXPECT_EQ(l, lighter) << colour;
        EXPECT_EQ(d, darker) << colour;
    }
    const std::pair<double, const char*> sizes[] = {
        {7.5, "0.65"}, {8.25, "0.67"}, {9, "0.76"},    {9.75, "0.813"}, {10.5, "0.89"}, {11.25, "0.92"},
        {6.75, ".57"}, {12, "1.02"},   {13.5, "1.14"}, {11.8, "1."},    {23.6, "2."},   {0, "."}};
    for (const auto& [size, factor] : sizes)
        EXPECT_EQ(FontSizeToEm(size), factor) << size;
}

TEST(ExercisePage, EntrySizes) {
    struct Case {
        const char* file;
        QSize picture;
        int fixedWidth, fixedHeight;
        const char* size; // "width|height" at the end of the entry
    } cases[] = {
        {"a.png", {200, 100}, 150, 0, "155|80"},
        {"a.png", {200, 100}, 0, 50, "105|55"},
        {"a.png", {200, 100}, 150, 100, "205|105"},
        {"a.png", {0, 0}, 0, 0, "5|5"},
        {"a.png", {0, 0}, 150, 0, "155|5"},
        {"$$FFFFFF$$000000.htm", {}, 0, 0, "125|0"},
        {"douze carac.$$FFFFFF$$000000.htm", {}, 0, 0, "125|16"},
        {"vingt-quatre caractères.$$FFFFFF$$000000.htm", {}, 0, 0, "125|32"},
        {"quarante-huit caractères, quarante-huit de plus.$$FFFFFF$$000000.htm", {}, 0, 0, "125|32"},
        {"quarante-neuf caractères, quarante-neuf de plus !$$FFFFFF$$000000.htm", {}, 0, 0, "125|48"},
        // Short lines take more room than their characters: 11 pixels each,
        // and 4 of padding.
        {"Haut<br />Nord<br />Est<br />Ouest<br />Sud<br />Bas$$FFFFFF$$000000.htm", {}, 0, 0, "125|70"},
        {"Haut<br /><br /><br /><b>Bas</b>$$FFFFFF$$000000.htm", {}, 0, 0, "125|48"},
        {"son.mp3", {}, 0, 0, "125|55"},
        {"film.flv", {}, 0, 0, "125|125"},
    };
    for (const Case& c : cases) {
        ExerciseProject p;
        DD_Declarations::ResetProject(p);
        p.FixedWidth = c.fixedWidth;
        p.FixedHeight = c.fixedHeight;
        p.MobileObjects.append({c.file, c.file, "x"});
        const QString entry = ObjectEntry(p, 0, inputsFor(p, {"son.mp3", "film.flv"}, {{c.file, c.picture}}));
        EXPECT_TRUE(entry.endsWith(QString("|") + c.size + "'")) << c.file << " " << entry.toStdString();
    }
}

TEST(ExercisePage, ScriptStructure) {
    ExerciseProject p;
    fillFullExercise(p);
    const QString entries = BuildParamObjList(p, fullInputs(p));
    const QString script = BuildExerciseScript(p, entries);
    const QStringList lines = script.split(kCrLf);
    const QStringList block1 = PepPluginBlock().split(u'\n');
    EXPECT_EQ(lines[0], ";(function ( $, window, undefined ) {");
    EXPECT_EQ(lines[block1.size() - 1], "}(jQuery, window));");
    EXPECT_EQ(lines[block1.size()], "function Shuffle(vrs)");
    EXPECT_FALSE(lines.contains(QString()));
    EXPECT_EQ(lines.size(), block1.size() + 137 + 1);
    EXPECT_TRUE(lines.last().startsWith(";window.Platform=function(a,b,c){"));
    EXPECT_FALSE(script.endsWith(kCrLf)); // the file writer adds the one CR LF
    EXPECT_TRUE(lines.contains("    var param_obj = new Array (" + entries + ");"));
    EXPECT_TRUE(lines.contains("        if (tmp_width > 680)"));
    EXPECT_TRUE(lines.contains("   var coordx= new Array (10,60,100,150,-1,-1,200,260);"));
    EXPECT_TRUE(lines.contains("   var nbrElements = 4;"));
    EXPECT_TRUE(lines.contains(
        "   alert('Résultat : ' + Resultat + '%       (Nombre d\\'essais : ' + NbrEssai + ')\\n' + msg);"));
    // Block 1 keeps no comment and widens the elements that keep their interaction.
    EXPECT_FALSE(PepPluginBlock().contains("//"));
    EXPECT_FALSE(PepPluginBlock().contains("/*"));
    EXPECT_TRUE(PepPluginBlock().contains(
        "elementsWithInteraction:        'input,audio,video,mediaelement,.mejs-container',"));

    for (const char* verif : {"Faux", "vrai"}) {
        p.Verif = verif;
        const QStringList without = BuildExerciseScript(p, entries).split(kCrLf);
        EXPECT_EQ(without.size(), block1.size() + 62 + 1) << verif;
        EXPECT_FALSE(without.join("\n").contains("RelPosObj")) << verif;
    }

    // The written script is valid script, and the page's feature object says
    // what the page asks of it.
    QTemporaryDir dir;
    p.strFolderName = dir.path();
    QDir().mkpath(dir.filePath("html"));
    ASSERT_TRUE(WriteExerciseScript(p, vellumo::shell::HeldFolder::Open(dir.filePath("html")), "page", entries));
    const QByteArray written = vellumo::testing::fileBytes(dir.filePath("html/page.js"));
    EXPECT_TRUE(written.endsWith("(this,this.document);\r\n")); // one final CR LF, no blank line
    EXPECT_FALSE(written.contains("\r\n\r\n"));
    EXPECT_EQ(written.count('\n'), written.count("\r\n"));
    EXPECT_EQ(nodeEval("require('vm').createContext;const s=require('fs').readFileSync('" +
                       dir.filePath("html/page.js") + "','latin1');new Function(s);console.log('ok')"),
              "ok\n");
    EXPECT_EQ(nodeEval("var window=globalThis;globalThis.document={createElement:function(){return "
                       "{canPlayType:function(){return ''}}}};" +
                       PlatformBlock() + "console.log(Platform._version, Platform.video, typeof Modernizr)"),
              "2.7.0 true undefined\n");
}

TEST(ExercisePage, HostileTextsStayText) {
    ExerciseProject p;
    fillFullExercise(p);
    const QString hostile = R"(a'b"c\d</script><img src=x onerror=alert(1)>&#39;)";
    p.strTitre = "</title><script>alert(1)</script> \u0152\u4E2D\U0001F600";
    p.strAffiche = hostile;
    p.strConsigne = "ligne<br><b>gras</b><script>alert(1)</script>";
    p.TexteBouton = hostile;
    p.TextColor = "000;}</style><script>alert(1)</script>";
    p.PlacesX = "1,2);alert(1);(3";
    p.MobileObjects[0].Name = hostile;
    p.MobileObjects[0].File = "../../x\"onerror=alert(1).png";
    p.DocumentOrigBouton = "a');alert(1);('.pdf";
    const ExercisePageInputs in = fullInputs(p);
    const QString page = BuildExercisePage(p, in);
    EXPECT_FALSE(page.contains("<script>alert"));
    EXPECT_FALSE(page.contains("<img src=x"));
    EXPECT_TRUE(page.contains(
        "<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt; \u0152&#20013;&#128512;</title>"));
    EXPECT_TRUE(page.contains("ligne<br><b>gras</b>&lt;script&gt;"));
    EXPECT_TRUE(page.contains("color:#800000;"));
    EXPECT_FALSE(page.contains("');alert(1)"));

    // The entry list is one valid script array whose markup shows the name as
    // text wherever it stands.
    const QString entries = BuildParamObjList(p, in);
    const QString script =
        "var e=[" + entries +
        "];var m=e[0].split('|')[1];"
        "var t=m.match(/Tip\\((.*?)\\);\" onmouseout/)[1];"
        "console.log(JSON.stringify([m.indexOf('<img src=x')<0, /src=\"img\\/[^\"\\/]*\"/.test(m),"
        "m.match(/alt=\"([^\"]*)\"/)[1], t.slice(0,40)]))";
    const QString out = nodeEval(script);
    EXPECT_TRUE(out.startsWith(
        "[true,true,\"a&#146;b&quot;c\\\\d&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&amp;#39;\""))
        << out.toStdString();
    EXPECT_TRUE(BuildExerciseScript(p, entries).split(kCrLf).contains("   var coordx= new Array (1,2);"));
}

// The page's script cuts each entry at its bars: a bar in an object's name
// or file name must leave every entry in its four fields, the object's
// markup whole, its frame, picture or player inside it.
TEST(ExercisePage, BarsInNamesKeepEachObjectWhole) {
    ExerciseProject p;
    DD_Declarations::ResetProject(p);
    p.ImgAlt = "vrai";
    const struct {
        const char* file;
        const char* name;
        const char* inside; // what the object's markup must hold
    } objects[] = {
        {"Vrai | Faux$$FFEEBB$$800000.htm", "Vrai | Faux", "<iframe "},
        {"oui|non.png", "oui|non", "<img class=\"dpl\""},
        {"cri|aigu.mp3", "cri | aigu", "<audio "},
        {"film|court.mp4", "film|", "<video "},
    };
    for (const auto& object : objects)
        p.MobileObjects.append({object.file, object.file, object.name});
    ExercisePageInputs in =
        inputsFor(p, {"cri|aigu.mp3", "cri|aigu.ogg", "film|court.mp4"}, {{"oui|non.png", QSize(40, 30)}});
    // Read by a script engine as the page's script reads it, each markup
    // then parsed as a page would: its text and attribute values as shown.
    const QString out =
        nodeEval("var e=[" + BuildParamObjList(p, in) +
                 "];console.log(JSON.stringify(e.map(function(s){var f=s.split('|');return [f.length,f[0],"
                 "f[1].replace(/&#124;/g,'|')];})))");
    QJsonParseError error;
    const QJsonArray entries = QJsonDocument::fromJson(out.toUtf8(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    ASSERT_EQ(entries.size(), std::size(objects));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonArray fields = entries[i].toArray();
        EXPECT_EQ(fields[0].toInt(), 4) << objects[i].name;
        EXPECT_EQ(fields[1].toString(), QString::number(i)) << objects[i].name;
        const QString markup = fields[2].toString();
        EXPECT_TRUE(markup.contains(objects[i].inside)) << markup.toStdString();
        EXPECT_TRUE(markup.contains(QStringLiteral("Tip('") + objects[i].name)) << markup.toStdString();
    }
}

// A sound or video object of which the page holds no media file is left out
// of the page: the others are numbered in order, and the check counts and
// places only them. So is the soundtrack; a fixed sound or video keeps its
// box, empty.
TEST(ExercisePage, ObjectsWithoutTheirFilesAreLeftOut) {
    ExerciseProject p;
    DD_Declarations::ResetProject(p);
    p.Verif = "Vrai";
    p.AudioFile = "piste.mp3";
    DD_Declarations::SetCheckLanguage(p);
    const struct {
        const char* file;
        const char* name;
        bool carried;
    } objects[] = {
        {"chat.png", "chat", true},  {"casse.mp3", "casse", false}, {"cri.mp3", "cri", true},
        {"film.mp4", "film", false}, {"clip.flv", "clip", true},    {"absente.png", "absente", false},
    };
    for (const auto& o : objects)
        p.MobileObjects.append({o.file, o.file, o.name});
    p.PlacesX = "1,2,3,4,5,6,7,8,9,10,21,22";
    p.PlacesY = "11,12,13,14,15,16,17,18,19,20,23,24";
    p.FixedObjects.append({"bruit.mp3", "10", "10", "aud"});
    p.FixedObjects.append({"vue.mp4", "20", "20", "vid"});
    p.FixedObjects.append({"son.mp3", "30", "30", "aud"});
    // Only one format of the sound, only the file itself of the video.
    // A picture the page goes without (missing, a link, a sound named as a
    // picture) takes its object off the page, as a sound without media does.
    ExercisePageInputs in = inputsFor(p, {"cri.ogg", "clip.flv", "son.mp3"}, {{"chat.png", QSize(20, 20)}});
    in.picturesLeftOut = {"absente.png"};

    EXPECT_EQ(PageObjects(p, in), QList<int>({0, 2, 4}));
    const QString entries = BuildParamObjList(p, in);
    int number = 0;
    for (int i = 0; i < int(std::size(objects)); ++i) {
        SCOPED_TRACE(objects[i].file);
        const QString entry = ObjectEntry(p, i, in);
        EXPECT_EQ(entries.contains(objects[i].name), objects[i].carried);
        if (!objects[i].carried) {
            EXPECT_EQ(entry, QString());
            continue;
        }
        const QString n = QString::number(number++);
        EXPECT_TRUE(entry.startsWith("'" + n + "|")) << entry.toStdString();
        EXPECT_TRUE(entry.contains("id=\"objet" + n + "\"")) << entry.toStdString();
    }
    const QStringList script = BuildExerciseScript(p, entries, PageObjects(p, in)).split(kCrLf);
    EXPECT_TRUE(script.contains("   var coordx= new Array (1,2,5,6,9,10);"));
    EXPECT_TRUE(script.contains("   var coordy= new Array (11,12,15,16,19,20);"));
    EXPECT_TRUE(script.contains("   var nbrElements = 3;"));

    // A fixed sound or video without media keeps its place and an empty
    // box: no silent player, and no file named that the page lacks.
    const QString page = BuildExercisePage(p, in);
    for (const char* k : {"0", "1", "2"})
        EXPECT_TRUE(page.contains(QString("#objRef") + k + " {position:absolute;")) << k;
    EXPECT_TRUE(page.contains("<div id=\"objRef0\">\r\n       </div>"));
    EXPECT_TRUE(page.contains("<div id=\"objRef1\">\r\n       </div>"));
    EXPECT_FALSE(page.contains("bruit"));
    EXPECT_FALSE(page.contains("vue."));
    EXPECT_TRUE(page.contains("<div id=\"objRef2\">\r\n         <audio"));
    EXPECT_FALSE(page.contains("piste"));

    // Only the places of the objects carried are drawn on the reference picture.
    p.PlacesX = "10,30,50,70";
    p.PlacesY = "10,30,50,70";
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage drawn = DrawPlaceContours(white, p, 1.0, {0, 2});
    EXPECT_NE(drawn.copy(5, 5, 30, 30), white.copy(5, 5, 30, 30));
    EXPECT_EQ(drawn.copy(45, 45, 30, 30), white.copy(45, 45, 30, 30));
}

// A fixed picture, sound or video gets the lines of its kind only with its
// file: one that names no file, or whose files the page goes without, keeps
// its place and an empty box, and no picture is measured for it.
TEST(ExercisePage, FixedObjectsGetTheirLinesOnlyWithTheirFile) {
    const QString flash = QStringLiteral(
        R"(<object type="application/x-shockwave-flash" data="player.swf" width="120" height="%1" )"
        R"(id="player.swf"><param name="flashvars" value="file=media/%2&autostart=false&frontcolor=0x550000&)"
        R"(lightcolor=0x990000&showdigits=true" /><param name="allowfullscreen" value="%3" /><param )"
        R"(name="movie" value="player.swf" /></object>)");
    const struct {
        const char* name;
        const char* kind;
        const char* content;
        QStringList block; // the lines between the box's opening and closing
    } rows[] = {
        {"picture with its file",
         "img",
         "logo.png",
         {R"(         <img src="img/logo.png" width="120px" onClick="lightbox_on('img/logo.png','objRef0');">)"}},
        {"picture without a file", "img", "", {}},
        {"picture left out", "img", "absent.png", {}},
        {"video with its files",
         "vid",
         "clip.flv",
         {R"(         <video controls="controls" preload="auto" width="120px" height="120px" title="clip.">)",
          R"(           <source src="media/clip.webm" type="video/webm" />)",
          "           " + flash.arg("120", "clip.flv", "true"), "         </video>"}},
        {"video without its files", "vid", "vue.mp4", {}},
        {"video without a file", "vid", "", {}},
        {"sound without a file", "aud", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ExerciseProject p;
        DD_Declarations::ResetProject(p);
        DD_Declarations::SetCheckLanguage(p);
        p.FixedObjects.append({row.content, "10", "20", row.kind});
        ExercisePageInputs in = inputsFor(p, {"clip.webm", "clip.flv"}, {});
        in.picturesLeftOut = {"absent.png"};
        QStringList measured;
        in.measure = [&measured](const QString& name) {
            measured << name;
            return QSize(80, 40);
        };
        const QStringList page = BuildExercisePage(p, in).split(kCrLf);
        const qsizetype open = page.indexOf(R"(       <div id="objRef0">)");
        ASSERT_GE(open, 0);
        const qsizetype close = page.indexOf("       </div>", open);
        ASSERT_GT(close, open);
        EXPECT_EQ(page.mid(open + 1, close - open - 1), row.block);
        // Its place is kept.
        EXPECT_TRUE(page.contains("    #objRef0 {position:absolute; left:10px; top:20px; border-width:0px; "
                                  "z-index:1000; text-align:center;}"));
        EXPECT_EQ(measured, row.block.isEmpty() || QByteArray(row.kind) != "img" ? QStringList()
                                                                                 : QStringList{row.content});
        for (const QString& line : page)
            EXPECT_FALSE(line.contains(R"("img/")") || line.contains(R"("media/")")) << line.toStdString();
    }
}
