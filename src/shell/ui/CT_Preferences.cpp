/*
 * Builds the colour dialog and paints its samples, keeping the caller's colour texts, the settings
 * file and the samples on screen in step. The constructor lays out four rows, and a row's number,
 * 0 to 3, selects the caller's string, the settings key and the preview alike. A choice or a
 * return to the defaults goes through the caller's pointers, then to the file, and ends in
 * drawPreviews, which reads the strings back. Those strings must therefore outlive the dialog.
 */
#include "shell/ui/CT_Preferences.h"

#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/programinfo.h"
#include "shell/settingsfile.h"
#include "shell/twips.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/shellsvg.h"
#include "shell/ui/startupwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumo::shell {

// One preview: the points row (eleven circles) or an outline (a line) in a
// colour, over a background picture, drawn as the editor draws them.
class ColorPreview : public QWidget {
public:
    ColorPreview(bool points, QWidget* parent) : QWidget(parent), m_points(points) {
        setFixedSize(TwipsToPixels(2700), TwipsToPixels(270));
    }

    // Converts the text once and keeps the result for painting; update() only schedules the
    // repaint.
    void setColour(const QString& colour) {
        m_colour = ColorValueToQColor(HtmlToColor(colour));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(rect(), ShellSvgPicture(QStringLiteral("preview-background"), size()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_colour, 1));
        // Heights start in twips: a centre at 130 with a radius of 80 covers 50 to 210, inside the
        // 270 the constructor gives the widget.
        const qreal centreY = 130.0 / kTwipsPerPixel;
        if (!m_points) {
            painter.drawLine(QPointF(0, centreY), QPointF(width(), centreY));
            return;
        }
        // The editor's canvas starts CanvasOffsetX in from its window's edge;
        // the preview shifts by the same amount so the points look alike.
        const qreal radius = 80.0 / kTwipsPerPixel;
        // i counts pixels: 10, 25, 40 and on to 160. The offset is in twips, so i is scaled up
        // before the subtraction, and the qreal division keeps fractions of a pixel.
        for (int i = 10; i <= 160; i += 15) {
            const qreal centreX = (i * kTwipsPerPixel - appState().CanvasOffsetX) / qreal(kTwipsPerPixel);
            painter.drawEllipse(QPointF(centreX, centreY), radius, radius);
        }
    }

private:
    bool m_points;
    QColor m_colour;
};

CT_Preferences::CT_Preferences(const std::array<QString*, 4>& colours, QWidget* editor)
    : QDialog(editor, BoxWindowFlags()), m_colours(colours) {
    setWindowTitle(TitleWithMajor() + QStringLiteral(" - Preferences"));

    auto* layout = new QVBoxLayout(this);
    const QString normal = QStringLiteral("Couleur normale :");
    const QString selected = QStringLiteral("Couleur lors de la sélection :");
    const struct {
        const char* frame;
        QString caption;
    } groups[] = {{"Frame1", QStringLiteral("Couleur des points")},
                  {"Frame2_0", QStringLiteral("Couleur des limites de zones")}};
    for (int g = 0; g < 2; ++g) {
        auto* frame = new QGroupBox(groups[g].caption, this);
        frame->setObjectName(QLatin1String(groups[g].frame));
        auto* grid = new QGridLayout(frame);
        for (int row = 0; row < 2; ++row) {
            // Two rows to a group: group 1, row 0 gives 2, the normal outline colour. The click
            // handler copies index, which no longer exists when the button is pressed.
            const int index = g * 2 + row;
            auto* label = new QLabel(row == 0 ? normal : selected, frame);
            label->setObjectName(QStringLiteral("Label1_%1").arg(index));
            m_previews[index] = new ColorPreview(g == 0, frame);
            m_previews[index]->setObjectName(QStringLiteral("Picture1_%1").arg(index));
            auto* choose = new QPushButton(QStringLiteral("Choisir"), frame);
            choose->setObjectName(QStringLiteral("SelectColor_%1").arg(index));
            connect(choose, &QPushButton::clicked, this, [this, index] { SelectColor(index); });
            grid->addWidget(label, row, 0);
            grid->addWidget(m_previews[index], row, 1);
            grid->addWidget(choose, row, 2);
        }
        layout->addWidget(frame);
    }

    auto* bottom = new QHBoxLayout;
    const struct {
        const char* frame;
        QString caption;
        const char* button;
        QString buttonCaption;
    } actions[] = {
        {"Frame2_1", QStringLiteral("Valeurs par défaut"), "DefaultColors", QStringLiteral("Défaut")},
        {"Frame2_2", QStringLiteral("Fermer et valider"), "Command1", QStringLiteral("Valider")}};
    for (const auto& action : actions) {
        auto* frame = new QGroupBox(action.caption, this);
        frame->setObjectName(QLatin1String(action.frame));
        auto* row = new QHBoxLayout(frame);
        auto* button = new QPushButton(action.buttonCaption, frame);
        button->setObjectName(QLatin1String(action.button));
        row->addWidget(button);
        bottom->addWidget(frame);
    }
    layout->addLayout(bottom);
    // The buttons are looked up by the object names set in the loop above; findChild also searches
    // inside the frames. A name changed in only one of the two places leaves its button
    // unconnected.
    connect(findChild<QPushButton*>(QStringLiteral("DefaultColors")), &QPushButton::clicked, this,
            &CT_Preferences::DefaultColors);
    connect(findChild<QPushButton*>(QStringLiteral("Command1")), &QPushButton::clicked, this,
            &QDialog::accept);

    // Goes through all four preview pointers, so it must follow the loop that fills them.
    drawPreviews();
    setFixedSize(sizeHint());
    const QRect owner = OwnerRect(CallerRect(editor));
    CentreInsideScreen(this, owner);
}

// Other numbers would run past the four-entry arrays, so they are ignored. The current text is
// passed to the picker, and its result replaces it before the file is written.
void CT_Preferences::SelectColor(int index) {
    if (index < 0 || index > 3) return;
    *m_colours[index] = PickColor(*m_colours[index]);
    WriteIni(kPreferencesSection, kPreferenceColorKeys[index], *m_colours[index]);
    drawPreviews();
}

void CT_Preferences::DefaultColors() {
    for (int i = 0; i < 4; ++i) {
        *m_colours[i] = kPreferenceColorDefaults[i];
        WriteIni(kPreferencesSection, kPreferenceColorKeys[i], kPreferenceColorDefaults[i]);
    }
    drawPreviews();
}

void CT_Preferences::drawPreviews() {
    for (int i = 0; i < 4; ++i)
        m_previews[i]->setColour(*m_colours[i]);
}

} // namespace vellumo::shell
