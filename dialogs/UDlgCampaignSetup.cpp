/*
 * Builds the dialog that collects a new campaign's setup: text fields filled from the defaults, a
 * from/to tap range with an order, and an optional profile file. The OK button runs Take into a
 * local CampaignSetup only to check the entries, and closes the dialog when that succeeds; the
 * values themselves come from calling Take again. profile_ keeps the defaults' profile text, and
 * it is used whenever the profile field is left empty.
 */
#include "UDlgCampaignSetup.h"

#include "Message.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Translates in the same context that QT_TRANSLATE_NOOP marks, so a marked literal passed around
// as a plain char* is looked up at display time.
QString Tr(const char* text) {
    return QCoreApplication::translate("UDlgCampaignSetup", text);
}

// kOrders and kOrderOf run in parallel: combo entry i means kOrderOf[i]. Both the constructor's
// default lookup and Take rely on this, so a new order must go into both at the same index.
constexpr const char* kOrders[] = {QT_TRANSLATE_NOOP("UDlgCampaignSetup", "先升后降"),
                                   QT_TRANSLATE_NOOP("UDlgCampaignSetup", "只升"),
                                   QT_TRANSLATE_NOOP("UDlgCampaignSetup", "只降"),
                                   QT_TRANSLATE_NOOP("UDlgCampaignSetup", "先降后升")};
constexpr CampaignOrder kOrderOf[] = {CampaignOrder::UpDown, CampaignOrder::Up, CampaignOrder::Down,
                                      CampaignOrder::DownUp};

} // namespace

TFrmCampaignSetup::TFrmCampaignSetup(const CampaignSetup& defaults, QWidget* parent)
    : QDialog(parent), profile_(defaults.profile) {
    setWindowTitle(QCoreApplication::translate("UDlgCampaignSetup", "新建测试任务"));
    auto* form = new QFormLayout(this);
    // Each edit gets its object name and a length cap of kMaxCampaignText, and is written back
    // through the pointer so the public field is set. The label is a marked literal translated
    // here by Tr.
    const auto line = [&](QLineEdit** edit, const char* name, const char* label,
                          const QString& text) {
        *edit = new QLineEdit(text, this);
        (*edit)->setObjectName(QString::fromLatin1(name));
        (*edit)->setMaxLength(kMaxCampaignText);
        form->addRow(Tr(label), *edit);
    };
    line(&EdtDevice, "EdtDevice", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "被试设备："),
         defaults.device);
    line(&EdtPlace, "EdtPlace", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "测试地点："),
         defaults.place);
    line(&EdtSerial, "EdtSerial", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "出厂编号："), {});
    line(&EdtMaker, "EdtMaker", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "制造厂及型号："),
         defaults.maker);
    line(&EdtUser, "EdtUser", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "测试人员："), defaults.user);
    line(&EdtReport, "EdtReport", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "报告编号："), {});
    line(&EdtNote, "EdtNote", QT_TRANSLATE_NOOP("UDlgCampaignSetup", "备注："), {});
    EdtSerial->setText(defaults.serial);

    auto* taps = new QHBoxLayout;
    SpnFrom = new QSpinBox(this);
    SpnTo = new QSpinBox(this);
    SpnFrom->setObjectName(QStringLiteral("SpnFrom"));
    SpnTo->setObjectName(QStringLiteral("SpnTo"));
    // From tops out one below To's maximum, but equal values can still be entered; Take refuses
    // them.
    SpnFrom->setRange(0, kMostTaps - 1);
    SpnTo->setRange(1, kMostTaps);
    // QSpinBox clamps a default outside its range to the nearest bound.
    SpnFrom->setValue(defaults.from);
    SpnTo->setValue(defaults.to);
    CbOrder = new QComboBox(this);
    CbOrder->setObjectName(QStringLiteral("CbOrder"));
    for (const char* order : kOrders)
        CbOrder->addItem(Tr(order));
    // When defaults.order matches no entry, the combo keeps index 0, the first item added, which
    // maps to UpDown.
    for (int i = 0; i < 4; ++i)
        if (kOrderOf[i] == defaults.order)
            CbOrder->setCurrentIndex(i);
    taps->addWidget(SpnFrom);
    taps->addWidget(new QLabel(QCoreApplication::translate("UDlgCampaignSetup", "至"), this));
    taps->addWidget(SpnTo);
    taps->addWidget(CbOrder);
    form->addRow(QCoreApplication::translate("UDlgCampaignSetup", "分接位置："), taps);

    auto* profile = new QHBoxLayout;
    EdtProfile = new QLineEdit(this);
    EdtProfile->setObjectName(QStringLiteral("EdtProfile"));
    // The placeholder tells whether an empty field means the built-in criteria (no profile text in
    // the defaults) or the last campaign's profile text.
    EdtProfile->setPlaceholderText(
        profile_.isEmpty()
            ? QCoreApplication::translate("UDlgCampaignSetup", "默认判断标准")
            : QCoreApplication::translate("UDlgCampaignSetup", "上次任务的判断标准"));
    auto* choose = new QPushButton(QCoreApplication::translate("UDlgCampaignSetup", "选择…"), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns an empty path, which leaves the field as it was.
        const QString path = QFileDialog::getOpenFileName(
            this, QCoreApplication::translate("UDlgCampaignSetup", "判断标准"), {},
            QCoreApplication::translate("UDlgCampaignSetup", "判断标准 (*.ini *.txt);;全部 (*)"));
        if (!path.isEmpty())
            EdtProfile->setText(path);
    });
    profile->addWidget(EdtProfile);
    profile->addWidget(choose);
    form->addRow(QCoreApplication::translate("UDlgCampaignSetup", "判断标准："), profile);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("UDlgCampaignSetup", "确定"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("UDlgCampaignSetup", "取消"));
    // A failed Take has already shown its warning; the dialog stays open so the entries can be
    // corrected.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        CampaignSetup setup;
        if (Take(setup))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(420);
}

// Every field is copied before any check, so setup is partly filled even when false is returned.
// The checks run in this order: device and place, then the tap range, then the profile file.
bool TFrmCampaignSetup::Take(CampaignSetup& setup) {
    setup.device = EdtDevice->text().trimmed();
    setup.place = EdtPlace->text().trimmed();
    setup.serial = EdtSerial->text().trimmed();
    setup.maker = EdtMaker->text().trimmed();
    setup.note = EdtNote->text().trimmed();
    setup.user = EdtUser->text().trimmed();
    setup.report = EdtReport->text().trimmed();
    setup.from = SpnFrom->value();
    setup.to = SpnTo->value();
    // Clamps the index to 0, so an index of -1 (no current item) still maps to a valid order.
    setup.order = kOrderOf[std::max(0, CbOrder->currentIndex())];
    if (setup.device.isEmpty() || setup.place.isEmpty()) {
        ShowMessage(QCoreApplication::translate("UDlgCampaignSetup", "请填写被试设备和测试地点！"),
                    MsgIcon::Warning);
        return false;
    }
    // For example, from 5 to 5 is refused and from 0 to 1 is accepted.
    if (setup.from >= setup.to) {
        ShowMessage(QCoreApplication::translate("UDlgCampaignSetup", "分接位置的起点应小于终点！"),
                    MsgIcon::Warning);
        return false;
    }
    // Starts from the defaults' profile text and replaces it only when a file is named and can be
    // read.
    setup.profile = profile_;
    const QString path = EdtProfile->text().trimmed();
    if (!path.isEmpty()) {
        QString why;
        const auto profile = ReadJudgeProfile(path, &why);
        if (!profile) {
            ShowMessage(QCoreApplication::translate("UDlgCampaignSetup", "判断标准不能读取：") +
                            why,
                        MsgIcon::Warning);
            return false;
        }
        // Stores the text made from the parsed profile, not the path, so the setup carries the
        // criteria themselves.
        setup.profile = JudgeProfileText(*profile);
    }
    return true;
}
