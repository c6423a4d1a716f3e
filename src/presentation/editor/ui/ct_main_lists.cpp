// The presentation window's side of the point and zone lists: their pop-up
// menus and the zone merge panel. What they do is ListCommands'.

#include "presentation/editor/listcommands.h"
#include "presentation/editor/ui/CT_Main.h"

#include "shell/ui/Util_Stock.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumo::presentation {

namespace {

// Maps a menu action's object name to its popup entry by exact, case-sensitive match. An unknown
// name gives nullopt, which showListPopup drops without a message, so a new menu action has no
// effect until its object name is in this table.
std::optional<ListPopupEntry> PopupEntryNamed(const QString& name) {
    using E = ListPopupEntry;
    // Built once, on the first call, and kept for later ones; with so few rows a linear search is
    // enough.
    static const std::vector<std::pair<QString, E>> entries{
        {QStringLiteral("EditTitle"), E::EditTitle},     {QStringLiteral("EditText"), E::EditText},
        {QStringLiteral("EditPicture"), E::EditPicture}, {QStringLiteral("EditOutline"), E::EditOutline},
        {QStringLiteral("AttachMedia"), E::AttachMedia}, {QStringLiteral("Merge"), E::Merge},
        {QStringLiteral("Delete"), E::Delete},
    };
    for (const auto& [entryName, entry] : entries)
        if (entryName == name) return entry;
    return std::nullopt;
}

// The panel's texts read in the same type as its drop-down and buttons.
QLabel* PanelLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Each text stays whole on its line.
    if (!text.isEmpty()) label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 2);
    return label;
}

} // namespace

// Runs the stock menu for the given list and hands the choice to ListCommands. The link between
// the two is the action's object name, not its caption, so captions can change freely but object
// names can't.
void CT_Main::showListPopup(ObjectList list, const QPoint& globalPosition) {
    shell::Util_Stock& stock = shell::Util_Stock::instance();
    QMenu* menu = list == ObjectList::Zones ? stock.mnuList6() : stock.mnuList3();
    // exec() blocks until the menu closes and returns null when it is dismissed without a choice.
    QAction* chosen = menu->exec(globalPosition);
    if (!chosen) return;
    if (const auto entry = PopupEntryNamed(chosen->objectName())) m_listCommands->popupChosen(list, *entry);
}

// Creates the panel's widgets and connections, leaving it hidden and its variable texts empty;
// showMergePanel fills them in. It has to run before showMergePanel, which uses the pointers set
// here.
void CT_Main::buildMergePanel() {
    // The parent is the viewport, not the scrolled widget, so the panel stays in place while the
    // content scrolls beneath it.
    m_mergePanel = new QFrame(m_scroll->viewport());
    m_mergePanel->setObjectName(QStringLiteral("FondFusion"));
    m_mergePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_mergePanel->setLineWidth(2);
    // A child widget doesn't paint its own background by default; without this the canvas would
    // show through between the labels.
    m_mergePanel->setAutoFillBackground(true);
    m_mergePanel->setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(m_mergePanel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    auto* choice = new QHBoxLayout;
    choice->addWidget(PanelLabel(QStringLiteral("Fusionner avec la zone :"), m_mergePanel, "Label6"));
    m_mergeCombo = new QComboBox(m_mergePanel);
    m_mergeCombo->setObjectName(QStringLiteral("Combo"));
    m_mergeCombo->setEditable(false);
    m_mergeCombo->setMinimumWidth(145);
    choice->addWidget(m_mergeCombo, 1);
    column->addLayout(choice);

    column->addWidget(
        PanelLabel(QStringLiteral("Titre, texte, image et fichier audio de"), m_mergePanel, "Label7"));
    // These labels start empty, so PanelLabel gives them no minimum width. The zone titles come
    // later, and the panel is resized around them then.
    auto titleLabel = [this](const char* name) {
        QLabel* label = PanelLabel(QString(), m_mergePanel, name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
        label->setPalette(palette);
        return label;
    };
    auto* keptRow = new QHBoxLayout;
    keptRow->addWidget(PanelLabel(QStringLiteral("la zone"), m_mergePanel, "Label1"));
    m_mergeKept = titleLabel("Label4");
    keptRow->addWidget(m_mergeKept);
    keptRow->addWidget(PanelLabel(QStringLiteral("seront conservés."), m_mergePanel, "Label5"));
    keptRow->addStretch();
    column->addLayout(keptRow);

    auto* removedRow = new QHBoxLayout;
    removedRow->addWidget(PanelLabel(QStringLiteral("la zone"), m_mergePanel, "Label8"));
    m_mergeRemoved = titleLabel("Label9");
    removedRow->addWidget(m_mergeRemoved);
    removedRow->addWidget(PanelLabel(QStringLiteral("sera supprimée."), m_mergePanel, "Label10"));
    removedRow->addStretch();
    auto button = [this](const char* name, const QString& tip, const QString& icon) {
        auto* b = new QToolButton(m_mergePanel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // The button shows its icon alone while the theme has one; if the icon is missing, Qt
        // falls back to this text, so the button stays readable.
        b->setText(tip);
        b->setIcon(QIcon::fromTheme(icon));
        b->setIconSize(QSize(13, 13));
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* cancel = button("ImgCancel", QStringLiteral("Annuler"), QStringLiteral("dialog-cancel"));
    m_mergeValid = button("ImgValid", QStringLiteral("Valider"), QStringLiteral("dialog-ok"));
    column->addLayout(removedRow);
    // The two commands on a row of their own, under the explanation, so a
    // long title never runs into them.
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(cancel);
    commands->addWidget(m_mergeValid);
    column->addLayout(commands);
    // Hidden explicitly, so that the panel doesn't appear together with its parent window.
    m_mergePanel->hide();

    // This signal also fires when code changes the index, not just when the user picks a row. That
    // is why showMergePanel blocks it while it refills the list.
    connect(m_mergeCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_listCommands->chooseMerge(index); });
    connect(cancel, &QToolButton::clicked, this, [this] { m_listCommands->cancelMerge(); });
    connect(m_mergeValid, &QToolButton::clicked, this, [this] { m_listCommands->validateMerge(); });
}

// Brings the panel in line with the merge state held by ListCommands: hidden when no merge is
// open, otherwise refilled, resized and shown. It reads that state without changing it, so it can
// be called again after each change.
void CT_Main::showMergePanel() {
    const ListCommands& merge = *m_listCommands;
    if (!merge.mergeOpen()) {
        m_mergePanel->hide();
        return;
    }
    {
        // clear() and addItems() move the current index to -1 and then to 0. Unblocked, both would
        // reach chooseMerge as if the user had chosen them. The inner scope ends the blocking as
        // soon as the list is set.
        const QSignalBlocker blocker(m_mergeCombo);
        QStringList titles;
        for (const MergeChoice& choice : merge.mergeChoices())
            titles << choice.title;
        QStringList shown;
        for (int i = 0; i < m_mergeCombo->count(); ++i)
            shown << m_mergeCombo->itemText(i);
        // The items are rebuilt only when the titles differ in text, number or order: "A, B"
        // against "A, B, C" is refilled, while the same titles leave the list untouched.
        if (shown != titles) {
            m_mergeCombo->clear();
            m_mergeCombo->addItems(titles);
        }
        // Comes after the refill, because adding items to an empty combo box selects row 0 by
        // itself.
        m_mergeCombo->setCurrentIndex(merge.mergeChoice());
    }
    m_mergeKept->setText(merge.mergeKeptLabel());
    m_mergeRemoved->setText(merge.mergeRemovedLabel());
    // Looked up by the object name given in buildMergePanel, and used without a null check: the
    // two names have to change together.
    m_mergePanel->findChild<QLabel*>(QStringLiteral("Label7"))->setToolTip(merge.mergeExplanation());
    m_mergeValid->setEnabled(merge.canValidateMerge());
    // No layout manages the panel inside the viewport, so it has to be resized by hand once the
    // new titles are in the labels.
    m_mergePanel->adjustSize();
    m_mergePanel->move(8, 8);
    m_mergePanel->show();
    // Puts the panel above its siblings in the viewport, the scrolled widget included.
    m_mergePanel->raise();
}

} // namespace vellumo::presentation
