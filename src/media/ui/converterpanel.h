#pragma once
// The window both converter programs show over the converter engine: the
// current file, its duration, one progress row per target format, the
// buttons "Lancer la conversion", "Annuler" and "Terminer", the log, and a
// frame listing the wait list. Vellumo's Pr_MediaConvert and Mutaflux's
// frmConvert add what differs (presence, placement, timers, start-up).

#include "media/converterengine.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vellumo::media {

class ConversionWaitList;

class ConverterPanel : public QWidget {
    Q_OBJECT
public:
    ConverterPanel(ConversionWaitList& waitList, std::shared_ptr<ProcessRunner> runner, const QString& title,
                   QWidget* parent = nullptr);
    ~ConverterPanel() override;

    ConverterEngine& engine() { return *m_engine; }
    QPushButton* startButton() const { return m_command2; }
    QPushButton* cancelButton() const { return m_cmdCancel; }
    QPushButton* terminateButton() const { return m_cmdTerminate; }
    QToolButton* listingButton() const { return m_cmdListing; }
    QFrame* listingFrame() const { return m_frameListing; }
    QListWidget* listing() const { return m_listing; }
    QLabel* percentLabel(int row) const { return m_rows[row].percent; }
    QWidget* bar(int row) const { return m_rows[row].bar; }
    QLabel* durationLabel() const { return m_lblDuration; }
    QLineEdit* fileBox() const { return m_txtFile; }
    QString logText() const;
    // Width of a full bar (the width of a row's background).
    int fullBarWidth() const;

    // Greys every row and leaves only "Terminer" (Mutaflux with nothing to do).
    void greyAllRows();

protected:
    // The rows the listing shows.
    virtual QStringList listingRows() { return {}; }
    void closeEvent(QCloseEvent* event) override;
    void refresh();

private:
    struct RowWidgets {
        QLabel* caption = nullptr;
        QFrame* back = nullptr;
        QWidget* bar = nullptr;
        QLabel* percent = nullptr;
    };
    void build(const QString& title);
    void showListing();
    void paintRow(int i, bool requested);

    std::unique_ptr<ConverterEngine> m_engine;
    QLineEdit* m_txtFile = nullptr;
    QLabel* m_lblDuration = nullptr;
    std::array<RowWidgets, kTargetCount> m_rows;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdTerminate = nullptr;
    QToolButton* m_cmdListing = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    QFrame* m_frameListing = nullptr;
    QListWidget* m_listing = nullptr;
    bool m_greyed = false;
};

} // namespace vellumo::media
