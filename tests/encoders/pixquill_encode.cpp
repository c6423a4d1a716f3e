// pixquill_encode INPUT OUTPUT: reads INPUT with Qt's image readers and
// writes OUTPUT through libpixquill.so, loaded from this program's folder
// the way Vellumo loads it, in the format of OUTPUT's extension. Exits 0 on
// success, 1 with a one-line message on standard error otherwise.
#include "shell/encoderlibrary.h"

#include <QCoreApplication>
#include <QImageReader>

#include <cstdio>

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
    if (!vellumo::shell::EncodePicture(picture, args[2], &error)) return fail(error);
    return 0;
}
