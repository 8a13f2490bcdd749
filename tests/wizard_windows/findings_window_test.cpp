// The findings window of the bid check, between "Datei erstellen" and the writing: what it
// lists, its two ways out (notes may be written anyway or not, an error lets only go
// back), the double click that shows a finding's row in the preview, and step 4 after
// each way out.
#include "wizard_test_support.hpp"

#include "support/test_support.hpp"

#include "wizard/windows/create_step.hpp"
#include "wizard/windows/findings_window.hpp"
#include "wizard/windows/open_step.hpp"
#include "wizard/windows/positions_preview.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace wizardwindows_test;
using wizard::windows::CreateStep;
using wizard::windows::FindingsWindow;
namespace fs = std::filesystem;

namespace {

// Notes only: row 9 has no unit price, row 10's has four decimals.
const std::vector<PositionRow> kNotes = {
    {"01.02.0010", "Mauerwerk", 12.5, "m2", 10.0},
    {"01.02.0020", "Putz", 3.0, "m2", 0.0},
    {"01.02.0030", "Sockel", 2.0, "m", 4.1234},
};

// Errors and a note: row 9 repeats the number of row 8, row 10's price is negative and
// brings the sum below zero, which concerns no row.
const std::vector<PositionRow> kErrors = {
    {"01.02.0010", "Mauerwerk", 12.5, "m2", 10.0},
    {"01.02.0010", "Putz", 3.0, "m2", 20.0},
    {"01.02.0030", "Nachlass", 1.0, "psch", -200.0},
};

/// One row of the list as the window shows it.
struct ListedFinding {
    const char* row;
    const char* oz;
    const char* kind;
};

class FindingsWindowFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        folder = testsupport::scratchDir();
    }

    CreateStep& stepFourWith(const std::vector<PositionRow>& rows)
    {
        return readyToCreate(wizard, savePricedWorkbook(folder / "angebot.xlsx", rows),
                             QString::fromStdString(bidFile().string()));
    }
    fs::path bidFile() const { return folder / "angebot.d84"; }
    std::set<std::string> filesInFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    RecordingWizard wizard;
};

TEST_F(FindingsWindowFlow, ListsEachFindingWithItsRowNumberAndKind)
{
    struct Case {
        const char* name;
        std::vector<PositionRow> rows;
        std::vector<ListedFinding> listed;  // errors first, then by row
        const char* summary;
        bool writeOffered;
    };
    const Case cases[] = {
        {"Hinweise",
         kNotes,
         {{"9", "01.02.0020", "Hinweis"}, {"10", "01.02.0030", "Hinweis"}},
         "Die Angebotsprüfung hat 0 Fehler und 2 Hinweise gefunden.",
         true},
        {"Fehler",
         kErrors,
         {{"", "", "Fehler"}, {"9", "01.02.0010", "Fehler"}, {"10", "01.02.0030", "Hinweis"}},
         "Die Angebotsprüfung hat 2 Fehler und 1 Hinweis gefunden.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWizard fresh;
        auto& step4 = readyToCreate(fresh, savePricedWorkbook(folder / "liste.xlsx", c.rows),
                                    QString::fromStdString((folder / "liste.d84").string()));
        bool looked = false;
        fresh.findingsHands.push_back([&](FindingsWindow& window) {
            looked = true;
            EXPECT_EQ(window.windowTitle(), "Bietvaro - Angebotsprüfung");
            EXPECT_TRUE(window.isModal());
            EXPECT_EQ(window.parentWidget(), &step4);
            EXPECT_TRUE(window.summary->text().startsWith(QString::fromUtf8(c.summary))) << window.summary->text().toStdString();
            const QTreeWidgetItem* header = window.list->headerItem();
            const char* titles[] = {"Zeile", "OZ", "Art", "Befund"};
            ASSERT_EQ(window.list->columnCount(), 4);
            for (int column = 0; column < 4; ++column) EXPECT_EQ(header->text(column), titles[column]);

            ASSERT_EQ(window.list->topLevelItemCount(), static_cast<int>(c.listed.size()));
            ASSERT_EQ(fresh.reviews.size(), 1u);
            // Narrow, so that the texts need more than one line; each must still be read whole.
            window.resize(480, 420);
            QCoreApplication::processEvents();
            int wrapped = 0;
            for (int i = 0; i < window.list->topLevelItemCount(); ++i) {
                SCOPED_TRACE(i);
                const QTreeWidgetItem* item = window.list->topLevelItem(i);
                EXPECT_EQ(item->text(0), c.listed[i].row);
                EXPECT_EQ(item->text(1), c.listed[i].oz);
                EXPECT_EQ(item->text(2), c.listed[i].kind);
                EXPECT_EQ(item->text(3), QString::fromStdString(fresh.reviews[0][i].text));
                const QRect cell = window.list->visualRect(window.list->model()->index(i, 3));
                const QRect needed = window.list->fontMetrics().boundingRect(QRect(0, 0, cell.width(), 100000),
                                                                             Qt::TextWordWrap, item->text(3));
                EXPECT_GE(cell.height(), needed.height()) << item->text(3).toStdString();
                if (needed.height() > window.list->fontMetrics().lineSpacing()) ++wrapped;
            }
            EXPECT_GT(wrapped, 0) << "no text long enough to show the wrapping";
            EXPECT_EQ(window.writeButton->isVisibleTo(&window), c.writeOffered);
            EXPECT_EQ(window.writeButton->text(), "&Trotzdem erstellen");
            EXPECT_TRUE(window.backButton->isVisibleTo(&window));
            EXPECT_EQ(window.backButton->text(), "&Zurück");
            EXPECT_TRUE(window.backButton->isDefault()) << "Return goes back, which writes nothing";
            window.backButton->click();
        });
        step4.createButton->click();
        EXPECT_TRUE(looked);
        // Back at notes, the empty file of step 3 waits; a stop at errors takes it away.
        const fs::path bid = folder / "liste.d84";
        EXPECT_EQ(fs::exists(bid), c.writeOffered);
        EXPECT_TRUE(!fs::exists(bid) || fs::file_size(bid) == 0u) << "no bid written";
        step4.hide();
        if (fresh.preview()) fresh.preview()->hide();
        fresh.openStep().hide();
    }
}

TEST_F(FindingsWindowFlow, NotesGoBackWithoutWritingOrAreWrittenAnyway)
{
    auto& step4 = stepFourWith(kNotes);
    const std::set<std::string> before = filesInFolder();
    ASSERT_EQ(before, (std::set<std::string>{"angebot.xlsx", "angebot.d84"}));

    // Back by the button and by the Return key: nothing is written, and step 4 is ready
    // for another run.
    struct WayBack {
        const char* name;
        RecordingWizard::FindingsHand hand;
    };
    const WayBack waysBack[] = {
        {"Zurück",
         [](FindingsWindow& window) {
             ASSERT_TRUE(window.writeButton->isVisibleTo(&window));
             window.backButton->click();
         }},
        {"Eingabetaste",
         [](FindingsWindow& window) {
             QWidget* focused = window.focusWidget() ? window.focusWidget() : &window;
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(focused, &press);
             EXPECT_FALSE(window.isVisible()) << "Return closes the window";
         }},
    };
    for (const WayBack& way : waysBack) {
        SCOPED_TRACE(way.name);
        const std::size_t runsBefore = wizard.reviews.size();
        wizard.findingsHands.push_back(way.hand);
        step4.createButton->click();
        ASSERT_EQ(wizard.reviews.size(), runsBefore + 1);
        EXPECT_EQ(filesInFolder(), before) << "no bid, and no private part left beside it";
        EXPECT_EQ(fs::file_size(bidFile()), 0u) << "only the empty file of step 3";
        EXPECT_TRUE(wizard.shown.empty());
        EXPECT_EQ(wizard.currentStep(), &step4);
        EXPECT_TRUE(step4.createButton->isEnabled());
        EXPECT_TRUE(step4.closeButton->isEnabled());
        EXPECT_FALSE(step4.resultText->isVisibleTo(&step4));
        EXPECT_EQ(step4.rowCaption->text(), "Bearbeite Zeile");
        EXPECT_EQ(step4.doneGauge->value(), 0);
        EXPECT_EQ(step4.leftGauge->value(), 100);
        EXPECT_EQ(step4.windowTitle(), step4.caption());
        EXPECT_EQ(step4.size(), QSize(392, CreateStep::clientHeight));
        EXPECT_EQ(wizard.endRequests, 0);
        EXPECT_FALSE(wizard.programEnded());
    }

    // "Trotzdem erstellen" on the next run: the bid is written with its notes.
    wizard.findingsHands.push_back([](FindingsWindow& window) { window.writeButton->click(); });
    step4.createButton->click();
    ASSERT_EQ(wizard.reviews.size(), 3u);
    EXPECT_EQ(wizard.reviews[2].size(), 2u) << "the same findings again";
    const std::string bid = testsupport::readFile(bidFile());
    EXPECT_TRUE(bid.starts_with("00        84L")) << bid.substr(0, 40);
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_TRUE(wizard.shown.empty());
    // 12,5 × 10 + 3 × 0 + 2 × 4,123 (the unit price rounded to three decimals) net.
    EXPECT_TRUE(step4.resultText->isVisibleTo(&step4));
    EXPECT_EQ(step4.resultText->text(),
              QString::fromStdString("Angebotsdatei geschrieben: " + bidFile().string() +
                                     "\n3 Positionen, davon 2 bepreist\nNettosumme: 133,25 Euro\n"
                                     "Mehrwertsteuer 19 %: 25,32 Euro\nBruttosumme: 158,57 Euro\n"
                                     "mit 2 Hinweisen der Angebotsprüfung"));
    EXPECT_EQ(step4.rowCaption->text(), "fertig");
    EXPECT_EQ(step4.doneGauge->value(), 100);
    EXPECT_FALSE(step4.createButton->isEnabled());
    EXPECT_TRUE(step4.closeButton->isEnabled());
    EXPECT_EQ(wizard.endRequests, 0);
    step4.hide();
}

TEST_F(FindingsWindowFlow, AnErrorLetsOnlyGoBackAndWritesNothing)
{
    auto& step4 = stepFourWith(kErrors);
    wizard.findingsHands.push_back([](FindingsWindow& window) {
        EXPECT_FALSE(window.writeButton->isVisibleTo(&window));
        // Hidden, and even its click must not let a bid with errors through.
        window.writeButton->click();
    });
    step4.createButton->click();

    ASSERT_EQ(wizard.reviews.size(), 1u);
    // The stop takes the empty file of step 3 away with it.
    EXPECT_EQ(filesInFolder(), (std::set<std::string>{"angebot.xlsx"}));
    ASSERT_EQ(wizard.shown.size(), 1u);
    EXPECT_EQ(wizard.shown[0].icon, common::Icon::Error);
    EXPECT_TRUE(wizard.shown[0].text.starts_with("Die Angebotsprüfung hat Fehler gefunden")) << wizard.shown[0].text;
    EXPECT_NE(wizard.shown[0].text.find("Es wurde keine Angebotsdatei geschrieben."), std::string::npos);
    EXPECT_FALSE(step4.resultText->isVisibleTo(&step4));
    EXPECT_EQ(wizard.currentStep(), &wizard.openStep()) << "a stop ends the run as any other";
    EXPECT_EQ(wizard.endRequests, 1);
}

TEST_F(FindingsWindowFlow, ADoubleClickOnAFindingMarksItsRowInThePreview)
{
    auto& step4 = stepFourWith(kErrors);
    struct Click {
        int item;    // in the list: the sum (no row), row 9, row 10
        int marked;  // the row marked after the double click
    };
    // A finding that concerns no row leaves the mark where it was.
    const Click clicks[] = {{2, 10}, {1, 9}, {0, 9}};
    bool looked = false;
    wizard.findingsHands.push_back([&](FindingsWindow& window) {
        looked = true;
        ASSERT_NE(wizard.preview(), nullptr);
        EXPECT_EQ(wizard.preview()->markedRow(), 8) << "the first position's row, before any click";
        for (const Click& click : clicks) {
            SCOPED_TRACE(click.item);
            doubleClick(*window.list, window.list->model()->index(click.item, 3));
            EXPECT_EQ(wizard.preview()->markedRow(), click.marked);
            EXPECT_EQ(wizard.book()->positionsSheet().selectedRow(), click.marked) << "the workbook's selection too";
        }
        EXPECT_TRUE(window.isVisible()) << "a double click leaves the window open";
        window.backButton->click();
    });
    step4.createButton->click();
    EXPECT_TRUE(looked);
}

}  // namespace
