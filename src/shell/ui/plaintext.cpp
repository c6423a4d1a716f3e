#include "shell/ui/plaintext.h"

#include <QLabel>

namespace vellumo::shell {

void MakeLabelsPlainText(QWidget* root) {
    if (!root) return;
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* label = qobject_cast<QLabel*>(root)) labels << label;
    for (QLabel* label : labels)
        if (label->textFormat() == Qt::AutoText) label->setTextFormat(Qt::PlainText);
}

} // namespace vellumo::shell
