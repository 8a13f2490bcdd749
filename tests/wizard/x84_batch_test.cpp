// Batch mode's X84: the tender named by --tender-file, else the one the workbook recorded,
// beside the workbook or at its old place; clear refusals when there is none and when the
// bid would replace the tender.
#include "round_trip.hpp"

#include "wizard/batch_run.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace wizardtest;

// A minimal X83 tender: one area, "1", holding one item, "10", with 12 m2. Its breakdown has a
// two-digit level and a four-digit item number.
constexpr const char* kTender = R"(<?xml version="1.0" encoding="UTF-8"?>
<GAEB xmlns="http://www.gaeb.de/GAEB_DA_XML/DA83/3.3">
  <PrjInfo><NamePrj>Carport</NamePrj></PrjInfo>
  <Award>
    <DP>83</DP>
    <BoQ ID="B1">
      <BoQInfo><Name>LV</Name><LblBoQ>Carport</LblBoQ><BoQBkdn><Type>BoQLevel</Type><Length>2</Length></BoQBkdn><BoQBkdn><Type>Item</Type><Length>4</Length></BoQBkdn></BoQInfo>
      <BoQBody><BoQCtgy ID="C1" RNoPart="1"><LblTx><p><span>Pflaster</span></p></LblTx><BoQBody><Itemlist>
        <Item ID="I1" RNoPart="10"><Qty>12.000</Qty><QU>m2</QU><Description/></Item>
      </Itemlist></BoQBody></BoQCtgy></BoQBody>
    </BoQ>
  </Award>
</GAEB>
)";

// Any non-empty `tenderFile` makes the request name the tender at its final place (`named`). The
// value "carport.x84" additionally copies the tender under that name, which is also the output.
struct Case {
    const char* name;
    const char* output;      ///< file name in the folder
    const char* tenderFile;  ///< --tender-file, "" for none; "@" for the tender itself
    const char* movedTo;     ///< where the tender went from its recorded place; "" when it stayed
    wizard::ExitStatus status;
    const char* messageHolds;  ///< one of the messages shown holds this
};

// Moving the tender to "carport.x83" in the workbook's folder tests the lookup beside the
// workbook. Moving it to "anderswo.x83" without naming it leaves no tender to find; naming it
// after the move still works.
const Case kCases[] = {
    {"RecordedTenderAtItsPlace", "angebot.x84", "", "", wizard::ExitComplete, "Angebotsdatei geschrieben:"},
    {"RecordedTenderBesideTheWorkbook", "angebot.x84", "", "carport.x83", wizard::ExitComplete, "Angebotsdatei geschrieben:"},
    {"NamedTender", "angebot.x84", "@", "anderswo.x83", wizard::ExitComplete, "Angebotsdatei geschrieben:"},
    {"RecordedTenderGone", "angebot.x84", "", "anderswo.x83", wizard::ExitUsageError,
     "wurde weder neben der Arbeitsmappe"},
    // A D84 is checked against the tender named.
    {"TenderFileForAD84", "angebot.d84", "@", "", wizard::ExitComplete, "Angebotsdatei geschrieben:"},
    {"BidOverTheTender", "carport.x84", "carport.x84", "", wizard::ExitStopped, "darf nicht die Ausschreibungsdatei"},
};

class X84Batch : public testing::TestWithParam<Case> {};

TEST_P(X84Batch, FindsOrRefusesTheTender)
{
    const Case& c = GetParam();
    const common::LocaleSettings locale = common::LocaleSettings::german();
    fs::path folder = testsupport::scratchDir();
    fs::create_directories(folder / "quelle");
    fs::path tender = folder / "quelle" / "carport.x83";
    testsupport::writeFile(tender, kTender);
    fs::path workbook = convert(tender, folder, locale);
    ASSERT_FALSE(workbook.empty());
    // The workbook is priced in place: the same path serves as input and output.
    priceEveryPosition(workbook, workbook, locale);
    fs::path named = tender;
    // The copy makes the tender file and the requested bid the same path, "carport.x84", which the
    // batch run must refuse to overwrite.
    if (std::string(c.tenderFile) == "carport.x84") {
        named = folder / "carport.x84";
        fs::copy_file(tender, named);
    }
    // The rename happens after conversion, so the place recorded in the workbook no longer holds
    // the tender.
    if (*c.movedTo) {
        fs::path moved = folder / c.movedTo;
        fs::rename(tender, moved);
        named = moved;
    }

    wizard::BatchRequest request;
    request.workbookPath = workbook.string();
    request.outputPath = (folder / c.output).string();
    if (*c.tenderFile) request.tenderPath = named.string();
    request.data.tenderName = "Carport";
    request.data.clientName = "Stadt";
    request.data.bidderName = "Bau GmbH";
    request.data.bidderStreet = "Hauptstraße 1";
    request.data.bidderPostcode = "12345";
    request.data.bidderCity = "Musterstadt";
    request.firstRowGiven = false;
    wizard::WriterSettings settings;
    settings.locale = locale;
    common::RecordingUi ui;
    EXPECT_EQ(wizard::runBatchBid(request, settings, ui), c.status);
    std::string shown;
    // All messages are joined into one text so that the expected phrase may appear in any of them.
    for (const auto& m : ui.messages) shown += m.text + "\n";
    EXPECT_NE(shown.find(c.messageHolds), std::string::npos) << shown;
    // When the run is refused over the tender's own name, the copy named as the tender must still
    // hold exactly kTender.
    if (c.status != wizard::ExitComplete && std::string(c.output) == "carport.x84") {
        EXPECT_EQ(testsupport::readFile(named), kTender) << "the tender is only read";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, X84Batch, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
