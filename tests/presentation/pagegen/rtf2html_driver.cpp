// rtf2html FILE [OPTIONS]: prints, in UTF-8, the HTML fragment the page
// generator makes of an RTF file. The file is read as Windows-1252 text and
// its CR and LF characters are removed, as a project stores its texts.
// OPTIONS default to "+F=X-FF", the page generator's.

#include "platform/ansi.h"
#include "presentation/pagegen/rtf2html.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: rtf2html FILE [OPTIONS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rtf2html: cannot read %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    QString rtf = vellumo::platform::fromAnsi(file.readAll());
    rtf.remove(u'\r');
    rtf.remove(u'\n');
    const QString options = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("+F=X-FF");
    const QByteArray html = vellumo::presentation::RtfToHtml(rtf, options).toUtf8();
    std::fwrite(html.constData(), 1, size_t(html.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
