// "对比基准": a baseline test under the shown one, and the verdict against it.
#include "UMain.h"

#include "Message.h"
#include "TestSession.h"
#include "WaveChart.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

void TFrmMain::BtnBaselineClick() {
    QMenu menu(this);
    menu.addAction(QCoreApplication::translate("UMainBaseline", "档案中的基准"), this,
                   [this] { session_->CompareWithArchive(); })
        ->setEnabled(session_->TestArchive() && session_->HasData());
    menu.addAction(QCoreApplication::translate("UMainBaseline", "选择文件..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QCoreApplication::translate("UMainBaseline", "选择基准"), QString(),
            QCoreApplication::translate("UMainBaseline", "数据文件(*.cty)"));
        if (!path.isEmpty())
            session_->CompareWithFile(path);
    });
    menu.addAction(QCoreApplication::translate("UMainBaseline", "取消对比"), this,
                   [this] { session_->EndComparison(); })
        ->setEnabled(session_->Comparing());
    menu.exec(BtnBaseline->mapToGlobal(QPoint(0, BtnBaseline->height())));
}

void TFrmMain::ShowBaselineDetail() {
    if (!session_->Baseline().detail.isEmpty())
        ShowMessage(session_->Baseline().detail, MsgIcon::Information);
}

void TFrmMain::ShowBaseline() {
    const BaselineView& view = session_->Baseline();
    ChartA->DrawBaseline(session_->Record(), view.record.get(), view.shift);
    if (!view.shown) {
        LblBaseline->clear();
        LblBaseline->setToolTip({});
        LblBaseline->setProperty("verdict", QString());
        LblBaseline->hide();
        return;
    }
    // Short in the status bar (phase and value), in words in its tool tip,
    // and whole on a click: a verdict that runs off the bar is still read.
    LblBaseline->setText(view.detail.isEmpty()
                             ? view.said.toHtmlEscaped()
                             : QStringLiteral("<a href=\"verdict\" style=\"color: inherit; "
                                              "text-decoration: none\">%1</a>")
                                   .arg(view.said.toHtmlEscaped()));
    LblBaseline->setToolTip(view.detail);
    LblBaseline->setProperty("verdict", view.said);
    LblBaseline->show();
}
