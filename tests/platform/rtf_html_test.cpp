// The writer's RTF through the page generator's converter: what the page
// shows of a text must come from the RTF as the editor writes it.
#include "platform/rtf.h"
#include "presentation/pagegen/rtf2html.h"

#include "rtfdescribe.h"
#include "rtfsamples.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace vellumo::testing::rtfsamples;

namespace {

// Each visible character with the formats a page shows of it, read here by
// Qt's HTML reader rather than by anything of the converter.
QStringList shown(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString flags;
            if (f.fontWeight() >= QFont::DemiBold) flags += u'b';
            if (f.fontItalic()) flags += u'i';
            if (f.fontUnderline()) flags += u'u';
            if (f.hasProperty(QTextFormat::ForegroundBrush)) flags += f.foreground().color().name();
            for (QChar c : it.fragment().text())
                if (!c.isSpace()) out << c + flags;
        }
    return out;
}

} // namespace

TEST(RtfToHtml, TheWriterOutputConvertsWithNoControlWordLeft) {
    static const QRegularExpression controlWord(QStringLiteral(R"(\\[a-zA-Z'*~_-])"));
    for (const Case& c : formattedDocuments()) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        build(doc, c.paragraphs);
        const QString html =
            vellumo::presentation::RtfToHtml(QString::fromLatin1(vellumo::platform::WriteRtf(doc)));
        EXPECT_FALSE(html.contains(controlWord)) << html.toStdString();
        if (QString(c.name) == QLatin1String("characters")) continue; // the page drops what Latin-1 lacks
        QTextDocument page;
        page.setHtml(html);
        EXPECT_EQ(shown(page), shown(doc)) << html.toStdString();
    }
}
