/*
 * Builds and runs the form that makes a plain or gradient reference picture. The colours live in
 * m_plainColour, m_c1 and m_c2; the swatches and the sample only mirror them, and change when
 * showSwatches() and redrawSample() run. Height, mode and style are kept by their widgets alone.
 * settings() gathers both halves for MakeReferencePicture, and setSettings() puts them back.
 */
#include "exercise/objects/ui/referencepanel.h"

#include "exercise/objects/gradient.h"
#include "shell/colors.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace vellumo::exercise {

namespace {

const QSize kSwatch(24, 18);
const QSize kSample(90, 40);

// An empty colour gets the stock picture instead of a fill, which keeps "no colour" apart from
// colour value 0. The gradient colours are plain integers, so they are filled whatever their
// value.
void Paint(QToolButton* button, std::optional<int> colour) {
    QPixmap pixmap(kSwatch);
    if (colour)
        pixmap.fill(shell::ColorValueToQColor(*colour));
    else
        pixmap = shell::Util_Stock::instance().PicOblique(kSwatch);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(kSwatch);
}

} // namespace

ReferencePanel::ReferencePanel(ExerciseProject& project, QWidget* parent)
    : QWidget(parent), m_project(project) {
    // Both colour pickers go through this member, so a replacement set after construction serves
    // them all.
    chooseColour = [this](std::optional<int> start) { return shell::ChooseColor(start, this); };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_make = new QPushButton(QStringLiteral("Créer une image"), this);
    m_make->setObjectName(QStringLiteral("INT_cmdCreateImage"));
    m_make->setToolTip(
        QStringLiteral("<c>Créez une image de fond unie comme\r\nimage de référence.\r\n"
                       "Vous pourrez y placer des objets\r\ntel des images ou des fichiers média."));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("txtInputHeight"));
    // Digits only, Backspace kept, and a height the picture can have.
    m_height->setValidator(new QIntValidator(kMinMadeHeight, kMaxMadeHeight, m_height));
    m_height->setMaxLength(5);
    // Both radio buttons have the panel as parent, so Qt makes them exclusive: checking one
    // unchecks the other, which setSettings() relies on.
    m_plain = new QRadioButton(QStringLiteral("Couleur unie"), this);
    m_gradient = new QRadioButton(QStringLiteral("Dégradé"), this);
    m_plain->setChecked(true);
    m_swatch = new QToolButton(this);
    m_colour1 = new QToolButton(this);
    m_colour2 = new QToolButton(this);
    auto* swap = new QToolButton(this);
    swap->setText(QStringLiteral("⇄"));
    swap->setToolTip(QStringLiteral("Inverser les couleurs"));
    m_style = new QComboBox(this);
    // An entry's position is the style number that DrawGradient and MakerSettings receive, so
    // reordering the list or inserting into it changes what a stored number draws.
    m_style->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                       QStringLiteral("Symétr. Vertical"), QStringLiteral("Symétr. Horizontal"),
                       QStringLiteral("Centré")});
    // Set before the signal is connected below: redrawSample() would otherwise run now, before
    // m_sample exists.
    m_style->setCurrentIndex(GradientVertical);
    m_sample = new QLabel(this);
    m_sample->setFixedSize(kSample);
    m_sample->setFrameShape(QFrame::Box);

    grid->addWidget(new QLabel(QStringLiteral("Hauteur :"), this), 1, 0);
    // Five digits at most: the box is that wide, not the panel's width.
    m_height->setFixedWidth(m_height->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    grid->addWidget(m_height, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_plain, 2, 0);
    grid->addWidget(m_swatch, 2, 1);
    grid->addWidget(m_gradient, 3, 0);
    auto* colours = new QHBoxLayout;
    colours->addWidget(m_colour1);
    colours->addWidget(swap);
    colours->addWidget(m_colour2);
    colours->addWidget(m_style);
    grid->addLayout(colours, 3, 1);
    // The sample and the button share a row: the tab's fixed height has no
    // room for one more.
    auto* makeRow = new QHBoxLayout;
    makeRow->addWidget(m_sample);
    makeRow->addWidget(m_make, 1, Qt::AlignBottom);
    grid->addLayout(makeRow, 4, 1);

    connect(m_make, &QPushButton::clicked, this, &ReferencePanel::makePicture);
    connect(m_swatch, &QToolButton::clicked, this, &ReferencePanel::pickPlainColour);
    connect(m_colour1, &QToolButton::clicked, this, [this] { pickGradientColour(0); });
    connect(m_colour2, &QToolButton::clicked, this, [this] { pickGradientColour(1); });
    connect(swap, &QToolButton::clicked, this, &ReferencePanel::swapColours);
    connect(m_style, &QComboBox::currentIndexChanged, this, &ReferencePanel::redrawSample);
    showSwatches();
    redrawSample();
}

MakerSettings ReferencePanel::settings() const {
    // Matched to MakerSettings by position, so the order must follow its fields. The style is -1
    // when none is selected.
    return {m_height->text(), m_gradient->isChecked(), m_plainColour, m_c1, m_c2, m_style->currentIndex()};
}

void ReferencePanel::setSettings(const MakerSettings& s) {
    m_height->setText(s.heightText);
    (s.gradient ? m_gradient : m_plain)->setChecked(true);
    m_plainColour = s.plainColour;
    m_c1 = s.colour1;
    m_c2 = s.colour2;
    // Comes after the colours because a changed index runs redrawSample() at once, which must find
    // the new ones.
    m_style->setCurrentIndex(s.style);
    showSwatches();
    // An index that did not change emits no signal, so the sample needs this call to show the new
    // colours.
    redrawSample();
}

void ReferencePanel::showSwatches() {
    Paint(m_swatch, m_plainColour);
    Paint(m_colour1, m_c1);
    Paint(m_colour2, m_c2);
}

void ReferencePanel::redrawSample() {
    // No style selected: the sample keeps its last drawing.
    if (m_style->currentIndex() < 0) return;
    QImage sample(kSample, QImage::Format_RGB32);
    sample.fill(Qt::white);
    DrawGradient(sample, m_c1, m_c2, m_style->currentIndex());
    m_sample->setPixmap(QPixmap::fromImage(sample));
}

void ReferencePanel::choosePicture() {
    // The maker is not cleared here but through the callback, when ChooseReferencePicture calls
    // it.
    ChooseReferencePicture(m_project, window()->frameGeometry(), [this] { clearMaker(); });
}

void ReferencePanel::makePicture() {
    const MakerOutcome outcome = MakeReferencePicture(m_project, settings(), window()->frameGeometry());
    // The outcome's colours replace the panel's unconditionally, an empty plain colour included.
    m_plainColour = outcome.plainColour;
    m_c1 = outcome.colour1;
    m_c2 = outcome.colour2;
    showSwatches();
}

void ReferencePanel::pickPlainColour() {
    // A cancel brings back "no colour".
    m_plainColour = chooseColour(m_plainColour);
    showSwatches();
}

// Takes 0 for the first colour and anything else for the second. A gradient colour cannot be
// empty, so a cancel keeps the former one, unlike in pickPlainColour().
void ReferencePanel::pickGradientColour(int which) {
    int& colour = which == 0 ? m_c1 : m_c2;
    colour = chooseColour(colour).value_or(colour);
    showSwatches();
    redrawSample();
}

void ReferencePanel::swapColours() {
    std::swap(m_c1, m_c2);
    showSwatches();
    redrawSample();
}

// Leaves the mode, the style and the gradient colours alone, so the sample needs no redrawing.
void ReferencePanel::clearMaker() {
    m_height->clear();
    m_plainColour.reset();
    showSwatches();
}

void ReferencePanel::setHeightText(const QString& text) {
    m_height->setText(text);
}

void ReferencePanel::setButtonsEnabled(bool enabled) {
    // The height, colours and style stay editable while the button is off.
    m_make->setEnabled(enabled);
}

} // namespace vellumo::exercise
