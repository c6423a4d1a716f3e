// Test main of every GoogleTest executable: an offscreen QApplication, and
// settings, cache and temporary folders of its own so no test ever touches
// the user's files or another test process's. Built with
// VELLUMO_TEST_WINDOW_MANAGER, the tests run instead on an X display of
// their own with a window manager, to look at windows as a user sees them.
#include "privatefolders.h"
#include "shell/ui/plaintext.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#ifdef VELLUMO_TEST_WINDOW_MANAGER
#include "virtualdisplay.h"
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const vellumo::testing::PrivateFolders folders;
#ifdef VELLUMO_TEST_WINDOW_MANAGER
    // Listing the tests needs no display.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    vellumo::testing::VirtualDisplay display;
    if (!listing) {
        QString error;
        if (!display.start(true, &error)) {
            std::fprintf(stderr, "no display with a window manager: %s\n", qPrintable(error));
            return 1;
        }
        qputenv("DISPLAY", display.name().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
#endif
    QApplication app(argc, argv);
    // Texts are plain as in the programs.
    vellumo::shell::InstallPlainText();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
