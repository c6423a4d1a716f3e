/*
 * Hands out the published file names of one page and later tells which name a source was given.
 * Each folder has a set of disk keys in use and a map from source key to name: hand and handMedia
 * fill both, and the const look-ups only read the map. A new name is numbered until its disk key
 * is free, then recorded, so asking again finds the first answer. Fixed names are to be reserved
 * before sources get theirs, because a name once handed is not moved.
 */
#include "shell/pagenames.h"

#include "platform/ansi.h"
#include "shell/paths.h"

#include <QStringList>

namespace vellumo::shell {

namespace {

const QString kMediaKey = QStringLiteral("media:");
// No stored name starts with a control character.
const QString kReferenceKey = QStringLiteral("\x01reference");

// Every name a media family of that dotted base may publish: each format
// of the page, and the file's own name when its extension is none of them.
QStringList mediaFamily(const QString& base, const QString& ownExtension) {
    // The empty slot of the table is left out: base with nothing after it ("clip.") has the disk
    // key "clip" and would needlessly claim the name of a file without extension.
    QStringList names;
    for (const QString& extension : MediaExtensions())
        if (!extension.isEmpty()) names << base + extension;
    names << base + ownExtension;
    return names;
}

} // namespace

// Trailing characters go first, so a name of dots alone ends up empty and out[0] is touched only
// when there is a character. Only the first dot is replaced: "..a" gives "_.a".
QString VisibleFileName(const QString& name) {
    QString out = name;
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    // A full-width dot is a dot once the name is made plain.
    if (out.startsWith(u'.') || out.startsWith(u'．')) out[0] = u'_';
    return out;
}

QString PageFileNames::DiskKey(const QString& name) {
    // Composed first: a name with its accents as separate marks (as some
    // systems write "été") is the same name to a disk that composes them.
    QString key = platform::asciiTransliterated(name.normalized(QString::NormalizationForm_C)).toCaseFolded();
    while (key.endsWith(u'.') || key.endsWith(u' '))
        key.chop(1);
    return key;
}

void PageFileNames::reserve(PageFolder folder, const QString& name) {
    at(folder).taken.insert(DiskKey(name));
}

// The free-name test compares disk keys, not spellings: with "photo.png" taken, "Photo.PNG"
// becomes "Photo_2.PNG". A wanted name of dots and blanks alone becomes "_".
QString PageFileNames::hand(PageFolder folder, const QString& key, const QString& wanted) {
    Folder& f = at(folder);
    if (const auto it = f.handed.constFind(key); it != f.handed.cend()) return *it;
    QString visible = VisibleFileName(wanted);
    if (visible.isEmpty()) visible = QStringLiteral("_");
    const QString name = FreeFileName(
        visible, [&f](const QString& candidate) { return f.taken.contains(DiskKey(candidate)); });
    f.taken.insert(DiskKey(name));
    f.handed.insert(key, name);
    return name;
}

QString PageFileNames::handed(PageFolder folder, const QString& key) const {
    return at(folder).handed.value(key);
}

// Letter case stays in the key: "X.png" and "x.png" are two sources, handed "x.png" and "x_2.png".
QString PageFileNames::PictureKey(const QString& stored) {
    return QStringLiteral("img:") + BareFileName(stored);
}

QString PageFileNames::handPicture(const QString& stored) {
    return hand(PageFolder::Img, PictureKey(stored), MakeSafeFileName(BareFileName(stored)));
}

QString PageFileNames::picture(const QString& stored) const {
    const QString name = handed(PageFolder::Img, PictureKey(stored));
    return name.isEmpty() ? MakeSafeFileName(BareFileName(stored)) : name;
}

QString PageFileNames::handReference(const QString& wanted) {
    return hand(PageFolder::Img, kReferenceKey, wanted);
}

QString PageFileNames::reference(const QString& wanted) const {
    const QString name = handed(PageFolder::Img, kReferenceKey);
    return name.isEmpty() ? wanted : name;
}

// The key is the stored text as a whole, folder part included, so mediaBase and media must be
// asked with the same text. After "clip.mp3" has taken "clip.", a stored "clip.ogg" gets
// "clip_2.", since the first family already holds "clip.ogg".
QString PageFileNames::handMedia(const QString& stored) {
    Folder& f = at(PageFolder::Media);
    const QString key = kMediaKey + stored;
    if (const auto it = f.handed.constFind(key); it != f.handed.cend()) return *it;
    const QString safe = MakeSafeFileName(BareFileName(stored));
    const qsizetype dot = safe.lastIndexOf(u'.');
    QString stem = dot < 0 ? safe : safe.left(dot);
    const QString ownExtension = dot < 0 ? QString() : safe.mid(dot + 1);
    if (stem.isEmpty() || stem.startsWith(u'.')) stem = u'_' + stem.mid(stem.isEmpty() ? 0 : 1);
    QString base;
    for (int n = 1;; ++n) {
        base = (n == 1 ? stem : stem + u'_' + QString::number(n)) + u'.';
        const QStringList family = mediaFamily(base, ownExtension);
        // The whole family is tested before any of it is inserted: a known own extension appears
        // in it twice and would otherwise collide with itself.
        bool free = true;
        for (const QString& name : family)
            free = free && !f.taken.contains(DiskKey(name));
        if (!free) continue;
        for (const QString& name : family)
            f.taken.insert(DiskKey(name));
        break;
    }
    f.handed.insert(key, base);
    return base;
}

QString PageFileNames::mediaBase(const QString& stored) const {
    const QString base = at(PageFolder::Media).handed.value(kMediaKey + stored);
    if (!base.isEmpty()) return base;
    return SiblingName(MakeSafeFileName(BareFileName(stored)), QString());
}

QString PageFileNames::media(const QString& stored) const {
    const QString safe = MakeSafeFileName(BareFileName(stored));
    const qsizetype dot = safe.lastIndexOf(u'.');
    return mediaBase(stored) + (dot < 0 ? QString() : safe.mid(dot + 1));
}

} // namespace vellumo::shell
