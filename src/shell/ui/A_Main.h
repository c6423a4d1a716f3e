#pragma once
// The launcher, the program's first and last window: a borderless window cut
// to its picture from which the author starts one of the two modules or
// reads the introduction of either. Its loading runs the program's start
// (debug switch, splash, command line); closing it ends the program at once.

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class QLabel;

namespace vellumo::shell {

class ClickLabel;
class PictureButton;

class A_Main : public QWidget {
    Q_OBJECT
public:
    // Creation: the start-up begins (StartupInProgress on, module undecided).
    explicit A_Main(QWidget* parent = nullptr);
    ~A_Main() override;

    // The launcher of the running program, or nullptr.
    static A_Main* instance();

    // Loading: layout, debug switch, frames, then the splash and the command
    // line while the start-up runs.
    void Form_Load(const QString& commandLine);

    // The module areas and their buttons (tests and screenshots).
    PictureButton* startButton(int module) const { return module == 1 ? Image1 : Image4; }
    PictureButton* introductionButton(int module) const { return module == 1 ? Image2 : Image5; }
    QLabel* closePicture() const;
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct CaptionFrame {
        QRect area;
        QLabel* caption = nullptr;
    };
    void DrawCaptionFrame(const QRect& area, const QString& caption);
    void startModule(int module);
    void showIntroduction(int module);
    void Image3_Click();

    QImage m_picture;
    QList<CaptionFrame> m_frames;
    QList<QLabel*> frLabel;
    QRect frModule1;
    QRect frModule2;
    PictureButton* Image1 = nullptr;
    PictureButton* Image2 = nullptr;
    PictureButton* Image4 = nullptr;
    PictureButton* Image5 = nullptr;
    ClickLabel* Image3 = nullptr;
    QPoint m_dragOffset;
    bool m_manualDrag = false;
};

// Shows the launcher again (a module window or the introduction box closed).
void ShowLauncher();

// Paints one captioned frame: an etched rectangle with quarter-circle
// corners, its top edge interrupted where the caption sits.
void PaintCaptionFrame(QPainter& painter, const QRect& area, int captionWidth, const QColor& highlight,
                       const QColor& shadow);

} // namespace vellumo::shell
