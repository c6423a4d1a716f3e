#pragma once
// A teacher's private files, as a received project may name them, and the
// search for them in what the program made (a page, a working folder).

#include "testutil.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

// Whether a picture (a window's rendering) shows any pixel of the secret
// colour.
inline bool ShowsSecretColour(const QImage& shot) {
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb secret = kSecretColour.rgb();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] | 0xff000000u) == secret) return true;
    }
    return false;
}

// Every entry under folder (links not followed), relative to it, sorted:
// compared before and after, it shows whatever was made or removed there.
inline QStringList FolderTree(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// FolderTree with each file's content (a digest): compared before and
// after, it also shows a file written over under its own name.
inline QStringList FolderState(const QString& folder) {
    QStringList entries = FolderTree(folder);
    for (QString& entry : entries) {
        QFile file(QDir(folder).filePath(entry));
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink() && file.open(QIODevice::ReadOnly))
            entry += u' ' + QString::fromLatin1(
                                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return entries;
}

// The program's current folder for a while, as a file manager's double click
// leaves it; the former one comes back at the end.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder) : m_former(QDir::currentPath()) {
        if (!folder.isEmpty()) QDir::setCurrent(folder);
    }
    ~ScopedCurrentFolder() { QDir::setCurrent(m_former); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    QString m_former;
};

} // namespace vellumo::testing
