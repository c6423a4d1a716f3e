#pragma once
// The waiting panel shown over a window while long work runs: a few lines of
// text, "Veuillez patienter", a bar and the share done in percent.

#include <QFrame>
#include <QStringList>

#include <vector>

class QLabel;
class QProgressBar;

namespace vellumo::presentation {

class WaitPanel : public QFrame {
public:
    // lines come above "Veuillez patienter"; the first one is bold when asked.
    WaitPanel(const QStringList& lines, bool boldFirst, QWidget* parent);
    void setLine(int index, const QString& text);
    void setProgress(int percent);
    QProgressBar* bar() const { return m_bar; }

private:
    std::vector<QLabel*> m_lines;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
};

} // namespace vellumo::presentation
