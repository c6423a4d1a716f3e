// JPEG at quality 100 through libjpeg (libjpeg-turbo), from the captured
// top-down blue-green-red rows with their filler bytes. The compressed data
// go to the file through a small buffer as libjpeg produces them, so no
// output size has to be guessed and the smallest pictures are written too.
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>

namespace pixquill {

namespace {

// Compresses captured 24-bit rows with libjpeg and streams the result into an OutputFile.
// SavePicture checks the size, opens the file and calls CompressJpeg, which installs the callbacks
// and feeds the rows one by one. ErrorManager and FileDestination each begin with libjpeg's own
// struct, so the pointer libjpeg hands to a callback can be cast back to the larger type; base
// must stay their first member. A libjpeg error jumps back into CompressJpeg and leaves it as
// false with a message, and Commit is then not reached.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's handler, which would end the process. It must not return, so the
// text is formatted before the jump.
void ErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void NoOutput(j_common_ptr) {}

struct FileDestination {
    jpeg_destination_mgr base;
    OutputFile* file;
    JOCTET buffer[64 * 1024];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    dest->base.next_output_byte = dest->buffer;
    dest->base.free_in_buffer = sizeof dest->buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    // libjpeg calls this when the buffer is full, so all of it is written whatever free_in_buffer
    // says; the pointers are then reset for the next fill.
    dest->file->Write(dest->buffer, sizeof dest->buffer);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    // Writes only the used part: with 65,000 of the 65,536 bytes still free, 536 go out.
    dest->file->Write(dest->buffer, sizeof dest->buffer - dest->base.free_in_buffer);
}

// Kept free of objects with destructors, since libjpeg leaves a failure
// through longjmp. OutputFile::Write keeps a write error for Commit.
bool CompressJpeg(const uint8_t* rows, int32_t width, int32_t height, size_t rowLength, FileDestination* dest,
                  char* message) {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoOutput;
    errors.message[0] = '\0';
    // Set before jpeg_create_compress, since that call can already report an error. The message is
    // copied out because errors ends with this function.
    if (setjmp(errors.jump) != 0) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->base.init_destination = InitDestination;
    dest->base.empty_output_buffer = EmptyOutputBuffer;
    dest->base.term_destination = TermDestination;
    cinfo.dest = &dest->base;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    // A libjpeg-turbo colour space that matches the capture's byte order, so no row needs
    // swapping. It has to be set before jpeg_set_defaults, which chooses the file's colour space
    // from it.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which serves as both loop counter and row
    // index.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + cinfo.next_scanline * rowLength);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

Status JPGEncoder::SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return TooLargeStatus(width, height, "JPEG");
    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    // On the heap because of its 64 KB buffer, and owned here, outside the frame the jump lands
    // in, so it is freed after a failure too.
    auto dest = std::make_unique<FileDestination>();
    dest->file = &file;
    char message[JMSG_LENGTH_MAX] = {};
    // The division gives back the row length with its filler: 5 x 2 pixels make 32 bytes, so 16 a
    // row and not 15.
    if (!CompressJpeg(bits.data(), width, height, static_cast<size_t>(SizeImage / height), dest.get(),
                      message))
        return MakeStatus(StatusCode::EncoderError, "La compression JPEG de « %s » a échoué (%s).",
                          filename.c_str(), message);
    return file.Commit();
}

} // namespace pixquill
