/*
 * Builds the converter window from widgets placed by hand and keeps it in step with the engine,
 * which does the converting. The constructor makes the engine, then the widgets, then the
 * connections; from there the engine's changed signal leads to refresh, which copies its state
 * into the rows and buttons, and logAppended feeds the log. Clicks go the other way, to launch,
 * cancel and stop. Greying, once set by greyAllRows, overrules the engine's row states at later
 * refreshes. The rows of the wait list come through the virtual listingRows, asked for when the
 * listing opens.
 */
#include "media/ui/converterpanel.h"

#include "shell/twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace vellumo::media {

namespace {

using shell::TwipsToPixels;

QRect twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

const QColor kRowBack(255, 224, 192);
const QColor kBar(51, 102, 204);

// A frame with its title as a coloured label, as the window's two frames
// and the listing frame show it.
QFrame* titledFrame(QWidget* parent, const QString& title, const QRect& rect) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(rect);
    auto* label = new QLabel(title, frame);
    // Set on the label, not on the frame: a style sheet on the frame would pass down to the
    // controls placed in it.
    label->setStyleSheet(QStringLiteral("color: #0000c0;"));
    label->move(TwipsToPixels(120), 0);
    label->adjustSize();
    return frame;
}

} // namespace

// waitList is only handed on here and must not be read: frmConvert passes a member that is
// constructed after this base. build comes before refresh, which writes to the widgets build
// creates.
ConverterPanel::ConverterPanel(ConversionWaitList& waitList, std::shared_ptr<ProcessRunner> runner,
                               const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_engine(std::make_unique<ConverterEngine>(waitList, std::move(runner))) {
    m_engine->setTitle(title);
    build(title);
    connect(m_engine.get(), &ConverterEngine::changed, this, &ConverterPanel::refresh);
    connect(m_engine.get(), &ConverterEngine::logAppended, this, [this](const QString& text) {
        // Text goes in at the cursor, which a click in the log may have moved, so it is put back
        // at the end first. insertPlainText adds no line break, so a piece may continue the last
        // line.
        m_text1->moveCursor(QTextCursor::End);
        m_text1->insertPlainText(text);
        m_text1->verticalScrollBar()->setValue(m_text1->verticalScrollBar()->maximum());
    });
    refresh();
}

ConverterPanel::~ConverterPanel() = default;

void ConverterPanel::build(const QString& title) {
    setWindowTitle(title + QStringLiteral(" - Convertisseur de média"));
    setFixedSize(TwipsToPixels(7110), TwipsToPixels(7680));
    // The layout is measured for the design's 8.25 pt text.
    QFont small = font();
    small.setPointSizeF(8.25);
    // Set before the children are made: they inherit it, and the widths measured below depend on
    // it.
    setFont(small);

    QFrame* frame1 = titledFrame(this, QStringLiteral("Conversion du fichier"), twips(60, 120, 6975, 3855));
    auto* label4 = new QLabel(QStringLiteral("Fichier à convertir :"), frame1);
    label4->move(TwipsToPixels(150), TwipsToPixels(330));
    m_txtFile = new QLineEdit(frame1);
    m_txtFile->setGeometry(twips(150, 570, 6675, 285));
    m_txtFile->setEnabled(false);
    auto* label2 = new QLabel(QStringLiteral("Durée totale :"), frame1);
    label2->move(TwipsToPixels(150), TwipsToPixels(960));
    // Sized at once, because its right edge and height are read a few lines down.
    label2->adjustSize();
    m_lblDuration = new QLabel(frame1);
    m_lblDuration->setGeometry(std::max(TwipsToPixels(1230), label2->geometry().right() + 6),
                               TwipsToPixels(960), TwipsToPixels(1500), label2->height());

    // The captions are bold when their row is asked for: the bars start
    // after the widest of them in bold.
    QFont boldCaption = font();
    boldCaption.setBold(true);
    int captionWidth = 0;
    for (int i = 0; i < kTargetCount; ++i)
        captionWidth = std::max(captionWidth,
                                QFontMetrics(boldCaption).horizontalAdvance(ConversionTargets()[i].caption));
    // The right edge is fixed, so captions too wide for the design's 840 twips shorten the bars
    // instead of pushing them out of the frame.
    const int barLeft = std::max(TwipsToPixels(840), TwipsToPixels(150) + captionWidth + 4);
    const int barRight = TwipsToPixels(840 + 5970);
    for (int i = 0; i < kTargetCount; ++i) {
        RowWidgets& row = m_rows[i];
        const int top = 1350 + 390 * i;
        row.caption = new QLabel(ConversionTargets()[i].caption, frame1);
        row.caption->setGeometry(TwipsToPixels(150), TwipsToPixels(top), barLeft - TwipsToPixels(150) - 2,
                                 TwipsToPixels(255));
        row.back = new QFrame(frame1);
        row.back->setGeometry(barLeft, TwipsToPixels(top), barRight - barLeft, TwipsToPixels(270));
        row.back->setFrameShape(QFrame::Panel);
        row.back->setFrameShadow(QFrame::Sunken);
        row.back->setAutoFillBackground(true);
        row.bar = new QWidget(row.back);
        // Starts with no width, one pixel in from the panel's left border. refresh changes the
        // width and keeps this height.
        row.bar->setGeometry(twips(0, 0, 0, 210).translated(1, 2));
        row.bar->setAutoFillBackground(true);
        QPalette barPalette = row.bar->palette();
        barPalette.setColor(QPalette::Window, kBar);
        row.bar->setPalette(barPalette);
        row.bar->hide();
        row.percent = new QLabel(QStringLiteral("0%"), row.back);
        row.percent->setGeometry(twips(2520, 0, 615, 255));
        row.percent->setAlignment(Qt::AlignCenter);
        QFont bold = row.percent->font();
        bold.setBold(true);
        bold.setPointSizeF(8.25);
        row.percent->setFont(bold);
        row.percent->setAttribute(Qt::WA_TranslucentBackground);
        row.percent->setProperty("overlay", true); // drawn over its bar
        row.percent->raise();
        paintRow(i, false);
    }

    m_command2 = new QPushButton(QStringLiteral("Lancer la conversion"), frame1);
    m_command2->setGeometry(twips(150, 3330, 1935, 375));
    m_cmdCancel = new QPushButton(QStringLiteral("Annuler"), frame1);
    m_cmdCancel->setGeometry(twips(2505, 3330, 1935, 375));
    m_cmdTerminate = new QPushButton(QStringLiteral("Terminer"), frame1);
    m_cmdTerminate->setGeometry(twips(4860, 3330, 1935, 375));
    m_cmdListing = new QToolButton(frame1);
    m_cmdListing->setGeometry(twips(6450, 150, 360, 360));
    m_cmdListing->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_cmdListing->setToolTip(QStringLiteral("Afficher la file d'attente"));

    QFrame* frame2 = titledFrame(this, QStringLiteral("Informations"), twips(60, 4110, 6975, 3465));
    m_text1 = new QPlainTextEdit(frame2);
    m_text1->setGeometry(twips(150, 270, 6645, 3045));
    m_text1->setReadOnly(true);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_frameListing = titledFrame(this, QStringLiteral("Liste des fichiers en attente de conversion"),
                                 twips(210, 450, 6705, 6945));
    // The listing lies over both frames, so without a filled background their controls would show
    // through.
    m_frameListing->setAutoFillBackground(true);
    m_listing = new QListWidget(m_frameListing);
    m_listing->setGeometry(twips(120, 300, 6465, 6495));
    auto* image1 = new QToolButton(m_frameListing);
    image1->setGeometry(twips(6480, 0, 225, 225));
    image1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    image1->setAutoRaise(true);
    image1->setToolTip(QStringLiteral("Fermer"));
    m_frameListing->hide();

    connect(m_command2, &QPushButton::clicked, this, [this] { m_engine->launch(frameGeometry()); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_engine->cancel(); });
    connect(m_cmdTerminate, &QPushButton::clicked, this, [this] {
        // close leads to closeEvent, which calls stop again, so stop has to bear a second call.
        m_engine->stop();
        close();
    });
    connect(m_cmdListing, &QToolButton::clicked, this, &ConverterPanel::showListing);
    connect(image1, &QToolButton::clicked, this, [this] {
        m_cmdListing->setEnabled(true);
        m_frameListing->hide();
    });
}

// A requested row gets a bold black caption, a visible percentage and a coloured back; another row
// gets the disabled text colour and no percentage. The bar is left alone: refresh sets it.
void ConverterPanel::paintRow(int i, bool requested) {
    RowWidgets& row = m_rows[i];
    QFont font = row.caption->font();
    font.setBold(requested);
    row.caption->setFont(font);
    const QColor text =
        requested ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText);
    for (QLabel* label : {row.caption, row.percent}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }
    row.percent->setVisible(requested);
    QPalette back = row.back->palette();
    back.setColor(QPalette::Window, requested ? kRowBack : palette().color(QPalette::Midlight));
    row.back->setPalette(back);
}

// The rows share one geometry, so row 0 stands for each. The two pixels are the panel's border,
// one on each side: a back 400 pixels wide gives 398.
int ConverterPanel::fullBarWidth() const {
    return m_rows[0].back->width() - 2;
}

QString ConverterPanel::logText() const {
    return m_text1->toPlainText();
}

void ConverterPanel::refresh() {
    const ConverterEngine& e = *m_engine;
    m_txtFile->setText(e.sourcePath());
    m_lblDuration->setText(e.durationText());
    for (int i = 0; i < kTargetCount; ++i) {
        const ConverterEngine::Row& r = e.row(i);
        // m_greyed comes first: a changed signal after greyAllRows must not colour the rows again.
        paintRow(i, !m_greyed && r.state != ConverterEngine::RowState::NotRequested);
        m_rows[i].percent->setText(QString::number(r.percent) + u'%');
        // Adding 0.5 rounds to the nearest pixel: half of 397 is 198.5, which gives 199.
        const int width = int(r.fraction * fullBarWidth() + 0.5);
        m_rows[i].bar->resize(std::max(0, width), m_rows[i].bar->height());
        m_rows[i].bar->setVisible(r.barVisible && width > 0);
    }
    const ConverterEngine::Buttons& b = e.buttons();
    m_command2->setEnabled(b.start);
    m_cmdCancel->setEnabled(b.cancel);
    // Once the rows are greyed this button stays usable whatever the engine says, so the user can
    // still leave by it.
    m_cmdTerminate->setEnabled(b.terminate || m_greyed);
}

void ConverterPanel::greyAllRows() {
    // Set before the rows are painted and never cleared in this class, so the greying lasts as
    // long as the window.
    m_greyed = true;
    for (int i = 0; i < kTargetCount; ++i)
        paintRow(i, false);
    m_command2->setEnabled(false);
    m_cmdCancel->setEnabled(false);
    m_cmdListing->setEnabled(false);
    m_cmdTerminate->setEnabled(true);
}

// The rows are fetched anew at each opening, and frmConvert reads the file for them. An open
// listing is not refreshed here. The button stays off until the frame's close button turns it on
// again.
void ConverterPanel::showListing() {
    m_listing->clear();
    m_listing->addItems(listingRows());
    m_cmdListing->setEnabled(false);
    m_frameListing->show();
    m_frameListing->raise();
}

void ConverterPanel::closeEvent(QCloseEvent* event) {
    // Closing at any moment stops the processes; the request stays queued.
    m_engine->stop();
    event->accept();
}

} // namespace vellumo::media
