// The program's language, chosen in the window and kept in the settings.
#include "UMain.h"

#include "Language.h"
#include "Message.h"
#include "UDataCenter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputDialog>

namespace {
// The confirmation in the language chosen, which is not installed yet.
QString Confirmation(Language language) {
    return language == Language::English
               ? QStringLiteral("The chosen language is used from the program's next start.")
               : QStringLiteral("程序重新启动后使用所选的语言。");
}
} // namespace

void TFrmMain::ChooseLanguageClick() {
    const QStringList names = {QCoreApplication::translate("UMainLanguage", "跟随系统"),
                               QStringLiteral("中文"), QStringLiteral("English")};
    const QString now = dc_.settings.language.value_or(QString());
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LanguageDialog"));
    dialog.setWindowTitle(QStringLiteral("语言 / Language"));
    dialog.setLabelText(QStringLiteral("语言 / Language"));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(names[now == u"zh" ? 1 : now == u"en" ? 2 : 0]);
    // Wide enough for its title in the title bar, which the dialog does not
    // measure: its layout sets its size from what it holds.
    if (auto* choice = dialog.findChild<QComboBox*>())
        choice->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 200);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.textValue();
    SetLanguage(chosen == names[1]   ? QStringLiteral("zh")
                : chosen == names[2] ? QStringLiteral("en")
                                     : QString());
}

void TFrmMain::SetLanguage(const QString& choice) {
    if (choice.isEmpty()) {
        // Following the locale again is a choice too: the key stays, empty.
        if (!dc_.settings.language)
            return;
        dc_.settings.language = QString();
    } else {
        dc_.settings.language = choice;
    }
    QString text = QCoreApplication::translate("UMainLanguage", "程序重新启动后使用所选的语言。");
    // Said in the language chosen too, when it is not the one shown now.
    const Language next = ChooseLanguage(
        choice.isEmpty() ? std::nullopt : std::optional<QString>(choice), std::nullopt);
    if (next != CurrentLanguage())
        text += u'\n' + Confirmation(next);
    ShowMessage(text, MsgIcon::Information);
}
