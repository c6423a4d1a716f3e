#pragma once
// A teacher's private files, as a received project may name them, and the
// search for them in what the program made (a page, a working folder).

#include "testutil.h"

#include <QColor>
#include <QDirIterator>
#include <QImage>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

inline const QColor kSecretColour{255, 0, 255};
inline const QByteArray kSecretText{"mot de passe"};

// A private picture of the secret colour, 30 by 20.
inline bool WriteSecretPicture(const QString& path) {
    QImage secret(30, 20, QImage::Format_RGB32);
    secret.fill(kSecretColour);
    return secret.save(path);
}

// Every file under folder, its subfolders too, that is a picture of the
// secret colour or holds the secret text.
inline QStringList FilesHoldingSecrets(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QImage picture(file);
        if ((picture.valid(5, 5) && picture.pixelColor(5, 5) == kSecretColour) ||
            fileBytes(file).contains(kSecretText))
            found << file;
    }
    return found;
}

} // namespace vellumo::testing
