// "自动定位": the markers of every drawn phase on the edges its waveform shows.
#include "UMain.h"

#include "MarkerFinder.h"
#include "TestSession.h"

#include <QCoreApplication>
#include <QLabel>

void TFrmMain::BtnAutoMarkersClick() {
    if (!session_->HasData()) {
        StatusPanels[1]->setText(QCoreApplication::translate("UMainMarkers", "没有显示的波形"));
        return;
    }
    const FoundPlacement found = session_->PlaceFound();
    // Why a drawn phase holds none, so the engineer knows what to look at.
    QStringList why;
    for (int p = 0; p < 3; ++p)
        if (found.drawn[p] && !found.placed[p])
            why << QStringLiteral("%1：%2")
                       .arg(QChar(u'A' + p))
                       .arg(MarkerDeclineText(found.declined[p]));
    const QString reasons =
        why.isEmpty() ? QString()
                      : QCoreApplication::translate("UMainMarkers", "（%1）")
                            .arg(why.join(QCoreApplication::translate("UMainMarkers", "；")));
    StatusPanels[1]->setText(FoundPhasesText(found.drawn, found.placed) + reasons);
    // How clearly each phase's transition stood out: 1 is the finder's bar.
    QStringList clear;
    for (int p = 0; p < 3; ++p)
        if (found.placed[p])
            clear << QStringLiteral("%1 %2").arg(QChar(u'A' + p)).arg(found.quality[p], 0, 'f', 1);
    QStringList tip;
    if (!clear.isEmpty())
        tip << QCoreApplication::translate("UMainMarkers", "把握度（1 为下限）：") +
                   clear.join(QCoreApplication::translate("UMainMarkers", "，"));
    tip << why;
    StatusPanels[1]->setToolTip(tip.join(u'\n'));
}
