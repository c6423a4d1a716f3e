#include "shell/filecontent.h"

#include "platform/filewrite.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/heldchoice.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/pagenames.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace vellumo::shell {

namespace {

// A read-only view of a file's bytes with bounds-checked little and big
// endian reads; reading past the end gives 0 and marks the view short.
class Bytes {
public:
    Bytes(const uchar* data, qint64 size) : m_data(data), m_size(size) {}
    qint64 size() const { return m_size; }
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= m_size && n <= m_size - at; }
    uint8_t u8(qint64 at) const { return has(at, 1) ? m_data[at] : 0; }
    uint32_t le16(qint64 at) const { return u8(at) | uint32_t(u8(at + 1)) << 8; }
    uint32_t le32(qint64 at) const { return le16(at) | le16(at + 2) << 16; }
    uint32_t be32(qint64 at) const {
        return uint32_t(u8(at)) << 24 | uint32_t(u8(at + 1)) << 16 | uint32_t(u8(at + 2)) << 8 | u8(at + 3);
    }
    // The first offset from at that holds value; size() when none does.
    qint64 find(qint64 at, uint8_t value) const {
        if (at < 0 || at >= m_size) return m_size;
        const void* hit = std::memchr(m_data + at, value, size_t(m_size - at));
        return hit ? static_cast<const uchar*>(hit) - m_data : m_size;
    }
    bool startsWith(qint64 at, const char* text) const {
        const auto n = qint64(std::strlen(text));
        return has(at, n) && std::memcmp(m_data + at, text, size_t(n)) == 0;
    }

private:
    const uchar* m_data;
    qint64 m_size;
};

// A BMP holds every row its header announces.
bool bmpWhole(const Bytes& b) {
    const uint32_t offBits = b.le32(10), headerSize = b.le32(14);
    qint64 width = 0, height = 0;
    uint32_t bits = 0, compression = 0, sizeImage = 0;
    if (headerSize == 12) {
        width = b.le16(18), height = b.le16(20), bits = b.le16(24);
    } else if (headerSize >= 40) {
        width = qint32(b.le32(18)), height = qint32(b.le32(22)), bits = b.le16(28);
        compression = b.le32(30), sizeImage = b.le32(34);
    } else {
        return false;
    }
    if (height < 0) height = -height;
    if (width <= 0 || height == 0 || bits == 0) return false;
    qint64 data = 0;
    if (compression == 0 || compression == 3 || compression == 6) // plain rows, bit fields
        data = (width * bits + 31) / 32 * 4 * height;
    else
        data = sizeImage; // run-length and embedded data: the size the header gives
    return b.size() >= qint64(offBits) + data;
}

// A PNG's chunks are whole up to its end chunk.
bool pngWhole(const Bytes& b) {
    qint64 at = 8;
    while (b.has(at, 12)) {
        const qint64 length = b.be32(at);
        if (!b.has(at + 8, length + 4)) return false;
        if (b.startsWith(at + 4, "IEND")) return true;
        at += 12 + length;
    }
    return false;
}

// A JPEG reaches its end marker: its segments are walked up to each scan,
// and each scan's coded data up to the next marker.
bool jpegWhole(const Bytes& b) {
    qint64 at = 2;
    while (b.has(at, 2)) {
        if (b.u8(at) != 0xFF) return false;
        const uint8_t marker = b.u8(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        const qint64 length = qint64(b.u8(at + 2)) << 8 | b.u8(at + 3);
        if (length < 2 || !b.has(at + 2, length)) return false;
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Coded data: a 0xFF is followed by 0 (a stuffed byte), a restart
        // marker or a fill byte; anything else is the next marker.
        // The search for each 0xFF runs over the bytes at once: a phone's
        // photo has megabytes of coded data.
        for (;; ++at) {
            at = b.find(at, 0xFF);
            if (!b.has(at, 2)) return false;
            const uint8_t next = b.u8(at + 1);
            if (next == 0 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) continue;
            break;
        }
    }
    return false;
}

// A GIF's blocks are whole: at least one picture, and the data ends with the
// trailer or right after a whole block (as some writers leave it).
bool gifWhole(const Bytes& b) {
    qint64 at = 13;
    const uint8_t screen = b.u8(10);
    if (screen & 0x80) at += 3 * (qint64(2) << (screen & 7));
    auto skipSubBlocks = [&]() {
        while (b.has(at, 1)) {
            const uint8_t n = b.u8(at);
            ++at;
            if (n == 0) return true;
            if (!b.has(at, n)) return false;
            at += n;
        }
        return false;
    };
    bool picture = false;
    while (b.has(at, 1)) {
        const uint8_t block = b.u8(at);
        if (block == 0x3B) return picture;
        if (block == 0x21) {
            at += 2;
            if (!skipSubBlocks()) return false;
        } else if (block == 0x2C) {
            if (!b.has(at, 10)) return false;
            const uint8_t flags = b.u8(at + 9);
            at += 10;
            if (flags & 0x80) at += 3 * (qint64(2) << (flags & 7));
            at += 1; // the code size
            if (!skipSubBlocks()) return false;
            picture = true;
        } else {
            return false;
        }
    }
    return picture && at == b.size();
}

// Whether the data of a picture of these formats reaches its end; other
// formats are left to their reader.
bool dataWhole(const Bytes& b) {
    if (b.startsWith(0, "BM")) return bmpWhole(b);
    if (b.startsWith(0, "\x89PNG\r\n\x1a\n")) return pngWhole(b);
    if (b.startsWith(0, "\xFF\xD8")) return jpegWhole(b);
    if (b.startsWith(0, "GIF87a") || b.startsWith(0, "GIF89a")) return gifWhole(b);
    return true;
}

bool whole(QFile& file) {
    if (!file.seek(0)) return false;
    const qint64 size = file.size();
    if (size <= 0) return false;
    if (const uchar* mapped = file.map(0, size)) {
        const bool ok = dataWhole(Bytes(mapped, size));
        file.unmap(const_cast<uchar*>(mapped));
        return ok;
    }
    const QByteArray all = file.readAll();
    return dataWhole(Bytes(reinterpret_cast<const uchar*>(all.constData()), all.size()));
}

} // namespace

void AllowLargePictures() {
    // Four bytes a pixel, and room for the reader's own work copy.
    constexpr int kMegabytes = int(kMaxPicturePixels * 4 / (1024 * 1024)) + 256;
    if (QImageReader::allocationLimit() < kMegabytes) QImageReader::setAllocationLimit(kMegabytes);
}

PictureCheck CheckPictureFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {PictureVerdict::Damaged, {}};
    return CheckPictureFile(file);
}

PictureCheck CheckPictureFile(QFile& file) {
    AllowLargePictures();
    PictureCheck check;
    check.verdict = PictureVerdict::Damaged;
    if (!file.seek(0)) return check;
    QImageReader reader(&file);
    if (!reader.canRead()) return check;
    QSize size = reader.size();
    // A BMP stored top row first (as the work picture is written) gives its
    // height as its header holds it, negative: the rows are not decoded to
    // learn it, which cost a work picture's opening a whole decode.
    if (size.width() > 0 && size.height() < 0 && reader.format() == "bmp") size.setHeight(-size.height());
    // Readers that give no size before decoding: the picture is decoded to
    // know it.
    if (!size.isValid() && file.seek(0)) size = QImageReader(&file).read().size();
    if (!size.isValid() || size.isEmpty()) return check;
    check.size = size;
    // A picture too large is told so with its size, whatever its data.
    if (qint64(size.width()) * size.height() > kMaxPicturePixels) {
        check.verdict = PictureVerdict::TooLarge;
        return check;
    }
    if (whole(file)) check.verdict = PictureVerdict::Good;
    return check;
}

QString PictureCheckText(const QString& path, const PictureCheck& check) {
    const QString crlf = QStringLiteral("\r\n");
    switch (check.verdict) {
    case PictureVerdict::Missing:
        return QStringLiteral("Fichier image d'origine :") + crlf + path + crlf +
               QStringLiteral(" introuvable !");
    case PictureVerdict::TooLarge:
        return QStringLiteral("Fichier image") + crlf + path + crlf +
               QStringLiteral(" trop grand (%1 x %2 pixels\u00A0; au plus %3 millions de pixels)\u00A0!")
                   .arg(check.size.width())
                   .arg(check.size.height())
                   .arg(kMaxPicturePixels / 1'000'000);
    case PictureVerdict::Damaged:
    case PictureVerdict::Good:
        break;
    }
    return QStringLiteral("Fichier image") + crlf + path + crlf + QStringLiteral(" invalide ou corrompu !");
}

bool MediaContentMatches(const QString& path, const QString& extension) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           MediaContentMatches(file, extension.isEmpty() ? GetFileExtension(path) : extension);
}

bool MediaContentMatches(QFile& file, const QString& extension) {
    if (!file.seek(0)) return false;
    const QByteArray head = file.read(16);
    const Bytes b(reinterpret_cast<const uchar*>(head.constData()), head.size());
    const QString kind = extension.toLower();
    if (kind == QLatin1String("mp3"))
        return b.startsWith(0, "ID3") || (b.u8(0) == 0xFF && (b.u8(1) & 0xE0) == 0xE0);
    if (kind == QLatin1String("ogg") || kind == QLatin1String("ogv")) return b.startsWith(0, "OggS");
    if (kind == QLatin1String("wav")) return b.startsWith(0, "RIFF") && b.startsWith(8, "WAVE");
    if (kind == QLatin1String("webm")) return b.startsWith(0, "\x1A\x45\xDF\xA3");
    if (kind == QLatin1String("mp4"))
        return b.startsWith(4, "ftyp") || b.startsWith(4, "moov") || b.startsWith(4, "mdat") ||
               b.startsWith(4, "free") || b.startsWith(4, "wide") || b.startsWith(4, "skip");
    if (kind == QLatin1String("flv")) return b.startsWith(0, "FLV");
    return false;
}

bool DocumentContentMatches(const QString& path, const QString& extension) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && DocumentContentMatches(file, extension);
}

bool DocumentContentMatches(QFile& file, const QString& extension) {
    if (!file.seek(0)) return false;
    const QByteArray head = file.read(1 << 16);
    const Bytes b(reinterpret_cast<const uchar*>(head.constData()), head.size());
    const QString kind = extension.toLower();
    if (kind == QLatin1String("pdf")) return b.startsWith(0, "%PDF-");
    if (kind == QLatin1String("rtf")) return b.startsWith(0, "{\\rtf");
    if (kind == QLatin1String("doc"))
        return b.startsWith(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || b.startsWith(0, "{\\rtf");
    if (kind == QLatin1String("docx") || kind == QLatin1String("odt")) return b.startsWith(0, "PK\x03\x04");
    const bool text = !head.isEmpty() && !head.contains('\0') && !b.startsWith(0, "MZ") &&
                      !b.startsWith(0, "\x7F"
                                       "ELF");
    if (kind == QLatin1String("htm") || kind == QLatin1String("html") || kind == QLatin1String("txt"))
        return text;
    // The author may choose a help document of any kind: a picture or a
    // media file is held to its kind, anything else must be text, never a
    // program.
    static const QStringList pictures{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("png")};
    if (!kind.isEmpty() && (MediaExtensions().contains(kind) || pictures.contains(kind)))
        return FileContentMatchesName(file, QStringLiteral("document.") + kind);
    return text;
}

bool FileContentMatchesName(const QString& path, const QString& name) {
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && FileContentMatchesName(file, name);
}

bool FileContentMatchesName(QFile& file, const QString& name) {
    const QString extension = GetFileExtension(GetFileName(name));
    if (MediaExtensions().contains(extension) && !extension.isEmpty())
        return MediaContentMatches(file, extension);
    return CheckPictureFile(file).good();
}

bool SameFileContent(const QString& a, const QString& b) {
    QFile fa(a);
    return fa.open(QIODevice::ReadOnly) && SameFileContent(fa, b);
}

bool SameFileContent(QFile& fa, const QString& b) {
    QFile fb(b);
    return fb.open(QIODevice::ReadOnly) && SameFileContent(fa, fb);
}

bool SameFileContent(QFile& fa, QFile& fb) {
    if (!fa.seek(0) || !fb.seek(0) || fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 16);
        // A read that fails gives nothing and would never reach the end.
        if (chunk.isEmpty() || chunk != fb.read(1 << 16)) return false;
    }
    return true;
}

const QStringList& DocumentExtensions() {
    static const QStringList extensions{QStringLiteral("htm"),  QStringLiteral("html"), QStringLiteral("txt"),
                                        QStringLiteral("pdf"),  QStringLiteral("rtf"),  QStringLiteral("doc"),
                                        QStringLiteral("docx"), QStringLiteral("odt")};
    return extensions;
}

QString StorableCopyName(const QString& chosen, const QString& folder) {
    const QString name = GetFileName(chosen);
    const QString storable = StorableFileName(name);
    if (storable == name) return name;
    return FreeFileName(storable, [&](const QString& candidate) {
        const QString existing = FindFileAnyCase(JoinPath(folder, candidate));
        return !existing.isEmpty() && !SameFileContent(existing, chosen);
    });
}

namespace {

// name (chosen's file name) or, when a project file cannot hold it, the
// first free numbered storable form of it in folder: a file there that
// holds the chosen bytes (same) counts as free.
template <typename Same>
QString storableCopyName(const QString& name, const HeldFolder& folder, const Same& same) {
    const QString storable = StorableFileName(name);
    if (storable == name) return name;
    return FreeFileName(storable, [&](const QString& candidate) {
        const QString existing = folder.fileAnyCase(candidate);
        return existing.isEmpty() ? folder.has(candidate) : !same(existing);
    });
}

} // namespace

QString StorableCopyName(const QString& chosen, const HeldFolder& folder) {
    return storableCopyName(GetFileName(chosen), folder, [&](const QString& existing) {
        return HoldsSameContent(folder, existing, chosen);
    });
}

QString StorableCopyName(const HeldChoice& chosen, const HeldFolder& folder) {
    return storableCopyName(GetFileName(chosen.chosen()), folder, [&](const QString& existing) {
        return HoldsSameContent(folder, existing, chosen);
    });
}

bool HoldsSameContent(const HeldFolder& folder, const QString& name, const QString& chosen) {
    QFile source(chosen);
    const std::unique_ptr<QFile> there = folder.openFile(name);
    return there && source.open(QIODevice::ReadOnly) && SameFileContent(source, *there);
}

bool HoldsSameContent(const HeldFolder& folder, const QString& name, const HeldChoice& chosen) {
    const std::unique_ptr<QFile> source = chosen.mayRead() ? chosen.open() : nullptr;
    const std::unique_ptr<QFile> there = folder.openFile(name);
    return source && there && SameFileContent(*source, *there);
}

QString RenamedCopyText(const QString& chosen, const QString& stored) {
    const QString name = GetFileName(chosen);
    // A free numbered name of a storable one is nothing to tell.
    if (name == stored || StorableFileName(name) == name) return {};
    return QStringLiteral("Le nom du fichier\r\n") + name +
           QStringLiteral("\r\nne peut pas être enregistré tel quel dans le projet.\r\n"
                          "Le fichier est copié sous le nom\r\n") +
           stored;
}

void TellRenamedCopy(const QString& chosen, const QString& stored, const QRect& caller) {
    if (const QString text = RenamedCopyText(chosen, stored); !text.isEmpty())
        ShowMessage(text, ButtonsOk, IconInformation, kProgramTitle, caller);
}

bool CopyCheckedFile(const QString& from, const QString& to) {
    QFile file(from);
    return QFileInfo(from).isFile() && file.open(QIODevice::ReadOnly) && CopyCheckedFile(file, to);
}

bool CopyCheckedFile(QFile& from, const QString& to) {
    return FileContentMatchesName(from, to) && platform::CopyOpenFileWhole(from, to);
}

bool CopyCheckedFile(QFile& from, const HeldFolder& folder, const QString& name, QString* error) {
    return FileContentMatchesName(from, name) && folder.copyIn(from, name, error);
}

bool CopyChosenFile(const QString& chosen, const HeldFolder& folder, const QString& name, QString* error) {
    QFile source(chosen);
    if (!QFileInfo(chosen).isFile() || !source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être lu.")
                         .arg(QDir::toNativeSeparators(chosen));
        return false;
    }
    return folder.copyIn(source, name, error);
}

bool IsPlainVisibleName(const QString& name) {
    return !name.isEmpty() && BareFileName(name) == name && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.startsWith(u'.') && !name.startsWith(u'~') && !name.contains(u'\n') && !name.contains(u'\r');
}

namespace {

bool copyIntoWorkFolder(QFile& from, const QString& workFolder, const QString& sub, const QString& bare,
                        QString* error = nullptr) {
    if (workFolder.isEmpty() || BareFileName(bare) != bare || bare.isEmpty()) return false;
    if (!LinkedFolderProblem(workFolder, {sub}).isEmpty()) return false;
    if (sub == QLatin1String("img") && IsMediaFileName(bare)) return false;
    if (sub == QLatin1String("img") || sub == QLatin1String("media"))
        return CopyCheckedFile(from, workFolder + u'/' + sub + u'/' + bare);
    if (!sub.isEmpty())
        return platform::CopyOpenFileWhole(from, workFolder + u'/' + sub + u'/' + bare, error);
    // At the top of the folder lie the project file, its page and whatever
    // else the folder holds (a home folder's hidden settings): a copy only
    // ever adds a file of a visible name.
    const QString target = workFolder + u'/' + bare;
    const QFileInfo info(target);
    if (!IsPlainVisibleName(bare) || info.exists() || info.isSymLink()) return false;
    return platform::CopyOpenFileWhole(from, target);
}

} // namespace

bool CopyIntoWorkFolder(const QString& from, const QString& workFolder, const QString& sub,
                        const QString& bare, QString* error) {
    QFile file(from);
    return QFileInfo(from).isFile() && file.open(QIODevice::ReadOnly) &&
           copyIntoWorkFolder(file, workFolder, sub, bare, error);
}

bool CopyIntoWorkFolder(const ProjectFileGate& gate, const QString& from, const QString& workFolder,
                        const QString& sub, const QString& bare) {
    const OpenedFile file = gate.open(from);
    return file && copyIntoWorkFolder(*file, workFolder, sub, bare);
}

bool CopyIntoWorkFolder(QFile& from, const QString& workFolder, const QString& sub, const QString& bare) {
    return copyIntoWorkFolder(from, workFolder, sub, bare);
}

bool CopyIntoHeldFolder(QFile& from, const HeldFolder& folder, const QString& sub, const QString& bare,
                        QString* error) {
    if (!folder.valid() || bare.isEmpty() || BareFileName(bare) != bare) return false;
    // img holds pictures only: a file named as a sound or a video is never
    // copied there, whatever it holds.
    if (sub == QLatin1String("img") && IsMediaFileName(bare)) return false;
    if (sub == QLatin1String("img") || sub == QLatin1String("media"))
        return CopyCheckedFile(from, folder, bare, error);
    // At the top of the folder a copy only ever adds a file of a visible
    // name, as copyIntoWorkFolder does.
    if (sub.isEmpty() && (!IsPlainVisibleName(bare) || folder.has(bare))) return false;
    return folder.copyIn(from, bare, error);
}

bool SameOpenFile(const QFile& a, const QFile& b) {
    struct stat first {
    }, second{};
    return ::fstat(a.handle(), &first) == 0 && ::fstat(b.handle(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool RefreshWorkCopy(const ProjectFileGate& gate, const QString& from, const HeldFolder& folder,
                     const QString& sub, const QString& bare) {
    if (!folder.valid() || bare.isEmpty() || BareFileName(bare) != bare) return false;
    if (sub.isEmpty() && !IsPlainVisibleName(bare)) return false;
    // Looked at, never opened: the file of that name may be the author's
    // own, which is opened only once the gate knows it for the copy.
    struct stat copy {};
    if (!folder.lookAt(bare, copy) || !S_ISREG(copy.st_mode)) return false;
    // The project names the copy itself (the very file, as the gate opens
    // the name): nothing to bring up to date.
    struct stat named {};
    if (const OpenedFile source = gate.open(from); source && ::fstat(source->handle(), &named) == 0 &&
                                                   named.st_dev == copy.st_dev && named.st_ino == copy.st_ino)
        return true;
    const QString target = folder.placeOf(bare);
    // Only a copy this program made of from for this project file, still
    // holding what it was made with: any other file of that name (the
    // author's own document, the project file, a home folder's settings)
    // is never replaced, whatever name it shares with the source.
    const OpenedFile source = gate.openToRefresh(from, target);
    if (!source) return false;
    const bool copied = sub == QLatin1String("img") || sub == QLatin1String("media")
                            ? CopyCheckedFile(*source, target)
                            : platform::CopyOpenFileWhole(*source, target);
    if (copied) gate.recordCopy(from, target);
    return copied;
}

QString WorkFolderMoveFailedText(const QString& newFolder, const QStringList& failed,
                                 const QString& problem) {
    const QString crlf = QStringLiteral("\r\n");
    QStringList shown;
    for (const QString& file : failed)
        shown << QDir::toNativeSeparators(file);
    return QStringLiteral("Ces fichiers n'ont pas pu être copiés dans le dossier de travail ") +
           QDir::toNativeSeparators(newFolder) + QStringLiteral(" :") + crlf + shown.join(crlf) + crlf +
           (problem.isEmpty() ? QString() : problem + crlf) +
           QStringLiteral("Le dossier de travail n'a pas été changé.");
}

QString LinkedCopyTargetText(const QString& name) {
    return QStringLiteral("Le dossier de travail contient déjà un fichier nommé") + QStringLiteral("\r\n") +
           name + QStringLiteral("\r\n") +
           QStringLiteral(
               "qui est un lien vers un autre fichier\u00A0; le fichier choisi n'a pas été copié.");
}

QString InUseCopyNameText(const QString& folder, const QString& taken, const QString& stored) {
    const QString crlf = QStringLiteral("\r\n");
    return folder + QStringLiteral(" contient déjà un autre fichier nommé") + crlf + taken + crlf +
           QStringLiteral("qu'utilise une autre partie du projet\u00A0: il n'est pas remplacé.") + crlf +
           QStringLiteral("Le fichier choisi est copié sous le nom") + crlf + stored;
}

HeldProjectFolders MakeProjectFolders(const ProjectFileGate& gate, const QString& workFolder) {
    if (workFolder.isEmpty() || !gate.ownWorkFolder()) return {};
    // The working folder itself is made by the gate, from the folder it
    // holds above it, never where its name leads now.
    HeldProjectFolders held{gate.heldWorkFolder(workFolder, true), {}};
    for (const char* sub : {"img", "media", "bak"}) {
        HeldFolder made = held.work.sub(QLatin1String(sub), true);
        if (qstrcmp(sub, "img") == 0) held.img = made;
    }
    return held;
}

QString NameAnyCase(const HeldFolder& folder, const QString& name) {
    if (name.isEmpty() || !folder.valid()) return {};
    if (folder.has(name)) return name;
    for (const QString& entry : folder.entries())
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return {};
}

QString FreeNameBesideUsed(const HeldFolder& folder, const QString& wanted, const QStringList& inUse) {
    QSet<QString> taken;
    for (const QString& name : inUse)
        taken.insert(PageFileNames::DiskKey(name));
    for (const QString& name : folder.entries())
        taken.insert(PageFileNames::DiskKey(name));
    return FreeFileName(wanted, [&taken](const QString& candidate) {
        return taken.contains(PageFileNames::DiskKey(candidate));
    });
}

QString ReplaceInFolderQuestion(const QString& folder, const QString& name) {
    return folder + QStringLiteral(" contient déjà un autre fichier nommé\r\n") + name +
           QStringLiteral("\r\nSouhaitez-vous le remplacer\u00A0?");
}

} // namespace vellumo::shell
