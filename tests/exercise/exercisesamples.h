/*
 * Supplies a small exercise with known values and the list of lines its project file should hold.
 * One function fills the project, the other returns the lines as fixed text, so a test can compare
 * the two forms. They are matched by hand: a value changed in one has to be changed in the other,
 * at the same place in the list, and both need the same work folder.
 */
#pragma once
// Sample exercises shared by the exercise tests.

#include "exercise/project/dd_declarations.h"

#include "testutil.h"
#include <QStringList>

namespace vellumo::exercise::samples {

// Two movable and two fixed objects, every kind of line filled.
inline void fillSmallExercise(ExerciseProject& p, const QString& work = QStringLiteral("/home/anne/ex1")) {
    // Clears leftovers of an earlier use first; the fields not set below keep their reset values,
    // which the expected lines hold too, such as 14 and 008000.
    DD_Declarations::ResetProject(p);
    p.PageWidth = 800;
    // The path holds a comma and shares its line with the page width, giving
    // C:\img,2\carte.png,800. Only the last comma separates the two.
    p.OrigImageFile = QStringLiteral("C:\\img,2\\carte.png");
    p.strFolderName = work;
    p.PageWeb = work + QStringLiteral("/exercice.htm");
    p.strTitre = QStringLiteral("Les régions");
    // The line break becomes a br tag in the file, as a raw one would split the entry and shift
    // the lines after it.
    p.strConsigne = QStringLiteral("Place les noms.\r\nBon travail !");
    p.strAffiche = QStringLiteral("Carte de France");
    p.ImageFile = QStringLiteral("carte.bmp");
    p.ValLargeur = QStringLiteral("640");
    p.ValHauteur = QStringLiteral("480");
    p.TextBold = QStringLiteral("font-weight:bold;");
    p.TitelItalic = QStringLiteral("italic");
    p.ImgAlt = QStringLiteral("vrai");
    p.Bouton = QStringLiteral("Vrai");
    p.DocumentBouton = QStringLiteral("C:\\docs\\aide.pdf");
    p.DocumentOrigBouton = QStringLiteral("aide.pdf");
    p.PlacesX = QStringLiteral("10,60,-1,-1");
    p.PlacesY = QStringLiteral("20,70,-1,-1");
    // Written together with Langue as one line, Vrai,Anglais.
    p.Verif = QStringLiteral("Vrai");
    p.Langue = QStringLiteral("Anglais");
    p.AudioFileOrig = QStringLiteral("C:\\son\\chant.mp3");
    p.AudioFile = QStringLiteral("chant.mp3");
    p.FixedWidth = 150;
    // Objects are stored by column: one line holds the first field of every movable object,
    // another the second, with || after each value, even the last. The two objects here give
    // chat.png||Bonjour$$FFFFFF$$000000.htm|| for the second field.
    p.MobileObjects.append(
        {QStringLiteral("C:\\img\\chat.png"), QStringLiteral("chat.png"), QStringLiteral("l'chat")});
    p.MobileObjects.append({QStringLiteral("Bonjour$$FFFFFF$$000000.htm"),
                            QStringLiteral("Bonjour$$FFFFFF$$000000.htm"), QStringLiteral("Salut")});
    // The doubled backslashes are part of the value and reach the file unchanged. The four fields
    // go to four lines, so 12 and 200 share one, 30 and 5 the next.
    p.FixedObjects.append({QStringLiteral("Nord\\\\FF0000\\\\9"), QStringLiteral("12"), QStringLiteral("30"),
                           QStringLiteral("txt")});
    p.FixedObjects.append(
        {QStringLiteral("logo.png"), QStringLiteral("200"), QStringLiteral("5"), QStringLiteral("img")});
}

// Its file lines, as the program writes them.
inline QStringList smallExerciseLines(const QString& work = QStringLiteral("/home/anne/ex1")) {
    return {QStringLiteral("<Généré par OskeltTool>"),
            QStringLiteral("<Module Drag&Drop>"),
            QStringLiteral("<Ne pas modifier ce fichier à la main.>"),
            QStringLiteral("<Cela pourrait avoir des conséquences inattendues sur votre projet>"),
            QStringLiteral("C:\\img,2\\carte.png,800"),
            QString(),
            work,
            work + QStringLiteral("/exercice.htm"),
            QStringLiteral("Les régions"),
            QStringLiteral("Place les noms.<br>Bon travail !"),
            QStringLiteral("Carte de France"),
            QStringLiteral("carte.bmp"),
            QStringLiteral("640"),
            QStringLiteral("480"),
            QString(),
            QStringLiteral("FFE2B2"),
            QStringLiteral("14"),
            QStringLiteral("800000"),
            QStringLiteral("D9EBD1"),
            QStringLiteral("font-weight:bold;"),
            QString(),
            QString(),
            QStringLiteral("centré"),
            QStringLiteral("22"),
            QStringLiteral("008000"),
            QString(),
            QStringLiteral("italic"),
            QString(),
            QStringLiteral("FFFFD2"),
            QStringLiteral("Faux"),
            QStringLiteral("C:\\img\\chat.png||Bonjour$$FFFFFF$$000000.htm||"),
            QStringLiteral("chat.png||Bonjour$$FFFFFF$$000000.htm||"),
            QStringLiteral("vrai"),
            QStringLiteral("Faux"),
            QStringLiteral("l'chat||Salut||"),
            QStringLiteral("Vrai"),
            QStringLiteral("C:\\docs\\aide.pdf"),
            QStringLiteral("aide.pdf"),
            QStringLiteral("Aide"),
            QStringLiteral("10,60,-1,-1"),
            QStringLiteral("20,70,-1,-1"),
            QStringLiteral("Vrai,Anglais"),
            QStringLiteral("C:\\son\\chant.mp3"),
            QStringLiteral("chant.mp3"),
            QStringLiteral("Faux"),
            QStringLiteral("150"),
            QStringLiteral("0"),
            QStringLiteral("Nord\\\\FF0000\\\\9||logo.png||"),
            QStringLiteral("12||200||"),
            QStringLiteral("30||5||"),
            QStringLiteral("txt||img||")};
}

using vellumo::testing::fileBytes;
using vellumo::testing::writeBytes;

} // namespace vellumo::exercise::samples
