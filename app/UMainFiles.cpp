// Open, save, the background colour and dropped files.
#include "UMain.h"

#include "Archive.h"
#include "Dialogs.h"
#include "FileNames.h"
#include "Helpers.h"
#include "Message.h"
#include "NativeFile.h"
#include "TestFile.h"
#include "TestSession.h"
#include "UDataCenter.h"
#include "WaveChart.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <cerrno>

namespace {

const QString kExtension = QStringLiteral(".cty");

FileDialogRequest TestFileRequest(const QString& title, const QString& folder) {
    return {title,
            folder,
            {},
            QCoreApplication::translate("UMainFiles", "测试数据文件(*%1)").arg(kExtension),
            RightText(kExtension, 3)};
}

// A drop counts only when it carries exactly one URL whose local path ends in the test extension
// in any letter case; several files, or none, give an empty path.
QString DroppedTestFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QString path = mime->urls().front().toLocalFile();
    return path.endsWith(kExtension, Qt::CaseInsensitive) ? path : QString();
}

} // namespace

bool TFrmMain::OpenTestFile(const QString& path) {
    // The file is read into a copy of the shown record, so a failed read leaves the test on
    // display untouched.
    TestRecord read = session_->Record();
    if (!ReadTestFile(path, read)) {
        ShowMessage(QCoreApplication::translate("UMainFiles", "打开数据文件失败！"),
                    MsgIcon::Information);
        return false;
    }
    // Kept as its file holds it, so the file and the archive name it alike.
    QFile file;
    QByteArray bytes;
    // Raw bytes are read only from a regular file; anything else leaves them empty.
    if (OpenToRead(path, file) == FileKind::Regular)
        bytes = file.read(kTestFileSize);
    // Bytes shorter than kTestFileSize go to the session as an empty array rather than as a
    // partial file.
    session_->Show(read, TestSource::File, QFileInfo(path).absoluteFilePath(),
                   bytes.size() == kTestFileSize ? bytes : QByteArray());
    if (dc_.settings.restoreMarkers.value_or(false))
        BtnRestoreMarkersClick();
    return true;
}

void TFrmMain::BtnOpenClick() {
    // When the test folder does not exist, the dialog starts in the program folder instead.
    const QString folder = QFileInfo(TestFolder()).isDir() ? TestFolder() : programFolder_;
    const QString path = Dialogs().openFile(
        this, TestFileRequest(QCoreApplication::translate("UMainFiles", "打开试验数据"), folder));
    if (!path.isEmpty())
        OpenTestFile(path);
}

namespace {
// The system's reason in the user's words where it is a common one.
QString SaveReason(const QString& why) {
    // The reason is matched as text against the system's wording for each errno, so a reason
    // worded differently passes through unchanged.
    if (why == SystemReason(ENOSPC))
        return QCoreApplication::translate("UMainFiles", "磁盘已满");
    if (why == SystemReason(EACCES) || why == SystemReason(EROFS))
        return QCoreApplication::translate("UMainFiles", "没有写入该文件夹的权限");
    return why;
}
} // namespace

void TFrmMain::BtnSaveClick() {
    // The folder is made first so the dialog can open in it even before any test was saved.
    QDir().mkpath(TestFolder());
    FileDialogRequest request = TestFileRequest(
        QCoreApplication::translate("UMainFiles", "保存当前测试数据"), TestFolder());
    request.proposedName = FileTimeText(QDateTime::currentDateTime());
    const QString path = Dialogs().saveFile(this, request);
    if (path.isEmpty())
        return;
    // The panel is read only after a path was chosen; if it fails, nothing is written.
    if (!ReadParamPanel())
        return;
    if (QString why; !WriteTestFile(path, session_->Record(), &why)) {
        why = SaveReason(why);
        // The status bar gets the bare file name, and its tool tip gets the full native path.
        Note(QCoreApplication::translate("UMainFiles", "%1 没有保存：%2")
                 .arg(QFileInfo(path).fileName(), why),
             QCoreApplication::translate("UMainFiles", "%1 没有保存：%2")
                 .arg(VisibleText(QDir::toNativeSeparators(path)), why));
        ShowMessage(QCoreApplication::translate("UMainFiles", "保存数据文件失败！"),
                    MsgIcon::Information);
        return;
    }
    // The session learns the path only after the write succeeded.
    session_->Saved(path);
}

void TFrmMain::BtnColorClick() {
    // A cancelled colour dialog leaves both the chart and the stored components as they were.
    const QColor current(dc_.settings.gRColor, dc_.settings.gGColor, dc_.settings.gBColor);
    const std::optional<QColor> chosen = Dialogs().chooseColor(this, current);
    if (!chosen)
        return;
    ChartA->SetBackgroundColor(*chosen);
    dc_.settings.gRColor = quint8(chosen->red());
    dc_.settings.gGColor = quint8(chosen->green());
    dc_.settings.gBColor = quint8(chosen->blue());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Without an accepted proposed action the drag shows as refused, so dropEvent only sees drops
    // that may carry a test file.
    if (!DroppedTestFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    const QString path = DroppedTestFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    OpenTestFile(path);
}
