/*
 * Builds a small sample exercise in two halves that must agree: files in a working folder, and the
 * project fields that name them. The project is reset first, then the pictures and optional media
 * are written, and only once those writes succeed are the fields filled in. Movable objects and
 * their places travel in parallel, the objects in a list and the coordinates in two
 * comma-separated strings, so an object added without its coordinates shifts those of later ones.
 */
#include "exercisefixtures.h"
#include "sounds.h"
#include "testutil.h"

#include "exercise/project/dd_declarations.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace vellumo::testing {

namespace {

// Fills the picture with one colour and frames it in black. The rectangle is shrunk by one because
// drawRect's outline with a one-pixel pen extends one pixel past the given width and height: at 60
// by 50 the right and bottom edges land on 59 and 49, still inside.
bool writePicture(const QString& path, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    // The painter must let go of the image before it is saved.
    painter.end();
    return picture.save(path);
}

} // namespace

bool LayOutExerciseFixture(exercise::ExerciseProject& p, const QString& folder,
                           const ExerciseFixtureOptions& options) {
    exercise::DD_Declarations::ResetProject(p);
    const QDir dir(folder);
    // mkpath also creates the folder itself and succeeds when it already exists. The media folder
    // is made even if no media is asked for.
    if (!dir.mkpath(QStringLiteral("img")) || !dir.mkpath(QStringLiteral("media"))) return false;
    const QString img = folder + QStringLiteral("/img/");
    bool ok = writePicture(img + QStringLiteral("carte.png"), {700, 400}, QColor(230, 240, 255)) &&
              writePicture(img + QStringLiteral("Arbre.png"), {60, 50}, QColor(40, 160, 40)) &&
              writePicture(img + QStringLiteral("maison.png"), {60, 50}, QColor(200, 60, 40)) &&
              writePicture(img + QStringLiteral("nuage.png"), {60, 40}, QColor(180, 180, 200)) &&
              writePicture(img + QStringLiteral("soleil.png"), {80, 60}, QColor(250, 210, 0));
    if (options.media) {
        // The MP3 variant is a real sound, so the page's player loads it; the
        // other only has to be found under its name.
        ok = ok && writeBytes(folder + QStringLiteral("/media/Cloche.MP3"), SilentMp3()) &&
             writeBytes(folder + QStringLiteral("/media/Cloche.ogg"),
                        QByteArray("OggS") + QByteArray(60, '\0'));
    }
    // The explicit length of 12 (4 bytes plus 8) is needed because the data starts with zero
    // bytes, where a plain C string would end. The literal is split after \x18 because the f that
    // follows would otherwise be read as another hex digit.
    if (options.video) {
        // Found under its name only: the drag, not the playing, is tried.
        ok = ok && writeBytes(folder + QStringLiteral("/media/film.mp4"), QByteArray("\0\0\0\x18"
                                                                                     "ftypmp42",
                                                                                     12) +
                                                                              QByteArray(60, '\0'));
    }
    if (!ok) return false;

    p.strFolderName = folder;
    p.PageWeb = folder + QStringLiteral("/Mon Exercice.htm");
    p.OrigImageFile = img + QStringLiteral("carte.png");
    p.ImageFile = QStringLiteral("carte.png");
    // Width and height repeat the 700 by 400 at which carte.png was written, so change them
    // together.
    p.ValLargeur = QStringLiteral("700");
    p.ValHauteur = QStringLiteral("400");
    p.PageWidth = 700;
    p.strTitre = QStringLiteral("Le paysage");
    p.strAffiche = QStringLiteral("Le paysage");
    p.strConsigne = QStringLiteral("Place les objets.\r\nBon travail !");
    p.PictureFond = QStringLiteral("FFFFFF");
    p.TextSize = QStringLiteral("12");
    p.TextColor = QStringLiteral("000000");
    p.FonTexte = QStringLiteral("FFFFCC");
    p.TitelSize = QStringLiteral("18");
    p.TitelColor = QStringLiteral("000080");
    p.PictureTable = QStringLiteral("C0C0C0");
    p.Transparence = QStringLiteral("Faux");
    p.ImgAlt = QStringLiteral("vrai");
    p.ImgTransparent = QStringLiteral("vrai");
    p.Bouton = QStringLiteral("Faux");
    // Overrides the Faux set just above. A failed write here returns false with the project
    // already partly filled.
    if (!options.helpDocument.isEmpty()) {
        const QString help = folder + u'/' + options.helpDocument;
        if (!writeBytes(help, QByteArrayLiteral("window.helpDocumentRan = true;\n"))) return false;
        p.Bouton = QStringLiteral("Vrai");
        p.TexteBouton = QStringLiteral("Aide");
        p.DocumentBouton = help;
        p.DocumentOrigBouton = options.helpDocument;
    }
    p.Verif = options.check;
    p.Placement = options.contours ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    p.Langue = options.language;
    p.MobileObjects.append(
        {img + QStringLiteral("Arbre.png"), QStringLiteral("Arbre.png"), QStringLiteral("l'arbre")});
    p.MobileObjects.append(
        {img + QStringLiteral("maison.png"), QStringLiteral("maison.png"), QStringLiteral("maison")});
    // A text object has no file: its content and two colours are packed into the name, which also
    // stands in for the path.
    const QString text =
        options.shortLines
            ? QStringLiteral("Haut<br />Nord<br />Est<br />Ouest<br />Sud<br />Bas$$FFFFCC$$800000.htm")
            : QStringLiteral("Soleil$$FFFFCC$$800000.htm");
    p.MobileObjects.append({text, text, QStringLiteral("Soleil")});
    p.MobileObjects.append(
        {img + QStringLiteral("nuage.png"), QStringLiteral("nuage.png"), QStringLiteral("nuage")});
    // Two numbers per object in each string, in the order of the list: Arbre spans 50 to 150 both
    // ways, maison 300 to 420 across and 200 to 320 down. The last picture, nuage, has -1
    // throughout instead of a rectangle.
    QString xs = QStringLiteral("50,150,300,420,500,650,-1,-1");
    QString ys = QStringLiteral("50,150,200,320,40,140,-1,-1");
    if (options.media) {
        p.MobileObjects.append({folder + QStringLiteral("/media/Cloche.MP3"), QStringLiteral("Cloche.MP3"),
                                QStringLiteral("cloche")});
        xs += QStringLiteral(",100,400");
        ys += QStringLiteral(",300,390");
    }
    if (options.video) {
        p.MobileObjects.append(
            {folder + QStringLiteral("/media/film.mp4"), QStringLiteral("film.mp4"), QStringLiteral("film")});
        xs += QStringLiteral(",450,690");
        ys += QStringLiteral(",230,390");
    }
    // Replaces every movable object gathered so far, media and video included, though their files
    // stay on disk. Places are cleared too, to keep both in step.
    if (options.texts > 0) {
        p.MobileObjects.clear();
        xs.clear();
        ys.clear();
        for (int i = 1; i <= options.texts; ++i) {
            const QString spec = QStringLiteral("Texte numéro %1$$FFFFCC$$800000.htm").arg(i);
            p.MobileObjects.append({spec, spec, QStringLiteral("Texte %1").arg(i)});
            // Six to a row, each 100 by 80: text 8 gets x 130 to 230 and y 110 to 190. Four rows,
            // 24 texts, stay within the 400-pixel height.
            const int x = 20 + 110 * ((i - 1) % 6), y = 20 + 90 * ((i - 1) / 6);
            xs += QStringLiteral("%1%2,%3").arg(xs.isEmpty() ? "" : ",").arg(x).arg(x + 100);
            ys += QStringLiteral("%1%2,%3").arg(ys.isEmpty() ? "" : ",").arg(y).arg(y + 80);
        }
    }
    p.PlacesX = xs;
    p.PlacesY = ys;
    // Fixed objects carry their own position and a kind, img or txt, and are added whatever the
    // options.
    p.FixedObjects.append(
        {QStringLiteral("soleil.png"), QStringLiteral("600"), QStringLiteral("300"), QStringLiteral("img")});
    p.FixedObjects.append({QStringLiteral("Nord\\\\000080\\\\10"), QStringLiteral("10"), QStringLiteral("10"),
                           QStringLiteral("txt")});
    return true;
}

} // namespace vellumo::testing
