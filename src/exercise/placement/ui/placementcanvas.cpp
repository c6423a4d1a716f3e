#include "exercise/placement/ui/placementcanvas.h"

#include "shell/pictures.h"

#include <QPainter>

namespace vellumo::exercise::placement {

namespace {

// A box from its first corner to its second, one pixel wide.
void Box(QPainter& painter, QPointF a, QPointF b) {
    painter.drawRect(QRectF(a, b).normalized());
}

} // namespace

PlacementCanvas::PlacementCanvas(PlacementSession& session, const QImage& reference, QWidget* parent,
                                 const QString& note)
    : QWidget(parent), m_session(session), m_note(note) {
    const QSize size = session.canvas();
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_reference = QImage(size, QImage::Format_RGB32);
    m_reference.fill(palette().color(QPalette::Window));
    if (!reference.isNull()) {
        // Stretched once, whatever the picture's own size.
        QPainter painter(&m_reference);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), reference);
    } else if (!note.isEmpty()) {
        // The objects are placed over an empty canvas: it says why.
        QPainter painter(&m_reference);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20),
                         Qt::AlignCenter | Qt::TextWordWrap, note);
    }
    reloadFixedObjects();
}

QImage PlacementCanvas::AudioPlaceholder() {
    QImage picture(kAudioPlayerSize, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 60));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230));
    painter.drawPolygon(QPolygon({QPoint(4, 3), QPoint(12, 8), QPoint(4, 13)}));
    painter.fillRect(QRect(18, 7, 96, 2), QColor(160, 160, 160));
    return picture;
}

QImage PlacementCanvas::VideoPlaceholder() {
    QImage picture(kVideoPlayerSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230));
    painter.drawPolygon(QPolygon({QPoint(50, 30), QPoint(74, 45), QPoint(50, 60)}));
    painter.fillRect(QRect(0, 76, 120, 14), QColor(60, 60, 60));
    return picture;
}

const QImage& PlacementCanvas::cachedPicture(const QString& path) {
    static const QImage none;
    // A picture of the working folder is shown only when the project may
    // read it: never through a link, never from a folder not its own; it is
    // read from the file the gate opened.
    shell::Unopened why = shell::Unopened::None;
    const shell::OpenedFile file = m_session.project().FileGate.open(path, &why);
    if (!file && why != shell::Unopened::Missing) return none;
    auto it = m_pictureCache.find(path);
    if (it == m_pictureCache.end()) {
        // A file that cannot be read now is tried again later: a picture
        // may be copied under that name meanwhile.
        if (!file) return none;
        QImage picture = shell::LoadImageGdiPlus(*file, false).value_or(QImage());
        if (picture.isNull()) return none;
        it = m_pictureCache.insert(path, std::move(picture));
    }
    return *it;
}

void PlacementCanvas::reloadFixedObjects() {
    const ExerciseProject& p = m_session.project();
    const auto measure = [this](const QString& path) {
        const QImage& picture = cachedPicture(path);
        return picture.isNull() ? QSize() : picture.size();
    };
    m_fixed.clear();
    m_fixedPictures.clear();
    for (int i = 0; i < p.FixedObjects.size(); ++i) {
        const FixedItem item = FixedItemFor(p.strFolderName, p.FixedObjects[i], measure);
        QImage picture;
        if (item.shape == FixedShape::Picture)
            picture = cachedPicture(item.picturePath);
        else if (item.shape == FixedShape::Audio)
            picture = AudioPlaceholder();
        else if (item.shape == FixedShape::Video)
            picture = VideoPlaceholder();
        m_fixed.push_back(item);
        m_fixedPictures.push_back(picture);
    }
    update();
}

QRect PlacementCanvas::fixedRect(int i) const {
    if (i < 0 || i >= int(m_fixed.size())) return {};
    const FixedItem& item = m_fixed[static_cast<std::size_t>(i)];
    return QRect(item.topLeft.toPoint(), FixedItemBox(item).size().toSize());
}

void PlacementCanvas::paintEvent(QPaintEvent*) {
    const PlacementSession& s = m_session;
    QImage frame = m_reference.copy();
    QPainter painter(&frame);
    const QPen dotted(Qt::black, 1, Qt::DotLine);

    // Place boxes, inverted so they show on any picture.
    if (s.display(Display::Places)) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(dotted);
        for (int i = 0; i < kMaxObjects; ++i)
            if (const auto box = s.placeBox(i)) Box(painter, box->topLeft(), box->bottomRight());
        painter.restore();
    }
    // Fixed objects, then their selection frame.
    for (std::size_t i = 0; i < m_fixed.size(); ++i) {
        const FixedItem& item = m_fixed[i];
        const QRect rect = fixedRect(int(i));
        if (item.shape == FixedShape::Text) {
            painter.setFont(FixedTextFont(item));
            painter.setPen(item.colour.isValid() ? item.colour : QColor(Qt::black));
            painter.drawText(rect, Qt::AlignHCenter, FixedShownText(item));
        } else {
            if (!m_fixedPictures[i].isNull()) painter.drawImage(rect, m_fixedPictures[i]);
            painter.setPen(QColor(128, 128, 128));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    if (s.framedFixed() >= 0) {
        painter.setPen(QColor(255, 0, 0));
        painter.drawRect(fixedRect(s.framedFixed()).adjusted(-1, -1, 0, 0));
    }
    // Movable objects in their places, and their contour frames.
    for (int i = 0; i < kMaxObjects && i < int(m_objects.size()); ++i)
        if (s.objectShown(i)) painter.drawImage(s.objectRect(i), m_objects[static_cast<std::size_t>(i)]);
    painter.setPen(Qt::black);
    for (int i = 0; i < kMaxObjects; ++i)
        if (s.frameShown(i)) painter.drawRect(s.frameRect(i).adjusted(0, 0, -1, -1));

    // The band being drawn, with the object's own size beside it.
    const int selected = s.selectedObject();
    if (s.dragging()) {
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(dotted);
        painter.drawRect(s.band().toRect());
        painter.restore();
        if (selected >= 0 && HasPlace(s.places()[selected])) {
            painter.setPen(QPen(QColor(126, 126, 126), 1, Qt::DotLine));
            const QRectF r = s.objectRect(selected);
            Box(painter, r.topLeft(), r.bottomRight());
        }
    }
    // The selected place while it is pointed at in the list or by the keys.
    if (selected >= 0 && s.highlight() != Highlight::None) {
        if (const auto box = s.placeBox(selected)) {
            const double d = s.highlight() == Highlight::List ? -1 : 1;
            painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
            Box(painter, box->topLeft(), box->bottomRight());
            painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
            Box(painter, box->topLeft() + QPointF(d, d), box->bottomRight() - QPointF(d, d));
        }
    }
    painter.end();
    QPainter(this).drawImage(0, 0, frame);
}

} // namespace vellumo::exercise::placement
