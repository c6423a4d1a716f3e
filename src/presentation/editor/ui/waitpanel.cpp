/*
 * Builds a framed, initially hidden panel of centred text lines above a progress bar and a
 * percentage, which callers update while their work runs. Qt's parent ownership frees the labels
 * and the bar with the panel.
 */
#include "presentation/editor/ui/waitpanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vellumo::presentation {

WaitPanel::WaitPanel(const QStringList& lines, bool boldFirst, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PicPatientez"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    // The closing line is stored with the others, so given two lines, setLine(2, ...) changes
    // "Veuillez patienter". It also means m_lines is never empty when front() is used below.
    for (const QString& text : lines + QStringList{QStringLiteral("Veuillez patienter")}) {
        auto* line = new QLabel(text, this);
        line->setAlignment(Qt::AlignCenter);
        layout->addWidget(line);
        m_lines.push_back(line);
    }
    if (boldFirst) {
        QFont bold = m_lines.front()->font();
        bold.setBold(true);
        m_lines.front()->setFont(bold);
    }
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pgBar"));
    m_bar->setTextVisible(false);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setObjectName(QStringLiteral("lblPourcent"));
    m_percent->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_bar);
    layout->addWidget(m_percent);
    hide();
}

// An index out of range is ignored.
void WaitPanel::setLine(int index, const QString& text) {
    if (index >= 0 && index < static_cast<int>(m_lines.size()))
        m_lines[static_cast<std::size_t>(index)]->setText(text);
}

void WaitPanel::setProgress(int percent) {
    m_bar->setValue(percent);
    m_percent->setText(QString::number(percent) + u'%');
}

} // namespace vellumo::presentation
