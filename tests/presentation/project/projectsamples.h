/*
 * Fills a project with values chosen so that a loss or mix-up in saving and loading becomes
 * visible: accented letters, rows with and without optional fields, and a repeated name. Changing
 * a value here also means changing the fixture text.
 */
#pragma once
// Sample projects shared by the presentation project tests.

#include "presentation/project/ct_declarations.h"

#include "testutil.h"

namespace vellumo::presentation::samples {

// The project whose plain file text is the fixture small_project.txt.
inline void fillSmallProject(PresentationProject& p) {
    // Clears whatever the caller's project held; the fields not set below keep the reset's
    // defaults.
    CT_Declarations::ResetProject(p);
    p.OrigImageFile = QStringLiteral("C:\\Images\\château.jpg");
    p.strFolderName = QStringLiteral("/home/anne/visite");
    p.PageWeb = QStringLiteral("/home/anne/visite/visite.htm");
    p.strTitre = QStringLiteral("Visite du château");
    p.strContent = QStringLiteral("Page Web interactive");
    p.strAffiche = QStringLiteral("Le château");
    p.ImageFile = QStringLiteral("château.bmp");
    p.ValLargeur = QStringLiteral("640");
    p.ValHauteur = QStringLiteral("480");
    p.BaloonBold = QStringLiteral("font-weight:bold;");
    p.TitelItalic = QStringLiteral("font-style:italic;");
    // The euro sign is one byte, 0x80, in Windows-1252 but does not exist in Latin-1, so a mix-up
    // of the two shows.
    p.Points.append({QStringLiteral("Tour"), QStringLiteral("10"), QStringLiteral("30"),
                     QStringLiteral("{\\rtf1 Tour €}")});
    p.Points.append({QStringLiteral("Porte"), QStringLiteral("20"), QStringLiteral("40"), {}});
    p.Zones.append({QStringLiteral("Donjon"), QStringLiteral("1,2,3,4,1,2"), QStringLiteral("donjon.png"),
                    QStringLiteral("{\\rtf1 Donjon}"), QStringLiteral("son.mp3")});
    p.Zones.append({QStringLiteral("Cour"), QStringLiteral("5,6,7,8,5,6"), {}, {}, {}});
    p.ZoneTexte = QStringLiteral("D");
    // The same name twice: the list must keep duplicates.
    p.ListImg = {QStringLiteral("plan.png"), QStringLiteral("plan.png")};
    // Differs from the 360 that a load puts in for an empty width, so a lost value cannot pass
    // unnoticed.
    p.LargeurBulle = QStringLiteral("420");
}

using vellumo::testing::fileBytes;
using vellumo::testing::writeBytes;

} // namespace vellumo::presentation::samples
