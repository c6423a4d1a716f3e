#pragma once
// The placement canvas: the reference picture stretched once to the canvas
// size, with what the session holds drawn over it (place boxes, the movable
// objects and their frames, the fixed objects, the band being drawn and the
// place highlights). It paints only; the window routes its mouse events.

#include "exercise/placement/placementsession.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>

namespace vellumo::exercise::placement {

class PlacementCanvas : public QWidget {
    Q_OBJECT
public:
    // note: why the reference picture is not shown, written in its place.
    PlacementCanvas(PlacementSession& session, const QImage& reference, QWidget* parent = nullptr,
                    const QString& note = {});
    const QString& note() const { return m_note; }

    // The pictures of the movable objects, in table order.
    void setObjectPictures(std::vector<QImage> pictures) { m_objects = std::move(pictures); }
    // Reads the fixed objects again from the project (after any change).
    void reloadFixedObjects();
    // Where fixed object i shows on the canvas (a text: its measured box).
    QRect fixedRect(int i) const;

    static QImage AudioPlaceholder();
    static QImage VideoPlaceholder();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlacementSession& m_session;
    QImage m_reference; // already at canvas size
    QString m_note;
    std::vector<QImage> m_objects;
    std::vector<FixedItem> m_fixed;
    std::vector<QImage> m_fixedPictures;
    // Pictures read once per window: the canvas follows every mouse move.
    QHash<QString, QImage> m_pictureCache;
    const QImage& cachedPicture(const QString& path);
};

} // namespace vellumo::exercise::placement
