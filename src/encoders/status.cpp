/*
 * Turns failures into Status values that carry a code and a French message. The file, memory and
 * size builders choose the code and wording and pass them to MakeStatus, which formats the text
 * into the array inside the Status, so the result does not depend on the strings it was built
 * from.
 */
#include "encoders/status.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace pixquill {

Status OkStatus() {
    return Status{};
}

Status MakeStatus(StatusCode code, const char* format, ...) {
    Status status;
    status.code = code;
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a text that does not fit, as a long file name can cause, and still ends it
    // with a zero.
    std::vsnprintf(status.message, sizeof status.message, format, args);
    va_end(args);
    return status;
}

// The French reason for the usual causes; the caller shows it to the author.
static const char* ErrorReason(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "le dossier n'existe pas";
    case EACCES:
    case EPERM:
    case EROFS:
        return "l'accès est refusé";
    case ENOSPC:
    case EDQUOT:
        return "le disque est plein";
    case EISDIR:
        return "c'est un dossier";
    case ENAMETOOLONG:
        return "le nom est trop long";
    default:
        return "erreur d'écriture";
    }
}

Status FileStatus(const std::string& filename, int error) {
    return MakeStatus(StatusCode::FileError, "Le fichier « %s » ne peut pas être enregistré\u00A0: %s.",
                      filename.c_str(), ErrorReason(error));
}

Status OutOfMemoryStatus(const std::string& filename) {
    return MakeStatus(StatusCode::OutOfMemory, "Mémoire insuffisante pour enregistrer « %s ».",
                      filename.c_str());
}

Status TooLargeStatus(int64_t width, int64_t height, const char* format) {
    // The casts match %lld, since int64_t is plain long on some platforms.
    return MakeStatus(StatusCode::TooLarge,
                      "Une image de %lld x %lld pixels ne peut pas être enregistrée au format %s.",
                      static_cast<long long>(width), static_cast<long long>(height), format);
}

} // namespace pixquill
