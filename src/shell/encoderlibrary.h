#pragma once
// The program's side of the picture encoder library Pixquill
// (libpixquill.so): loading it, encoding pictures through it, and the
// program's one ordinary picture save, which goes through the library once
// it is initialised.

#include <QImage>
#include <QString>

#include <functional>

namespace vellumo::shell {

struct EncoderLibraryStatus {
    bool loaded = false; // library loaded and Initialize succeeded
    QString fileName;    // absolute path of the library that was (to be) loaded
    QString error;       // why it is not loaded; empty when loaded
};

// Loads libpixquill.so by absolute path from folder (the program's folder
// when empty; never through the library search path), creates its Encoders
// object and calls Initialize. Once loaded, later calls only return the
// status; after a failure a later call tries again. Start-up shows the
// critical message when the result is not loaded.
const EncoderLibraryStatus& InitializeEncoderLibrary(const QString& folder = QString());
const EncoderLibraryStatus& EncoderLibraryState();

// Encodes the picture in the format of the path's extension through the
// library (every PNG of the program goes this way: pure black becomes
// transparent). A name that no encoder claims gets the program's own save.
// False, with the library's French text in error, when the library is not
// initialised or the save failed. written, when given, is told the share of
// a bitmap's file written (0 to 100) as the library writes it, from the
// saving thread.
bool EncodePicture(const QImage& picture, const QString& path, QString* error = nullptr,
                   const std::function<void(int percent)>& written = {});

// The program's ordinary picture save: through the library by extension once
// it is initialised, otherwise (and for names no encoder claims) a BMP file
// written by the program itself, whatever the extension.
bool SavePicture(const QImage& picture, const QString& path, QString* error = nullptr,
                 const std::function<void(int percent)>& written = {});

} // namespace vellumo::shell
