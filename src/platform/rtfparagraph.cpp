#include "platform/rtfparagraph.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <vector>

namespace vellumo::platform {

namespace {
constexpr int kBlocksPerList = 64;
} // namespace

void SetParagraph(QTextCursor& cursor, Qt::Alignment alignment, bool bullet) {
    const QTextBlock block = cursor.block();
    QTextBlockFormat format = block.blockFormat();
    format.setAlignment(alignment);
    format.setObjectIndex(-1);
    format.setIndent(0);
    cursor.setBlockFormat(format);
    if (!bullet) return;
    // Each block added to a list costs as much as the list is long, so a
    // long bulleted text is kept as a run of short lists: they look the same
    // (bullets carry no number), and reading stays linear.
    const QTextBlock previous = block.previous();
    QTextList* list = previous.isValid() ? previous.textList() : nullptr;
    if (list && list->count() < kBlocksPerList) {
        list->add(block);
        return;
    }
    QTextListFormat listFormat;
    listFormat.setStyle(QTextListFormat::ListDisc);
    listFormat.setIndent(1);
    cursor.createList(listFormat);
}

void InsertParagraphs(QTextCursor& cursor, const QTextDocument& source, bool closed) {
    struct Para {
        Qt::Alignment alignment;
        bool bullet;
    };
    std::vector<Para> paras;
    for (QTextBlock b = source.begin(); b.isValid(); b = b.next())
        paras.push_back({b.blockFormat().alignment(), b.textList() != nullptr});

    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const Para target{cursor.blockFormat().alignment(), cursor.block().textList() != nullptr};
    const int first = cursor.blockNumber();
    cursor.insertFragment(QTextDocumentFragment(&source));
    if (closed) cursor.insertBlock();
    const int ends = int(paras.size()) - (closed ? 0 : 1); // paragraph ends that came from the source
    QTextDocument* document = cursor.document();
    for (int i = 0; i <= ends; ++i) {
        QTextCursor at(document->findBlockByNumber(first + i));
        const Para& p = i < ends ? paras[i] : target;
        SetParagraph(at, p.alignment, p.bullet);
    }
    cursor.endEditBlock();
}

int AlignmentCode(Qt::Alignment alignment) {
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify) return 3;
    if (h & Qt::AlignHCenter) return 2;
    if (h & (Qt::AlignRight | Qt::AlignTrailing)) return 1;
    return 0;
}

} // namespace vellumo::platform
