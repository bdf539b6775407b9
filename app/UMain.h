#pragma once

#include "Layout.h"
#include "ShownTest.h"
#include "SummaryReport.h"
#include "TestToJudge.h"
#include "Tester.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class Archive;
class TestSession;
class CampaignDesk;
class CampaignWork;
class TFrmArchive;
class TFrmCampaign;
class TFrmSummary;
enum class TestSource;
class TQRMain;
class TWaveChart;
struct LiveResult;
struct DataCenter;

// The main window: commands, the parameter panel, the chart with its
// markers and read-out, the results.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The program folder holds SystemFile.ini and the test folder.
    explicit TFrmMain(const QString& programFolder, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Parameter panel
    void FillParamPanel();
    bool ReadParamPanel();
    void UnlockParamPanel();

    // Chart and results
    void RedrawChart();
    void ClearTestDisplay();
    void ShowResults();
    void RelayRuler();

    // The tester
    void QueryBrand();
    bool SendParams();
    // The tester of the communication settings; a change of the settings
    // brings a new transport, and the link state goes along.
    Tester& Link();

    // Commands
    void BtnOpenClick();
    void BtnExportClick();
    bool OpenTestFile(const QString& path);

    // The test on display, its markers, its archive and its baseline.
    TestSession& Session() { return *session_; }
    // Shows a test of the archive as an opened file, with its last markers
    // when `withMarkers`.
    bool OpenArchivedTest(const QString& id, bool withMarkers);
    // "汇总" of archived tests: judged as a campaign, in a window of its own.
    TFrmSummary* SummariseArchived(const QStringList& ids);
    // "汇总" of the tests of a folder.
    TFrmSummary* SummariseFolder(const QString& folder);
    // "对比基准" (Ctrl+B): a baseline test drawn under the shown one, aligned
    // on t1, and the shown test judged against it.
    void BtnBaselineClick();
    // "测试任务" (Ctrl+T): the campaign panel, beside the window.
    TFrmCampaign* BtnCampaignClick();
    CampaignDesk& Campaign() { return *campaign_; }

    // Cursor and dragging
    bool DragMode() const { return dragMode_; }
    bool PanButtonDown() const { return panButtonDown_; }
    const LayoutMetrics& Layout() const { return layout_; }

    // The texts, markers and chart settings as the window shows them now.
    ShownTest ShownNow() const;
    QString TestFolder() const;

    // Controls, named as the window's users and tests know them.
    std::unique_ptr<TQRMain> QRMain; // the report, kept with the window
    QPushButton* BtnAutoMarkers;     // in the bottom row, also Ctrl+M
    QPushButton *BtnRestoreMarkers, *BtnArchive, *BtnBaseline, *BtnCampaign; // beside it
    QLabel* LblBaseline; // in the status bar: the shown test against its baseline
    QLabel* LblArchive;  // in the status bar: the archive's trouble, in full in its tool tip
    QPushButton *btnUpdateList, *BtnSampleData, *BtnExport, *BtnSave, *BtnOpen, *BtnPrint,
        *BtnSetComm, *BtnColor, *BtnExit, *BtnTest;
    QComboBox *cbSwitchType, *cbTestMode, *cbTestStep, *cbSampleLength, *cbChargeTime,
        *cbSeriesType;
    QLineEdit *EdtSampleBurst, *EdtSamplePoint, *EdtSampleTime, *EdtUser, *EdtAddr;
    QPlainTextEdit* MemoTime;
    QLineEdit *EdtMouseTime, *EdtXA, *EdtXB, *EdtXC;
    QCheckBox* cbInverted;
    TWaveChart* ChartA;
    // In the order the results fill them: A T1 T2 T3 T R1 R2, B, C, then
    // EdtDT1 EdtDT2 EdtDT3 EdtDT EdtDR1 EdtDR2 EdtLoop EdtAngle.
    std::array<QLineEdit*, 26> ResultBoxes{};
    QToolButton *SBat, *sbbt, *sbct;
    QButtonGroup* RGT;
    std::array<QLabel*, 3> StatusPanels{};

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The handlers of the window's controls, keys and chart.
    void SwitchTypeChanged();
    void ParamChanged();
    void LockParamPanel();
    void LayoutWindow();
    void btnUpdateListClick();
    bool Connect();
    void BtnTestClick();
    void BtnSampleDataClick();
    void BtnSetCommClick();
    void BtnSaveClick();
    void BtnColorClick();
    void BtnPrintClick();
    void BtnAutoMarkersClick();
    void BtnArchiveClick();        // "测试档案", also Ctrl+D
    bool BtnRestoreMarkersClick(); // "恢复标记", also Ctrl+R
    // "语言" (Ctrl+L): the program's language, from the next start on.
    void ChooseLanguageClick();
    void SetLanguage(const QString& choice); // "zh", "en", or empty to follow the locale
    void ChartAMouseDown(Qt::MouseButton button);
    void ChartAMouseUp(Qt::MouseButton button);
    void ChartAMouseMove();
    void KeyHook(int key);
    void PhaseButtonClick(QToolButton* button);

    void BuildWindow();
    void BuildParamPanel(QWidget* panel);
    void BuildResults();
    void BuildBottomRow();
    void ConnectHandlers();
    void PlaceRows();
    QLineEdit* ResultBox(const char* name) const;
    void SampleBurstChanged();
    void SamplePointChanged();
    void SampleTimeChanged();
    void InvertedClick();
    // The messages of a parameter step; true when the tester took them.
    bool ParamsTaken(const LiveResult& sent);
    // A failed exchange: the link state and, beside it, why and what to check.
    void LinkFailed();
    // Our one note in the status bar (panel 1): what happened beside a
    // message box; `full` in its tool tip when the text is a summary.
    void Note(const QString& text, const QString& full = {});
    void PostKey(int key);
    int ChosenMarker() const; // 0..3, -1 when none
    void ConnectSession();
    // What the session says, drawn: the test on display (or none), the
    // markers, the baseline under the test and its verdict, the archive's trouble.
    void ShowSessionTest();
    void ShowBaseline();
    void ShowBaselineDetail(); // the verdict whole, with every finding
    void ShowArchiveTrouble(const QString& said);
    void OpenArchive();
    // The summary window of these tests; a double click on a row calls `open`.
    TFrmSummary* ShowSummary(SummaryInputs inputs, std::function<void(const QString& id)> open);
    // The markers kept for tests read from files, for the judge.
    void WithKeptMarkers(QList<TestToPrepare>& tests);
    // The campaign's next tap: a new test on its step, with its header texts.
    void CampaignTapWanted(int step);
    TFrmSummary* SummariseCampaign(const CampaignWork& work);

    DataCenter& dc_;
    std::unique_ptr<TestSession> session_;
    Tester tester_;
    TFrmArchive* archiveWindow_ = nullptr;
    std::unique_ptr<CampaignDesk> campaign_;
    TFrmCampaign* campaignWindow_ = nullptr;
    QString programFolder_;
    LayoutMetrics layout_;
    bool layoutReady_ = false;
    bool paramsReady_ = false;
    bool pointFocused_ = false;
    bool timeFocused_ = false;
    bool dragMode_ = false;
    bool panButtonDown_ = false;
    bool exporting_ = false;
    QString exportFilter_; // the save dialog's entry chosen last

    // Containers the layout moves and sizes.
    QWidget *central_, *panChart_;
    QLabel *titleParams_, *titleSystem_, *titleCursor_;
    QWidget *panParams_, *panSystem_, *panCursor_, *panInvert_;
    std::array<QLabel*, 3> titlePhase_{};
    std::array<QWidget*, 3> panPhase_{};
    QWidget *panChoice_, *panRotation_, *panSpread1_, *panSpread2_;
    // Each entry: a control or caption and its row offset within its group.
    struct RowPlace {
        QWidget* widget;
        int row;
        int offset;
    };
    std::vector<RowPlace> rows_;
};
