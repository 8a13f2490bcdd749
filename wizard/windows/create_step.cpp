#include "wizard/windows/create_step.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace wizard::windows {

namespace {

constexpr CreateStepVariant kVariants[] = {
    {BidFormat::D84, "Bietvaro - Schritt 4 von 4 (GAEB90)", "D84-Datei", "Erstelle D84.. "},
    {BidFormat::P84, "Bietvaro - Schritt 4 von 4 (GAEB2000)", "P84-Datei", "Erstelle P84.. "},
    {BidFormat::X84, "Bietvaro - Schritt 4 von 4 (GAEB DA XML)", "X84-Datei", "Erstelle X84.. "},
};

const char* const kPurple = "#800080";

QProgressBar* gauge(const QString& objectName, const QString& foreground, const QString& background, int value)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    bar->setRange(0, 100);
    bar->setValue(value);
    bar->setTextVisible(false);
    // Style sheets, so that the colours are these whatever the desktop's style.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %2; border: 1px inset gray; }"
                                      "QProgressBar::chunk { background-color: %1; }")
                           .arg(foreground, background));
    return bar;
}

}  // namespace

const CreateStepVariant& CreateStepVariant::forFormat(BidFormat format)
{
    for (const CreateStepVariant& variant : kVariants)
        if (variant.format == format) return variant;
    return kVariants[0];
}

CreateStep::CreateStep(const CreateStepVariant& variant, common::Ui& messages)
    : WizardWindow(QString::fromUtf8(variant.caption), clientHeight),
      elapsedText(new QLabel(QString::fromStdString(common::elapsedText(0)), client())),
      rowCaption(new QLabel(QStringLiteral("Bearbeite Zeile"), client())), rowText(new QLabel(client())),
      resultText(new QLabel(client())),
      doneGauge(gauge(QStringLiteral("doneGauge"), QString::fromLatin1(kPurple),
                      palette().color(QPalette::Window).name(), 0)),
      leftGauge(gauge(QStringLiteral("leftGauge"), QStringLiteral("white"), QString::fromLatin1(kPurple), 100)),
      createButton(new QPushButton(QStringLiteral("&Datei erstellen"), client())),
      closeButton(new QPushButton(QStringLiteral("Programm &beenden"), client())), elapsedTimer(new QTimer(this)),
      variant_(variant), messages_(messages)
{
    addMemo({8, 8, 376, 62},
            {"",
             (std::string("Bitte klicken Sie auf „Datei erstellen“, um die ") + variant.fileKind + " zu generieren")
                 .c_str(),
             "bzw. auf „Programm beenden“, um diesen Assistenten zu verlassen."});

    elapsedText->setObjectName(QStringLiteral("elapsedText"));
    elapsedText->setGeometry(8, 78, 140, 22);
    elapsedText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    elapsedText->setAlignment(Qt::AlignCenter);
    rowCaption->setObjectName(QStringLiteral("rowCaption"));
    rowCaption->setGeometry(190, 78, 96, 22);
    rowText->setObjectName(QStringLiteral("rowText"));
    rowText->setGeometry(290, 78, 94, 22);

    resultText->setObjectName(QStringLiteral("resultText"));
    resultText->setGeometry(8, 176, 376, resultHeight);
    resultText->setWordWrap(true);
    resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultText->hide();

    doneGauge->setParent(client());
    doneGauge->setGeometry(8, 106, 376, 10);
    leftGauge->setParent(client());
    leftGauge->setGeometry(8, 118, 376, 10);

    createButton->setObjectName(QStringLiteral("createButton"));
    createButton->setGeometry(8, 140, 140, 27);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(244, 140, 140, 27);

    elapsedTimer->setObjectName(QStringLiteral("elapsedTimer"));
    elapsedTimer->setInterval(1000);
    connect(elapsedTimer, &QTimer::timeout, this, [this] { showElapsed(runClock_.elapsed()); });
    setFirstFocus(createButton);
}

// The wait cursor of a bid still being written goes with the step (busyCursor_).
CreateStep::~CreateStep() = default;

void CreateStep::startRun()
{
    createButton->setEnabled(false);
    closeButton->setEnabled(false);
    tableRows_ = 0;
    percent_ = -1;
    runClock_.start();
    pumpClock_.start();
    showElapsed(0);
    elapsedTimer->start();
}

void CreateStep::finishRun(const BidOutcome& outcome, const common::LocaleSettings& locale)
{
    elapsedTimer->stop();
    showElapsed(runClock_.isValid() ? runClock_.elapsed() : 0);
    setBusy(false);
    if (outcome.end == BidEnd::Declined) {
        // Nothing was written: the window is as it was, and the run may start again.
        setWindowTitle(caption());
        doneGauge->setValue(0);
        leftGauge->setValue(100);
        rowText->clear();
        createButton->setEnabled(true);
        closeButton->setEnabled(true);
        createButton->setFocus();
        return;
    }
    if (outcome.written()) {
        rowCaption->setText(QStringLiteral("fertig"));
        rowText->clear();
        doneGauge->setValue(100);
        leftGauge->setValue(0);
        QString result = QString::fromStdString(summaryText(outcome.summary, locale));
        if (outcome.end == BidEnd::CompleteWithNotes)
            result += outcome.findings.size() == 1
                          ? QStringLiteral("\nmit 1 Hinweis der Angebotsprüfung")
                          : QStringLiteral("\nmit %1 Hinweisen der Angebotsprüfung").arg(outcome.findings.size());
        resultText->setText(result);
        // A long path wraps over several lines; the window grows by what the text needs.
        const int height = std::max(resultHeight, resultText->heightForWidth(resultText->width()));
        resultText->resize(resultText->width(), height);
        resultText->show();
        setFixedSize(clientWidth, clientHeight + height);
    } else {
        showPendingRow();
    }
    setWindowTitle(caption());
    createButton->setEnabled(false);
    closeButton->setEnabled(true);
    closeButton->setFocus();
}

void CreateStep::showElapsed(std::int64_t elapsedMs)
{
    const std::int64_t seconds = elapsedMs / 1000;
    elapsedText->setText(QString::fromStdString(common::elapsedText(static_cast<long long>(seconds))));
}

common::Answer CreateStep::message(const std::string& text, common::Icon icon, common::Buttons buttons)
{
    // The box names the row it is about; the row field should say the same meanwhile.
    showPendingRow();
    return messages_.message(text, icon, buttons);
}

void CreateStep::beep() { messages_.beep(); }

void CreateStep::pumpMessages()
{
    if (pumpClock_.isValid() && pumpClock_.elapsed() < pumpIntervalMs) return;
    showPendingRow();
    QCoreApplication::processEvents();
    pumpClock_.start();
}

void CreateStep::setBusy(bool busy) { busyCursor_.set(busy); }

void CreateStep::setStatus(const std::string& row)
{
    // Only noted here: the label changes when the windows repaint, not once per row.
    pendingRow_ = row;
    rowChanged_ = true;
}

void CreateStep::setProgressMaximum(std::int64_t tableRows) { tableRows_ = tableRows; }

void CreateStep::setProgress(std::int64_t tableRow)
{
    if (tableRows_ <= 0) return;
    showPercent(static_cast<int>(std::clamp<std::int64_t>(tableRow * 100 / tableRows_, 0, 100)));
}

void CreateStep::showPercent(int percent)
{
    if (percent == percent_) return;
    percent_ = percent;
    doneGauge->setValue(percent);
    leftGauge->setValue(100 - percent);
    setWindowTitle(QString::fromUtf8(variant_.titlePrefix) + QString::number(percent) + QLatin1Char('%'));
}

void CreateStep::showPendingRow()
{
    if (!rowChanged_) return;
    rowChanged_ = false;
    rowText->setText(QString::fromStdString(pendingRow_));
}

}  // namespace wizard::windows
