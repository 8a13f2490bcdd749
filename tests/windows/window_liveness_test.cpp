// What keeps the window alive and German: a long step's work runs beside the window's
// event loop, the save dialog is Qt's own, and Qt's own texts read German once the
// application is set up.
#include "qt_test_application.hpp"

#include "common/errors.hpp"
#include "converter/windows/window_app.hpp"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using windows_test::RecordingMainWindow;

namespace {

const char* const lockedControls[] = {"Button1", "Button2", "Button3", "DateiBox", "Textoptionen", "Tabellenoptionen"};

class WindowLivenessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows_test::ensureApplication();
        window = std::make_unique<RecordingMainWindow>();
        window->show();
    }

    bool controlsLocked()
    {
        bool locked = true;
        for (const char* name : lockedControls)
            locked = locked && !window->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
        for (QAction* a : window->menuBar()->actions()) locked = locked && !a->isEnabled();
        return locked;
    }

    std::unique_ptr<RecordingMainWindow> window;
};

TEST_F(WindowLivenessTest, TimersFireControlsStayLockedAndTheWindowStaysOpenWhileTheWorkRuns)
{
    std::atomic<int> ticks{0};
    bool lockedAtEveryTick = true;
    bool closedDuringStep = false;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        lockedAtEveryTick = lockedAtEveryTick && controlsLocked();
        closedDuringStep = closedDuringStep || window->close();
    });
    timer.start();

    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    // The work waits until the window's thread has served its timer a few times; without
    // an event loop beside it that never happens, and it gives up after a while.
    window->runDisplay().runLongStep([&] {
        workThread = std::this_thread::get_id();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ticks < 3 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    timer.stop();

    EXPECT_GE(ticks, 3) << "the window's timers fire while the work runs";
    EXPECT_NE(workThread, windowThread);
    EXPECT_TRUE(lockedAtEveryTick);
    EXPECT_FALSE(closedDuringStep);
    EXPECT_TRUE(window->isVisible());
    // Outside a run the controls are free again afterwards.
    EXPECT_TRUE(window->findChild<QWidget*>("Button2")->isEnabled());
    EXPECT_TRUE(window->close());
}

TEST_F(WindowLivenessTest, WhatTheWorkThrowsIsThrownOnTheWindowsThread)
{
    EXPECT_THROW(
        window->runDisplay().runLongStep([] { throw common::EFileError("/cd/LV.xlsx kann nicht angelegt werden"); }),
        common::EFileError);
    try {
        window->runDisplay().runLongStep([] { throw common::EHostError("kaputt"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const common::EHostError& e) {
        EXPECT_STREQ(e.what(), "kaputt");
    }
    EXPECT_TRUE(window->findChild<QWidget*>("Button2")->isEnabled());
    int ran = 0;
    window->runDisplay().runLongStep([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST_F(WindowLivenessTest, ProgressAndStatusLetTheWindowServeItsTimers)
{
    // A reader that only reports progress, record by record, still keeps the window live.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    window->runDisplay().setProgressMaximum(1'000'000'000);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ticks == 0 && std::chrono::steady_clock::now() < giveUp) window->runDisplay().stepProgress();
    EXPECT_GT(ticks, 0) << "stepProgress";
    ticks = 0;
    while (ticks == 0 && std::chrono::steady_clock::now() < giveUp) window->runDisplay().setProgress(1);
    EXPECT_GT(ticks, 0) << "setProgress";
    // A new status shows at once: the finishing's steps pump nothing else.
    ticks = 0;
    window->runDisplay().setStatus("Layout-Formatierung..");
    EXPECT_GT(ticks, 0) << "setStatus";
}

// ---- the save dialog ---------------------------------------------------------------------

// Answers the save dialog as soon as it is open: looks at it, then cancels or picks `path`.
struct SaveDialogAnswer {
    QString path;  ///< empty: cancel
    bool seen = false;
    bool qtOwn = false;
    bool confirmsOverwrite = true;
    QString suggestedName, folder, suffix;
    QStringList filters;

    void answerWhenOpen()
    {
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                answerWhenOpen();
                return;
            }
            seen = true;
            qtOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            suggestedName = dialog->selectedFiles().value(0);
            folder = dialog->directory().absolutePath();
            suffix = dialog->defaultSuffix();
            filters = dialog->nameFilters();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
    }
};

TEST(SaveDialog, OffersTheWorkbooksNameAtHomeInQtsOwnDialog)
{
    windows_test::ensureApplication();
    converter::windows::MainWindow window;

    SaveDialogAnswer cancel;
    cancel.answerWhenOpen();
    EXPECT_EQ(window.runDisplay().chooseOtherWorkbookPath("/media/cdrom/LV Schule.xlsx"), std::nullopt);
    ASSERT_TRUE(cancel.seen);
    EXPECT_TRUE(cancel.qtOwn) << "Qt's own dialog shows Qt's German texts";
    EXPECT_FALSE(cancel.confirmsOverwrite) << "nothing is overwritten; a taken name gets \" (2)\"";
    EXPECT_EQ(cancel.suggestedName, QDir::home().filePath(QStringLiteral("LV Schule.xlsx")));
    EXPECT_EQ(cancel.folder, QDir::home().absolutePath());
    EXPECT_EQ(cancel.suffix, QStringLiteral("xlsx"));
    EXPECT_EQ(cancel.filters, QStringList{QStringLiteral("Arbeitsmappe (*.xlsx)")});

    SaveDialogAnswer choose;
    choose.path = QDir::temp().filePath(QStringLiteral("anderswo.xlsx"));
    choose.answerWhenOpen();
    EXPECT_EQ(window.runDisplay().chooseOtherWorkbookPath("/media/cdrom/LV Schule.xlsx"), choose.path.toStdString());
}

// ---- Qt's own texts ----------------------------------------------------------------------

TEST(GermanTexts, QtsOwnButtonsReadGermanOnceTheApplicationIsSetUp)
{
    windows_test::ensureApplication();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm"))) GTEST_SKIP() << "qt6-translations-l10n is missing";

    converter::windows::setUpApplication(*QCoreApplication::instance());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Datei&name:"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lumvaro 2.20.05"));

    // The other tests of this program see Qt's texts as they were.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace
