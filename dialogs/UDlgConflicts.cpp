/*
 * Lists each field of a test whose competing revisions disagree, as a group box holding one radio
 * button per revision. Each button shows the value, plus how the markers were set (marker fields
 * only), when the value was set, and which archive it came from. Each click goes into the
 * ConflictPicks copy the dialog owns. OK asks that copy to settle against the archive. After a
 * Changed failure, Fill discards the old block of boxes and rebuilds it between the heading and
 * the buttons. Choices mirrors the radio buttons field by field.
 */
#include "UDlgConflicts.h"

#include "Message.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A remark may run to thousands of characters: its start on the button,
// the whole in the tool tip.
constexpr int kShownChars = 60;

} // namespace

// The heading goes into the layout first and the button row second. Fill runs last because it
// enables BtnOk, and it inserts the fields between these two.
TFrmConflicts::TFrmConflicts(Archive& archive, ConflictPicks picks, const QString& test,
                             QWidget* parent)
    : QDialog(parent), archive_(archive), picks_(std::move(picks)), layout_(new QVBoxLayout(this)) {
    setWindowTitle(QCoreApplication::translate("UDlgConflicts", "解决冲突"));
    auto* heading =
        new QLabel(QCoreApplication::translate(
                       "UDlgConflicts", "测试 %1 的下列内容在不同的测试档案中改成了不同的值。\n"
                                        "请为每项选定保留的值；未选的项仍保持冲突。")
                       .arg(test),
                   this);
    heading->setWordWrap(true);
    layout_->addWidget(heading);
    BtnOk = new QPushButton(QCoreApplication::translate("UDlgConflicts", "确定"), this);
    BtnCancel = new QPushButton(QCoreApplication::translate("UDlgConflicts", "取消"), this);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmConflicts::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout_->addLayout(buttons);
    Fill();
}

void TFrmConflicts::Fill() {
    // Deleting the previous block destroys its boxes, buttons and groups, so Choices must be
    // cleared with it. On the first call fields_ is null.
    delete fields_;
    Choices.clear();
    fields_ = new QWidget(this);
    auto* column = new QVBoxLayout(fields_);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<ConflictPicks::Field>& fields = picks_.Fields();
    for (int f = 0; f < fields.size(); ++f) {
        const ConflictPicks::Field& field = fields[f];
        // Only marker fields show the "how" column. For other fields its heading is skipped, but
        // col still advances, so time and archive stay in columns 2 and 3.
        const bool markers = field.field.startsWith(u"markers.");
        auto* box = new QGroupBox(ConflictPicks::FieldName(field.field), fields_);
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(16);
        int col = 0;
        for (const char* title :
             {QT_TRANSLATE_NOOP("UDlgConflicts", "值"), QT_TRANSLATE_NOOP("UDlgConflicts", "方式"),
              QT_TRANSLATE_NOOP("UDlgConflicts", "时间"),
              QT_TRANSLATE_NOOP("UDlgConflicts", "测试档案")}) {
            const bool how = col == 1;
            if (!how || markers) {
                auto* label = new QLabel(QCoreApplication::translate("UDlgConflicts", title), box);
                label->setStyleSheet(QStringLiteral("color: gray;"));
                grid->addWidget(label, 0, col);
            }
            ++col;
        }
        auto* group = new QButtonGroup(box);
        QList<QRadioButton*> choices;
        for (int h = 0; h < field.heads.size(); ++h) {
            const Revision& r = field.heads[h];
            const QString value = ConflictPicks::ValueText(field.field, r.value);
            auto* choice = new QRadioButton(
                value.size() > kShownChars ? value.left(kShownChars) + u'…' : value, box);
            choice->setToolTip(value);
            // The button for field.picked starts checked; when picked matches no head, no button
            // is checked.
            choice->setChecked(h == field.picked);
            // Using h as the button id makes idClicked report the head index directly.
            group->addButton(choice, h);
            grid->addWidget(choice, h + 1, 0);
            if (markers)
                grid->addWidget(new QLabel(ConflictPicks::HowText(r.how), box), h + 1, 1);
            grid->addWidget(new QLabel(ConflictPicks::WhenText(r.setAt), box), h + 1, 2);
            grid->addWidget(new QLabel(ConflictPicks::OriginText(archive_, r.origin), box), h + 1,
                            3);
            choices << choice;
        }
        grid->setColumnStretch(0, 1);
        // f is captured by value, so each group reports its own field index to Pick. OK is enabled
        // as soon as any field has a pick.
        connect(group, &QButtonGroup::idClicked, this, [this, f](int h) {
            picks_.Pick(f, h);
            BtnOk->setEnabled(picks_.AnyPicked());
        });
        Choices << choices;
        column->addWidget(box);
    }
    // Index 1 places the fields after the heading and before the button row.
    layout_->insertWidget(1, fields_);
    BtnOk->setEnabled(picks_.AnyPicked());
}

// Returns true only when the picks were settled and the dialog was accepted. With nothing picked
// it returns false and shows no message.
bool TFrmConflicts::BtnOkClick() {
    if (!picks_.AnyPicked())
        return false;
    if (picks_.Settle(archive_)) {
        accept();
        return true;
    }
    switch (picks_.LastFailure()) {
    case ConflictPicks::Failure::Changed:
        // Fill runs before the message, so the window behind it already shows the conflicts as
        // they now stand. When no field is left in conflict, the dialog closes as rejected.
        Fill();
        ShowMessage(picks_.Error(), MsgIcon::Information);
        if (picks_.Fields().isEmpty())
            reject();
        break;
    case ConflictPicks::Failure::Read:
        ShowMessage(QCoreApplication::translate("UDlgConflicts", "测试档案不能读取：") +
                        picks_.Error(),
                    MsgIcon::Warning);
        break;
    // Every failure other than Changed or Read is reported as a failure to write the archive.
    default:
        ShowMessage(QCoreApplication::translate("UDlgConflicts", "测试档案不能写入：") +
                        picks_.Error(),
                    MsgIcon::Warning);
    }
    return false;
}
