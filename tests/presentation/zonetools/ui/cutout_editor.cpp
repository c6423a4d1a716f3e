// cutout_editor PICTURE: opens the cut-out editor window on a picture file,
// as the zone "zone" of a working folder of its own, for trying the window by
// hand or under a virtual display. Each change of the picture shown is told
// on stderr with the time since the input that led to it (a press or release
// of a mouse button, a key), so that a driven session shows how long each
// step and each undo took on the clock, beside the goal of 50 ms from the
// input to the picture shown. Its messages come in the program's own boxes.
// At its first paint it tells, on one line, where a program driving it finds
// on the screen the part of the picture in sight that the magnifier leaves
// free, the centres of the outline's cut-out button and of the keep/erase
// switch, and its process id:
//   shown: picture X Y W H outline X Y mode X Y pid N

#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/cutoutpanels.h"
#include "presentation/zonetools/ui/cutoutsurface.h"
#include "shell/filegate.h"
#include "shell/pictures.h"
#include "shell/ui/messageboxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace vellumo::presentation::zonetools;

namespace {

// Remembers when the last input arrived.
class InputClock : public QObject {
public:
    QElapsedTimer since;
    QString what = QStringLiteral("opening");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::KeyPress) &&
            watched->isWidgetType() && event->spontaneous()) {
            since.restart();
            what = t == QEvent::KeyPress ? QStringLiteral("key") : QStringLiteral("mouse");
        }
        return false;
    }
};

// The largest rectangle of area that free leaves out of it.
QRect LargestOutside(const QRect& area, const QRect& free) {
    const QRect cut = area & free;
    if (cut.isEmpty()) return area;
    const QRect parts[] = {QRect(area.topLeft(), QPoint(cut.left() - 1, area.bottom())),
                           QRect(QPoint(cut.right() + 1, area.top()), area.bottomRight()),
                           QRect(area.topLeft(), QPoint(area.right(), cut.top() - 1)),
                           QRect(QPoint(area.left(), cut.bottom() + 1), area.bottomRight())};
    QRect best;
    for (const QRect& part : parts)
        if (part.isValid() && qint64(part.width()) * part.height() > qint64(best.width()) * best.height())
            best = part;
    return best;
}

// Tells where things are on the screen at the window's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(CT_Detourage* editor) : m_editor(editor) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_told) return false;
        m_told = true;
        QWidget* surface = m_editor->surface();
        const QRect seen = surface->visibleRegion().boundingRect();
        QRect picture(surface->mapToGlobal(seen.topLeft()), seen.size());
        if (QWidget* loupe = m_editor->loupe(); loupe && loupe->isVisible())
            picture = LargestOutside(picture, QRect(loupe->mapToGlobal(QPoint(0, 0)), loupe->size()));
        const auto centre = [](QWidget* w) { return w ? w->mapToGlobal(w->rect().center()) : QPoint(); };
        QWidget* outline = nullptr;
        for (QToolButton* b : m_editor->findChildren<QToolButton*>())
            if (b->defaultAction() == m_editor->mnuAuto) outline = b;
        const QPoint o = centre(outline);
        const QPoint m = centre(m_editor->findChild<QToolButton*>(QStringLiteral("cmdModeDetourage")));
        std::fprintf(stderr, "shown: picture %d %d %d %d outline %d %d mode %d %d pid %lld\n", picture.x(),
                     picture.y(), picture.width(), picture.height(), o.x(), o.y(), m.x(), m.y(),
                     QCoreApplication::applicationPid());
        return false;
    }

private:
    CT_Detourage* m_editor;
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program's own message boxes, as the author meets them.
    vellumo::shell::InstallMessageBoxes();
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutout_editor PICTURE\n");
        return 2;
    }
    // The program's first menu bar, in its opening window, makes the toolkit
    // look for the desktop's session bus; where there is none (a bare
    // virtual display) it forks to start one. Done here before any picture
    // exists, as in the program: a fork after the pictures leaves their pages
    // shared, and the editor's first change would pay for copying them back.
    { QMenuBar first; }
    const auto picture = vellumo::shell::LoadImageGdiPlus(QString::fromLocal8Bit(argv[1]), false);
    if (!picture) {
        std::fprintf(stderr, "cutout_editor: cannot read %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir folder;
    // The folder is the editor's own, as a presentation made here.
    vellumo::shell::ProjectFileGate own;
    own.beginNew();
    CutoutOpening opening;
    opening.workFolder = folder.path();
    opening.gate = &own;
    opening.title = QStringLiteral("zone");
    opening.reference = *picture;
    const int w = picture->width(), h = picture->height();
    opening.outline = QPolygon({QPoint(w / 8, h / 8), QPoint(w * 7 / 8, h / 6), QPoint(w * 3 / 4, h * 7 / 8),
                                QPoint(w / 6, h * 3 / 4)});
    InputClock clock;
    clock.since.start();
    app.installEventFilter(&clock);
    CT_Detourage editor(opening);
    QObject::connect(&editor.session(), &CutoutSession::displayChanged, [&](const QRect& area) {
        const double ms = double(clock.since.nsecsElapsed()) / 1e6;
        std::fprintf(stderr, "picture changed %.1f ms after %s input, goal 50 ms: %s (%dx%d at %d,%d)\n", ms,
                     qPrintable(clock.what), ms <= 50 ? "met" : "MISSED", area.width(), area.height(),
                     area.x(), area.y());
    });
    FirstPaint firstPaint(&editor);
    editor.surface()->installEventFilter(&firstPaint);
    editor.show();
    return app.exec();
}
