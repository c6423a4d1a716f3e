#pragma once
// Pixquill: writes a picture held in memory to a file whose format is chosen
// by the file name's extension: PNG with transparency (pure black becomes
// transparent), BMP, JPEG, GIF, PCX, TGA, ICO, CUR and TIFF.
//
// The library has no dependency on any toolkit: the caller describes its
// picture with `Picture` and gets an `Encoders` object from the one exported
// C entry point, so it can be loaded at run time (dlopen) by absolute path.
// Nothing here throws across the library boundary; every failure comes back
// as a `Status` with a French text.
//
// Typical use:
//     auto* encoders = pixquill_create_encoders();
//     encoders->Initialize();
//     pixquill::Status status = encoders->Encode(picture, "/tmp/zone.png");
//     ...
//     encoders->Release();

#include <cstdint>

#define PIXQUILL_EXPORT __attribute__((visibility("default")))

namespace pixquill {

// A picture as the host holds it: 32 bits a pixel stored as the bytes blue,
// green, red and a fourth byte (alpha or unused), that is a little-endian
// 0xAARRGGBB word; rows from the top row down, `stride` bytes apart
// (stride >= width * 4). A picture with no pixels has width or height 0.
// progress, when set, is told the share of the file written (0 to 100, with
// progressContext) while a large bitmap is written; other formats do not
// call it.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    const uint8_t* pixels = nullptr;
    void (*progress)(void* context, int32_t percent) = nullptr;
    void* progressContext = nullptr;
};

// What a caller is told of the temporary file each write goes through, so
// that it can note it somewhere before it exists and remove it after a
// crash: intend is called with the folder the temporary will be made in
// (a descriptor held open for the write) and its name, before it is made,
// and returns the caller's token for it; made, with that token and the
// temporary's descriptor, once it exists; gone once it was renamed to the
// target or removed, or was never made. Any of them may be null.
struct TemporaryHooks {
    void* context = nullptr;
    uint64_t (*intend)(void* context, int folder, const char* name) = nullptr;
    void (*made)(void* context, uint64_t token, int fd) = nullptr;
    void (*gone)(void* context, uint64_t token) = nullptr;
};

enum class StatusCode : int32_t {
    Ok = 0,
    NotInitialized = 1, // Encode before Initialize
    NoEncoder = 2,      // no encoder claims the name: the caller's own save applies
    EmptyPicture = 3,   // nothing to write: nothing was written
    TooLarge = 4,       // the size does not fit the format: no file was opened
    FileError = 5,      // the file could not be created or written: no file was left
    EncoderError = 6,   // zlib or libjpeg reported a failure
    OutOfMemory = 7,
    InvalidArgument = 8,
};

// Result of a call: a code and, for a failure, a one-line French text (UTF-8).
struct Status {
    StatusCode code = StatusCode::Ok;
    char message[512] = {};
    bool ok() const { return code == StatusCode::Ok; }
};

// The library's application object. One object serves one thread at a time;
// a program that encodes from several threads creates one object per thread.
class Encoders {
public:
    // Builds the list of encoders. Later calls do nothing.
    virtual Status Initialize() = 0;
    // Writes `picture` to `filename` (UTF-8 or the file system's bytes) in the
    // format of its extension, compared without regard to case: PNG; BMP, RLE,
    // DIB; JPE, JPG, JPEG; PCX; TGA; ICO; CUR; GIF; TIF, TIFF. The file is
    // written whole: an older file of that name is replaced, never partly
    // overwritten, and a failed write leaves the old file as it was.
    virtual Status Encode(const Picture& picture, const char* filename) = 0;
    // Ends the object.
    virtual void Release() = 0;
    // The hooks every later Encode of this object calls for its temporary.
    virtual void SetTemporaryHooks(const TemporaryHooks& hooks) = 0;

protected:
    virtual ~Encoders() = default;
};

// Name of the entry point, for callers that resolve it at run time.
inline constexpr const char kCreateEncodersSymbol[] = "pixquill_create_encoders";
using CreateEncodersFunction = Encoders* (*)();

} // namespace pixquill

// Creates a new Encoders object; nullptr only when memory is lacking.
extern "C" PIXQUILL_EXPORT pixquill::Encoders* pixquill_create_encoders();
