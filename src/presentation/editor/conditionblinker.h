#pragma once
// Points the author to a missing page setting: asks for the setting's tab of
// the parameters dialog, then shows and hides its marker three times in
// three seconds, ending hidden. Runs on a timer, so nothing waits for it;
// the parameters dialog listens to its two signals.

#include <QObject>
#include <QTimer>

namespace vellumo::presentation {

class ConditionBlinker : public QObject {
    Q_OBJECT
public:
    explicit ConditionBlinker(QObject* parent = nullptr, int intervalMs = 500);

    // Starts pointing to the condition (see TestConditions); a blink already
    // running ends first, its marker hidden.
    void start(int condition);
    bool isRunning() const { return m_timer.isActive(); }
    int marker() const { return m_marker; }

signals:
    void tabRequested(int tab);
    void markerVisible(int marker, bool visible);
    void finished();

private:
    void tick();

    QTimer m_timer;
    int m_marker = -1;
    int m_toggles = 0;
    bool m_visible = false;
};

} // namespace vellumo::presentation
