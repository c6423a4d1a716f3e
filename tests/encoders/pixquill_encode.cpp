// pixquill_encode INPUT OUTPUT: reads INPUT with Qt's image readers and
// writes OUTPUT through libpixquill.so, loaded from this program's folder
// the way Vellumo loads it, in the format of OUTPUT's extension. Exits 0 on
// success, 1 with a one-line message on standard error otherwise.
// With VELLUMO_STOP_AT=encoding in the environment, a BMP's first share
// written (its temporary on the disk, not yet renamed) prints "encoding"
// and the process waits there to be killed.
#include "shell/encoderlibrary.h"

#include <QCoreApplication>
#include <QImageReader>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pixquill_encode INPUT OUTPUT\n");
        return 2;
    }
    auto fail = [](const QString& text) {
        std::fprintf(stderr, "pixquill_encode: %s\n", qUtf8Printable(QString(text).replace(u'\n', u' ')));
        return 1;
    };
    QImageReader reader(args[1]);
    const QImage picture = reader.read();
    if (picture.isNull()) return fail(QStringLiteral("%1 : %2").arg(args[1], reader.errorString()));
    const auto& library = vellumo::shell::InitializeEncoderLibrary();
    if (!library.loaded) return fail(library.error);
    QString error;
    const bool stops = qEnvironmentVariable("VELLUMO_STOP_AT") == QLatin1String("encoding");
    const auto written = [stops](int) {
        if (!stops) return;
        std::printf("encoding\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    if (!vellumo::shell::EncodePicture(picture, args[2], &error, written)) return fail(error);
    return 0;
}
