/*
 * Loads the Pixquill library once into a single shared state and sends picture saves through its
 * Encoders object. InitializeEncoderLibrary must succeed first; until then EncodePicture fails
 * with a message, while SavePicture writes a BMP itself. Both end in the same BMP save when the
 * library has no encoder for the name. One mutex covers initialising and encoding, so saves from
 * several threads run one after another.
 */
#include "shell/encoderlibrary.h"

#include "encoders/pixquill.h"
#include "platform/filewrite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLibrary>
#include <QtEndian>

#include <mutex>

// A pixel is one 32-bit value: 0xFF102030 lies in memory as 30 20 10 FF only on a little-endian
// machine.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "QImage's 32-bit pixels are handed to Pixquill as bytes B, G, R, A");

namespace vellumo::shell {

namespace {

constexpr char kLibraryFile[] = "libpixquill.so";

struct EncoderLibrary {
    std::mutex mutex; // the Encoders object serves one thread at a time
    EncoderLibraryStatus status;
    QLibrary* library = nullptr; // kept loaded until the program ends
    pixquill::Encoders* encoders = nullptr;
};

EncoderLibrary& encoderLibrary() {
    static EncoderLibrary instance;
    return instance;
}

// The host's own save: a BMP file, whatever the name says.
bool SaveBitmap(const QImage& picture, const QString& path, QString* error) {
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("L'image est vide\u00A0: rien n'a été enregistré.");
        return false;
    }
    // Encoded in memory first, so a failed encoding never touches the file at path.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(picture)) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être enregistré.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return platform::WriteFileWhole(path, buffer.data(), error);
}

// 0: written; 1: no encoder claims the name; -1: failed.
int EncodeThroughLibrary(EncoderLibrary& lib, const QImage& picture, const QString& path, QString* error,
                         const std::function<void(int)>& written) {
    // description keeps a bare pointer into this image, so it has to live until Encode returns.
    // The two 32-bit formats go through unconverted.
    QImage pixels = picture;
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32 &&
        !pixels.isNull())
        pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    pixquill::Picture description;
    if (!pixels.isNull()) {
        description.width = pixels.width();
        description.height = pixels.height();
        description.stride = static_cast<int32_t>(pixels.bytesPerLine());
        description.pixels = pixels.constBits();
    }
    if (written) {
        // A lambda without captures can become a plain function pointer; the caller's function
        // travels as the context, and is borrowed for this call only.
        description.progress = [](void* context, int32_t percent) {
            (*static_cast<const std::function<void(int)>*>(context))(int(percent));
        };
        description.progressContext = const_cast<std::function<void(int)>*>(&written);
    }
    const QByteArray name = QFile::encodeName(path);
    pixquill::Status status;
    {
        // Progress is reported while this lock is held, so written must not save a picture itself:
        // the mutex is not recursive.
        std::lock_guard lock(lib.mutex);
        status = lib.encoders->Encode(description, name.constData());
    }
    if (status.ok()) return 0;
    // Kept apart from a failure, with error left alone, so that the caller can still fall back to
    // the BMP save.
    if (status.code == pixquill::StatusCode::NoEncoder) return 1;
    if (error) *error = QString::fromUtf8(status.message);
    return -1;
}

} // namespace

const EncoderLibraryStatus& EncoderLibraryState() {
    // A reference to the shared status, not a snapshot: a later initialisation changes what it
    // shows.
    return encoderLibrary().status;
}

const EncoderLibraryStatus& InitializeEncoderLibrary(const QString& folder) {
    EncoderLibrary& lib = encoderLibrary();
    std::lock_guard lock(lib.mutex);
    if (lib.status.loaded) return lib.status;

    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    EncoderLibraryStatus status;
    status.fileName = QDir(dir).absoluteFilePath(QString::fromLatin1(kLibraryFile));
    if (!QFileInfo(status.fileName).isFile()) {
        status.error = QStringLiteral("La bibliothèque « %1 » est introuvable.").arg(status.fileName);
        return lib.status = status;
    }
    // After a failed Initialize the library and its object are still here, so a new try on the
    // same file skips loading and goes straight to Initialize.
    if (lib.library == nullptr || lib.library->fileName() != status.fileName) {
        auto* library = new QLibrary(status.fileName);
        if (!library->load()) {
            status.error = QStringLiteral("La bibliothèque « %1 » ne peut pas être chargée\u00A0: %2")
                               .arg(status.fileName, library->errorString());
            delete library;
            return lib.status = status;
        }
        const auto create = reinterpret_cast<pixquill::CreateEncodersFunction>(
            library->resolve(pixquill::kCreateEncodersSymbol));
        // A missing symbol and a factory that returns null end in the same error.
        pixquill::Encoders* encoders = create ? create() : nullptr;
        if (encoders == nullptr) {
            status.error = QStringLiteral("La bibliothèque « %1 » ne fournit pas l'objet Encoders.")
                               .arg(status.fileName);
            library->unload();
            delete library;
            return lib.status = status;
        }
        // The library's temporaries go in the program's journal before they
        // exist, and a start after a crash removes them with the others.
        pixquill::TemporaryHooks hooks;
        // The token returned here comes back in made and gone, which ties the three calls to one
        // temporary.
        hooks.intend = [](void*, int folder, const char* name) -> uint64_t {
            return platform::RecordTemporary(folder, QFile::decodeName(name));
        };
        hooks.made = [](void*, uint64_t token, int fd) { platform::TemporaryMade(token, fd); };
        hooks.gone = [](void*, uint64_t token) { platform::TemporaryGone(token); };
        encoders->SetTemporaryHooks(hooks);
        // Stored together, and only once both exist, so a set library implies a set encoders.
        lib.library = library;
        lib.encoders = encoders;
    }
    const pixquill::Status initialized = lib.encoders->Initialize();
    if (!initialized.ok()) {
        status.error = QString::fromUtf8(initialized.message);
        return lib.status = status;
    }
    status.loaded = true;
    return lib.status = status;
}

bool EncodePicture(const QImage& picture, const QString& path, QString* error,
                   const std::function<void(int)>& written) {
    EncoderLibrary& lib = encoderLibrary();
    if (!lib.status.loaded) {
        if (error)
            *error = QStringLiteral(
                         "La bibliothèque Pixquill n'est pas chargée\u00A0: « %1 » n'a pas été enregistré.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    const int result = EncodeThroughLibrary(lib, picture, path, error, written);
    // The name is kept as it is, so the file then holds BMP data under a foreign extension.
    if (result == 1) return SaveBitmap(picture, path, error);
    return result == 0;
}

bool SavePicture(const QImage& picture, const QString& path, QString* error,
                 const std::function<void(int)>& written) {
    if (!encoderLibrary().status.loaded) return SaveBitmap(picture, path, error);
    return EncodePicture(picture, path, error, written);
}

} // namespace vellumo::shell
