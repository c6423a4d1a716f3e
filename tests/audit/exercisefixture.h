/*
 * Writes two plain-coloured PNG files to disk, then sets the fields of a caller-owned project so
 * that its paths and sizes match them.
 */
#pragma once
// A small exercise for the window tests: a reference picture and a picture
// object in its own working folder, two places and a fixed text.

#include "exercise/project/exerciseproject.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

namespace vellumo::testing {

inline void FillExercise(exercise::ExerciseProject& p, const QString& folder) {
    // Both folders must exist before the saves below, since QImage::save creates no missing
    // directory.
    QDir().mkpath(folder + QStringLiteral("/img"));
    QDir().mkpath(folder + QStringLiteral("/media"));
    const QString img = folder + QStringLiteral("/img/");
    QImage reference(800, 600, QImage::Format_RGB32);
    reference.fill(QColor(180, 210, 240));
    reference.save(img + QStringLiteral("carte.png"));
    QImage object(60, 50, QImage::Format_RGB32);
    object.fill(QColor(40, 160, 40));
    object.save(img + QStringLiteral("arbre.png"));
    p.strFolderName = folder;
    p.ImgPath = img;
    p.ImageFile = QStringLiteral("carte.png");
    p.OrigImageFile = img + QStringLiteral("carte.png");
    // Kept as text, and equal to the 800 by 600 size of the picture saved above; change them
    // together.
    p.ValLargeur = QStringLiteral("800");
    p.ValHauteur = QStringLiteral("600");
    p.PageWidth = 700;
    p.Verif = QStringLiteral("Faux");
    p.Placement = QStringLiteral("Faux");
    // Appends, unlike the assignments above, so filling the same project twice would list the
    // object twice.
    p.MobileObjects.append(
        {img + QStringLiteral("arbre.png"), QStringLiteral("arbre.png"), QStringLiteral("l'arbre")});
    p.PlacesX = QStringLiteral("100,200");
    p.PlacesY = QStringLiteral("100,180");
    // Each four-backslash run in the source is two backslashes in the stored text.
    p.FixedObjects.append({QStringLiteral("Nord<br />Sud\\\\0000C0\\\\12"), QStringLiteral("20"),
                           QStringLiteral("20"), QStringLiteral("txt")});
}

} // namespace vellumo::testing
