// Where the wizard and the preview of the sheet stand on a screen of a given size (see
// placement_main.cpp): together on the free area, side by side where both fit, one above
// the other where not, columns A to F readable, and no step reaching past the screen.
#include "placement_screen.hpp"
#include "wizard_test_support.hpp"

#include "support/test_support.hpp"

#include "common/host/model/workbook.hpp"
#include "common/host/workbook_files.hpp"
#include "common/windows/window_placement.hpp"
#include "wizard/windows/create_step.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"
#include "wizard/windows/project_step.hpp"
#include "wizard/windows/save_step.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace wizardwindows_test;
using common::windows::PairLayout;
using common::windows::WindowPair;
using wizard::windows::WizardWindow;
namespace fs = std::filesystem;

namespace {

const std::vector<PositionRow> kBid = {
    {"01.02.0010", "Mauerwerk aus Kalksandstein, zweischalig", 12.5, "m2", 10.0},
    {"01.02.0020", "Putz", 3.0, "m2", 20.0},
};

std::string describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(PairPlacement, PlacesByTheRoomTheScreenHas)
{
    const QSize wizard(396, 523);
    const int preview = 760;
    const struct {
        QRect area;
        PairLayout layout;
    } cases[] = {
        {{0, 0, 1280, 900}, PairLayout::SideBySide},
        {{0, 0, 1920, 1040}, PairLayout::SideBySide},
        {{0, 32, 1280, 868}, PairLayout::SideBySide},  // a panel at the top
        {{0, 0, 1024, 768}, PairLayout::Stacked},
        {{0, 0, 1024, 728}, PairLayout::Stacked},  // a task bar at the foot
        {{0, 0, 800, 600}, PairLayout::Behind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.area));
        const WindowPair places = common::windows::placePair(c.area, wizard, preview);
        EXPECT_EQ(places.layout, c.layout);
        EXPECT_EQ(places.main.size(), wizard);
        EXPECT_TRUE(c.area.contains(places.main)) << describe(places.main);
        EXPECT_TRUE(c.area.contains(places.companion)) << describe(places.companion);
        if (c.layout == PairLayout::Behind) {
            EXPECT_EQ(places.companion, c.area);
            continue;
        }
        EXPECT_FALSE(places.main.intersects(places.companion));
        if (c.layout == PairLayout::SideBySide) {
            EXPECT_EQ(places.companion.width(), preview) << "as wide as it shows, no wider";
            EXPECT_EQ(places.companion.height(), c.area.height());
            EXPECT_EQ(places.companion.left(), places.main.right() + 1);
        } else {
            EXPECT_EQ(places.companion.width(), c.area.width());
            EXPECT_EQ(places.companion.bottom(), c.area.bottom());
            EXPECT_EQ(places.companion.top(), places.main.bottom() + 1);
        }
    }
}

TEST(PairPlacement, KeptInsideMovesWithoutResizing)
{
    const QRect area(0, 0, 1024, 768);
    const struct {
        QRect frame;
        QPoint expected;
    } cases[] = {
        {{300, 277, 396, 523}, {300, 245}},  // two pixels and more below the foot
        {{900, 10, 396, 217}, {628, 10}},
        {{-20, -5, 396, 217}, {0, 0}},
        {{100, 100, 396, 217}, {100, 100}},
        {{0, 0, 1100, 800}, {0, 0}},  // larger than the area: the top left stays inside
    };
    for (const auto& c : cases) {
        const QRect kept = common::windows::keptInside(c.frame, area);
        EXPECT_EQ(kept.topLeft(), c.expected) << describe(c.frame);
        EXPECT_EQ(kept.size(), c.frame.size());
    }
}

class WizardOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::scratchDir();
        screen = placement_test::requestedScreen();
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), screen) << "the screen the platform was given";
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override
    {
        if (wizard.preview()) wizard.preview()->hide();
        if (wizard.currentStep()) wizard.currentStep()->hide();
    }

    /// The layout the screen has room for: a 1280 wide screen takes both side by side.
    PairLayout expectedLayout() const { return screen.width() >= 1280 ? PairLayout::SideBySide : PairLayout::Stacked; }

    void open(const std::string& workbook)
    {
        wizard.workbookToOpen = QString::fromStdString(workbook);
        wizard.start();
        wizard.openStep().openButton->click();
        QCoreApplication::processEvents();
    }
    /// A workbook the converter made from a GAEB DA XML tender: step 2 asks for the
    /// bidder's address too, and is the tallest step.
    std::string xmlTenderWorkbook()
    {
        const std::string workbook = savePricedWorkbook(folder / "kita.xlsx", kBid);
        host::Application app;
        host::Workbook& book = host::openWorkbook(app, workbook);
        for (const auto& [name, value] : {std::pair{"GAEB-Quelldatei", "kita.x83"}, {"GAEB-Format", "GAEB DA XML"},
                                          {"GAEB-Phase", "83"}})
            book.setCustomProperty(name, value);
        host::saveWorkbookAs(book, workbook);
        return workbook;
    }
    /// The step on screen lies inside the free area and beside the preview.
    void expectStepInPlace(const char* step)
    {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        const QRect frame = wizard.currentStep()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << describe(frame) << " on " << describe(area);
        if (wizard.preview() && wizard.preview()->isVisible()) {
            EXPECT_FALSE(frame.intersects(wizard.preview()->frameGeometry()))
                << describe(frame) << " over the preview at " << describe(wizard.preview()->frameGeometry());
        }
    }

    fs::path folder;
    QSize screen;
    QRect area;
    RecordingWizard wizard;
};

TEST_F(WizardOnScreen, PreviewAndWizardShareTheScreen)
{
    open(savePricedWorkbook(folder / "angebot.xlsx", kBid));
    ASSERT_NE(wizard.preview(), nullptr);
    const QRect preview = wizard.preview()->frameGeometry();
    const QRect step = wizard.currentStep()->frameGeometry();
    EXPECT_TRUE(area.contains(preview)) << describe(preview);
    EXPECT_TRUE(area.contains(step)) << describe(step);
    EXPECT_FALSE(preview.intersects(step)) << "the wizard covers no column";
    if (expectedLayout() == PairLayout::SideBySide) {
        EXPECT_EQ(preview.left(), step.right() + 1);
        EXPECT_EQ(preview.height(), area.height()) << "the bottom scroll bar within reach";
    } else {
        const QMargins frame = common::windows::frameMargins(*wizard.currentStep());
        EXPECT_EQ(preview.top(), step.top() + wizard.projectStep().height() + frame.top() + frame.bottom())
            << "below the place of the tallest step";
        EXPECT_EQ(preview.width(), area.width());
        EXPECT_EQ(preview.bottom(), area.bottom());
    }
}

TEST_F(WizardOnScreen, ColumnsAToFShowWithoutScrollingSideways)
{
    open(savePricedWorkbook(folder / "angebot.xlsx", kBid));
    ASSERT_NE(wizard.preview(), nullptr);
    QTableView& view = *wizard.preview()->view();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    const int lastColumn = wizard::windows::PositionsModel::columnsShown - 1;
    EXPECT_LE(view.columnViewportPosition(lastColumn) + view.columnWidth(lastColumn), view.viewport()->width());
    EXPECT_GE(view.columnWidth(lastColumn), view.columnWidth(lastColumn - 1)) << "F as wide as E at least";
}

TEST_F(WizardOnScreen, EveryStepStaysOnTheScreenBesideThePreview)
{
    open(xmlTenderWorkbook());
    ASSERT_TRUE(wizard.projectStep().addressShown());
    expectStepInPlace("step 1");
    wizard.openStep().nextButton->click();
    expectStepInPlace("step 2 with the address");
    fillStepTwo(wizard);
    auto& step2 = wizard.projectStep();
    step2.streetEdit->setText(QStringLiteral("Hauptstraße 1"));
    step2.postcodeEdit->setText(QStringLiteral("12345"));
    step2.cityEdit->setText(QStringLiteral("Musterstadt"));
    step2.nextButton->click();
    ASSERT_EQ(wizard.currentStep(), &wizard.saveStep());
    expectStepInPlace("step 3");
    wizard.bidFileToChoose = QString::fromStdString((folder / "kita.d84").string());
    wizard.saveStep().saveAsButton->click();
    wizard.saveStep().nextButton->click();
    ASSERT_EQ(wizard.currentStep(), &wizard.createStep(wizard::BidFormat::D84));
    expectStepInPlace("step 4");
    // Every step stood where the one before it did.
    EXPECT_EQ(wizard.currentStep()->pos(), wizard.openStep().pos());
}

TEST_F(WizardOnScreen, StepsStayOnTheScreenBeforeAWorkbookIsOpen)
{
    // Step 2 grown by the address, as after an XML tender's workbook, with no preview.
    wizard.projectStep().showAddress(true);
    wizard.start();
    expectStepInPlace("step 1");
    wizard.goToStepTwo();
    expectStepInPlace("step 2 with the address");
}

TEST_F(WizardOnScreen, VorschauShowsTheClosedPreviewInItsPlace)
{
    open(savePricedWorkbook(folder / "angebot.xlsx", kBid));
    wizard.openStep().nextButton->click();
    const QRect place = wizard.preview()->frameGeometry();
    // Moved away and closed, it comes back where it belongs beside the wizard.
    wizard.preview()->move(area.topLeft());
    wizard.preview()->close();
    wizard.projectStep().previewButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard.preview()->isVisible());
    EXPECT_EQ(wizard.preview()->frameGeometry(), place);
}

}  // namespace
