/*
 * Stores the tests that fetch and live bring in into an archive, and looks up archive notes for
 * export. KeptTests opens its archive lazily on the first Keep and shares failed_ between opening
 * and adding. At most one error message therefore reaches err, and the command carries on.
 * AddArchiveNotes keeps a single read-only archive for the whole process.
 */
#include "KeptTests.h"

#include "ArchiveLocation.h"
#include "NativeFile.h"
#include "ProgramFolder.h"
#include "TerminalText.h"
#include "TestBody.h"
#include "TestFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// An empty where_ means no archive at all. --no-archive wins, then --archive, then the default
// file of the program folder.
KeptTests::KeptTests(const DeviceOptions& options, std::FILE* err)
    : where_(options.noArchive            ? QString()
             : !options.archive.isEmpty() ? options.archive
                                          : DefaultArchiveFile(ProgramFolder())),
      err_(err) {}

KeptTests::~KeptTests() = default;

bool KeptTests::Ready() {
    if (archive_)
        return true;
    // failed_ makes an open failure final: later calls return false without retrying or printing
    // again.
    if (where_.isEmpty() || failed_)
        return false;
    QString why;
    const auto location = ParseArchiveLocation(where_, &why);
    if (location)
        archive_ = Archive::Open(*location, &why);
    if (!archive_) {
        failed_ = true;
        // When the location cannot be parsed, the raw text is shown through WithoutPassword.
        Print(err_, QCoreApplication::translate(
                        "KeptTests", "oltc-cli: 档案 %1 无法使用，没有存入任何内容：%2\n")
                        .arg(PrintedName(location ? location->Shown() : WithoutPassword(where_),
                                         IsTerminal(err_)),
                             why));
    }
    return bool(archive_);
}

void KeptTests::Keep(const TestRecord& record, TestSource source, const QString& path,
                     const AnnotationChange& note) {
    if (!Ready())
        return;
    // An empty path stays empty; any other path is stored as an absolute one.
    const AddResult added =
        archive_->Add(record, source, path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    Said(added);
    // The device note is attached only when the add succeeded or found the test already kept. A
    // failed annotation is reported the same way as a failed add.
    if (note.device &&
        (added.outcome == AddOutcome::Added || added.outcome == AddOutcome::AlreadyThere) &&
        !archive_->Annotate(added.id, note))
        Said({AddOutcome::Failed, added.id, archive_->Error()});
}

void KeptTests::Keep(const QByteArray& bytes, TestSource source, const QString& path) {
    if (Ready())
        Said(archive_->Add(bytes, source,
                           path.isEmpty() ? path : QFileInfo(path).absoluteFilePath()));
}

void KeptTests::Said(const AddResult& added) {
    // Only the first failure is printed. Later adds still go to the open archive, because Ready
    // tests archive_ before failed_.
    if (added.outcome == AddOutcome::Failed && !failed_) {
        failed_ = true;
        Print(err_,
              QCoreApplication::translate("KeptTests", "oltc-cli: 测试没有存入档案 %1：%2\n")
                  .arg(PrintedName(archive_->Location().Shown(), IsTerminal(err_)), added.why));
    }
}

void AddArchiveNotes(ShownTest& shown, const QString& path) {
    // Looked up only: an export never makes an archive.
    static const std::unique_ptr<Archive> archive = [] {
        const QString file = DefaultArchiveFile(ProgramFolder());
        ArchiveOptions read;
        read.access = ArchiveAccess::Read;
        return QFileInfo::exists(file)
                   ? Archive::Open(*ParseArchiveLocation(file), nullptr, nullptr, read)
                   : nullptr;
    }();
    QFile test;
    if (!archive || OpenToRead(path, test) != FileKind::Regular)
        return;
    // The test is identified by its first kTestFileSize bytes, and a stored annotation's device
    // and report replace those in shown.
    if (const auto note = archive->LatestAnnotation(TestId(test.read(kTestFileSize)))) {
        shown.device = note->device;
        shown.report = note->report;
    }
}
