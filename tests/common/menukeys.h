#pragma once
// Keyboard access to a window's menu bar, read back through Qt's own
// mnemonic parser rather than our captions.

#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Every top menu of `window` has its own Alt letter and keeps its visible
// title; Alt with the first menu's letter opens that menu.
inline void ExpectMenusOpenWithAltLetters(QMainWindow& window, const QStringList& visibleTitles) {
    QStringList titles;
    QSet<QKeySequence> letters;
    for (QAction* action : window.menuBar()->actions()) {
        QString visible = action->text();
        titles << visible.remove(u'&');
        const QKeySequence letter = QKeySequence::mnemonic(action->text());
        EXPECT_FALSE(letter.isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << "shared letter: " << action->text().toStdString();
        letters.insert(letter);
    }
    EXPECT_EQ(titles, visibleTitles);

    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction* first = window.menuBar()->actions().value(0);
    ASSERT_NE(first, nullptr);
    const QKeySequence letter = QKeySequence::mnemonic(first->text());
    ASSERT_FALSE(letter.isEmpty());
    QTest::keyClick(&window, Qt::Key(letter[0].key()), letter[0].keyboardModifiers());
    for (int i = 0; i < 50 && !QApplication::activePopupWidget(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(QApplication::activePopupWidget(), first->menu());
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

} // namespace vellumo::testing
