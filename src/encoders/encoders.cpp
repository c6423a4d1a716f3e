// The Encoders application object, the encoder list and its lookup, and the
// library's one exported entry point.
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/savepicture.h"
#include "encoders/status.h"

#include <new>

namespace pixquill {

// Saves a host's picture in the format its file name asks for. Initialize builds the encoder list
// once and must succeed before Encode can save anything; Encode then looks up the extension and
// runs the encoder, either on the host's picture in place or on a capture of it. The object's one
// colour table buffer is filled anew before each encoder runs. The GIF encoder is bound to that
// buffer when the list is made, which is how it sees the colours of the current picture.
EncoderList MakeEncoderList(const ColorTableBuffer& table) {
    EncoderList list;
    list.push_back(std::make_unique<BMPEncoder>());
    list.push_back(std::make_unique<PNGEncoder>());
    list.push_back(std::make_unique<JPGEncoder>());
    list.push_back(std::make_unique<PCXEncoder>());
    list.push_back(std::make_unique<TGAEncoder>());
    list.push_back(std::make_unique<ICOEncoder>());
    list.push_back(std::make_unique<CUREncoder>());
    list.push_back(std::make_unique<GIFEncoder>(table));
    list.push_back(std::make_unique<TIFFEncoder>());
    return list;
}

static std::string ExtensionOf(const std::string& filename, bool* hasDot) {
    // The last dot decides: "a.b.png" gives "PNG". A name that ends in a dot gives an empty
    // extension with hasDot still true, which none of the listed encoders serves.
    const size_t dot = filename.rfind('.');
    *hasDot = dot != std::string::npos;
    if (!*hasDot) return {};
    std::string extension = filename.substr(dot + 1);
    // Raises ASCII letters only, whatever the locale, because the encoders list their extensions
    // in capitals and FindEncoder compares exactly.
    for (char& c : extension)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return extension;
}

// Reached only by an encoder that answers true to ReadsPictureInPlace without overriding this
// method; the save then fails with a status and writes nothing.
Status ISavePicture::SavePictureInPlace(const Picture&, const std::string& filename) {
    return MakeStatus(StatusCode::EncoderError, "L'enregistrement de « %s » a échoué.", filename.c_str());
}

// The list keeps ownership of the encoder returned, so the pointer is good only as long as the
// list is. Null covers both a name without a dot and an extension nobody serves.
ISavePicture* FindEncoder(const EncoderList& list, const std::string& filename) {
    bool hasDot = false;
    const std::string extension = ExtensionOf(filename, &hasDot);
    if (!hasDot) return nullptr;
    for (const auto& encoder : list)
        for (const std::string& served : encoder->Extension())
            if (served == extension) return encoder.get();
    return nullptr;
}

namespace {

class EncodersObject final : public Encoders {
public:
    Status Initialize() override {
        if (m_initialized) return OkStatus();
        try {
            m_encoderList = MakeEncoderList(m_colorTableBuffer);
        } catch (const std::bad_alloc&) {
            return MakeStatus(StatusCode::OutOfMemory, "Mémoire insuffisante pour initialiser Pixquill.");
        }
        // Set only once the list is complete. When memory runs out the flag stays false and the
        // list empty, so Initialize can be called again.
        m_initialized = true;
        return OkStatus();
    }

    Status Encode(const Picture& picture, const char* filename) override {
        if (filename == nullptr || *filename == '\0')
            return MakeStatus(StatusCode::InvalidArgument, "Aucun nom de fichier n'a été donné.");
        const std::string name = filename;
        try {
            // A name without "." never needs the list, as with an initialised object.
            if (name.rfind('.') == std::string::npos) return NoEncoderStatus(name);
            if (!m_initialized)
                return MakeStatus(
                    StatusCode::NotInitialized,
                    "La bibliothèque Pixquill n'est pas initialisée\u00A0: « %s » n'a pas été enregistré.",
                    name.c_str());
            ISavePicture* encoder = FindEncoder(m_encoderList, name);
            if (encoder == nullptr) return NoEncoderStatus(name);
            const TemporaryHooksInUse hooks(m_hooks);
            return CaptureAndEncode(*encoder, picture, name);
        } catch (const std::bad_alloc&) {
            return OutOfMemoryStatus(name);
        } catch (...) {
            // Turns whatever else an encoder or the capture throws into a status, so the host gets
            // an answer and not an exception.
            return MakeStatus(StatusCode::EncoderError, "L'enregistrement de « %s » a échoué.", name.c_str());
        }
    }

    // The object was made by new inside the library and is deleted there as well. The host must
    // not touch the pointer afterwards.
    void Release() override { delete this; }

    void SetTemporaryHooks(const TemporaryHooks& hooks) override { m_hooks = hooks; }

private:
    static Status NoEncoderStatus(const std::string& name) {
        return MakeStatus(StatusCode::NoEncoder, "Aucun format d'image ne correspond au nom « %s ».",
                          name.c_str());
    }

    Status CaptureAndEncode(ISavePicture& encoder, const Picture& picture, const std::string& filename) {
        // In this branch the picture is still checked and its header described, but no pixels are
        // copied.
        if (encoder.ReadsPictureInPlace()) {
            const Status status = DescribeCapture(picture, encoder, m_colorTableBuffer);
            if (!status.ok()) return status;
            return encoder.SavePictureInPlace(picture, filename);
        }
        std::vector<uint8_t> bits;
        Status status = CapturePicture(picture, encoder, bits, m_colorTableBuffer);
        if (!status.ok()) return status;
        // The cast loses nothing: CapturePicture has already refused a size above INT32_MAX.
        return encoder.SavePicture(picture.width, picture.height, static_cast<int32_t>(bits.size()), bits,
                                   filename);
    }

    bool m_initialized = false;
    TemporaryHooks m_hooks;
    // Must stay declared before m_encoderList: the GIF encoder holds a reference to it, and
    // members are destroyed in reverse order, so the encoders go first.
    ColorTableBuffer m_colorTableBuffer;
    EncoderList m_encoderList;
};

} // namespace

} // namespace pixquill

extern "C" PIXQUILL_EXPORT pixquill::Encoders* pixquill_create_encoders() {
    // A failed allocation comes back as null, since no exception should cross the C entry point.
    return new (std::nothrow) pixquill::EncodersObject();
}
