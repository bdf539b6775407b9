/*
 * Converts a test record to and from a fixed binary image of kTestFileSize bytes. The image holds
 * a header of six single-byte parameters, two little-endian 32-bit integers and three
 * length-prefixed texts, then three waves of kWaveSlots 32-bit values, then the loop count and the
 * angle. EncodeTestFile and DecodeTestFile walk the same offsets in mirror order. LoadTestFile
 * opens only a regular file, reads the fixed size and decodes it. ReadTestFile and WriteTestFile
 * wrap loading and WriteWholeFile for callers that want a bool.
 */
#include "TestFile.h"

#include "FileTarget.h"
#include "Message.h"
#include "NativeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace {

// Each text field is a length byte followed by its bytes at these offsets. Bytes 6 and 7 are never
// written and stay zero.
constexpr qsizetype kTimeAt = 16;
constexpr qsizetype kUserAt = 36;
constexpr qsizetype kAddAt = 57;
constexpr qsizetype kWaveAt = kTestFileHeaderSize;
constexpr qsizetype kWaveBytes = kWaveSlots * 4;
// The loop count follows the three waves, and the angle follows that, four bytes each.
constexpr qsizetype kLoopsAt = kWaveAt + 3 * kWaveBytes;
constexpr qsizetype kAngleAt = kLoopsAt + 4;
// Ties the layout to the total size: changing kWaveSlots or the header size fails the build until
// the two agree.
static_assert(kTestFileSize == 32356 && kAngleAt + 4 == kTestFileSize);

void PutInt(char* at, qint32 value) {
    // Little-endian whatever the host's byte order, so files move between machines unchanged.
    qToLittleEndian(value, at);
}
qint32 GetInt(const char* at) {
    return qFromLittleEndian<qint32>(at);
}

template <int Capacity> void PutText(char* at, const BoundedText<Capacity>& text) {
    const QByteArray& bytes = text.Bytes();
    // The length goes into one byte. Only the text's own bytes follow; the rest of the field keeps
    // the zeros of the encoding buffer.
    at[0] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at + 1);
}

// A length byte above the field's capacity is cut to the capacity.
template <int Capacity> void GetText(const char* at, BoundedText<Capacity>& text) {
    // Example: a length byte of 200 in a field of capacity 20 reads only 20 bytes.
    const int length = std::min<int>(quint8(at[0]), Capacity);
    text.Set(QByteArray(at + 1, length));
}

void PutWave(char* at, const Wave& wave) {
    for (qint32 v : wave) {
        PutInt(at, v);
        at += 4;
    }
}

void GetWave(const char* at, Wave& wave) {
    for (qint32& v : wave) {
        v = GetInt(at);
        at += 4;
    }
}

} // namespace

QByteArray EncodeTestFile(const TestRecord& r) {
    // Zero-filled, so the gaps and unused text bytes are written as zeros.
    QByteArray bytes(kTestFileSize, '\0');
    char* p = bytes.data();
    const TestParams& tp = r.params;
    p[0] = char(tp.iSwitchType);
    p[1] = char(tp.iTestMode);
    p[2] = char(tp.iTestStep);
    p[3] = char(tp.iSampleLength);
    p[4] = char(tp.iChargeTime);
    p[5] = char(tp.iSeriesType);
    PutInt(p + 8, tp.iSampleBurst);
    PutInt(p + 12, tp.iSamplePoint);
    PutText(p + kTimeAt, r.strTestTime);
    PutText(p + kUserAt, r.strTestUser);
    PutText(p + kAddAt, r.strTestAdd);
    PutWave(p + kWaveAt, r.WaveA);
    PutWave(p + kWaveAt + kWaveBytes, r.WaveB);
    PutWave(p + kWaveAt + 2 * kWaveBytes, r.WaveC);
    PutInt(p + kLoopsAt, r.iLoops);
    PutInt(p + kAngleAt, r.iAngle);
    return bytes;
}

bool DecodeTestFile(QByteArrayView bytes, TestRecord& r) {
    // A shorter input leaves the record untouched. A longer one is decoded from its first
    // kTestFileSize bytes, and the rest is ignored.
    if (bytes.size() < kTestFileSize)
        return false;
    const char* p = bytes.data();
    TestParams& tp = r.params;
    tp.iSwitchType = quint8(p[0]);
    tp.iTestMode = quint8(p[1]);
    tp.iTestStep = quint8(p[2]);
    tp.iSampleLength = quint8(p[3]);
    tp.iChargeTime = quint8(p[4]);
    tp.iSeriesType = quint8(p[5]);
    tp.iSampleBurst = GetInt(p + 8);
    tp.iSamplePoint = GetInt(p + 12);
    GetText(p + kTimeAt, r.strTestTime);
    GetText(p + kUserAt, r.strTestUser);
    GetText(p + kAddAt, r.strTestAdd);
    GetWave(p + kWaveAt, r.WaveA);
    GetWave(p + kWaveAt + kWaveBytes, r.WaveB);
    GetWave(p + kWaveAt + 2 * kWaveBytes, r.WaveC);
    r.iLoops = GetInt(p + kLoopsAt);
    r.iAngle = GetInt(p + kAngleAt);
    return true;
}

TestFileError LoadTestFile(const QString& path, TestRecord& record, QString* detail) {
    QFile file;
    QString error;
    switch (OpenToRead(path, file, &error)) {
    case FileKind::Missing:
        return TestFileError::Missing;
    case FileKind::Folder:
    case FileKind::Other:
        return TestFileError::NotAFile;
    case FileKind::Regular:
        break;
    }
    // `detail` is filled only for Unreadable; the other errors carry no text.
    if (!file.isOpen()) {
        if (detail)
            *detail = error;
        return TestFileError::Unreadable;
    }
    // Left uninitialised because it is either fully overwritten before decoding or the result is
    // Short.
    QByteArray bytes(kTestFileSize, Qt::Uninitialized);
    qsizetype got = 0;
    // A read may return fewer bytes than asked for, so it loops until the image is full or the
    // file ends.
    while (got < kTestFileSize) {
        const qint64 n = file.read(bytes.data() + got, kTestFileSize - got);
        if (n < 0) {
            if (detail)
                *detail = file.errorString();
            return TestFileError::Unreadable;
        }
        if (n == 0)
            break;
        got += n;
    }
    // A file that ends early gives Short and leaves the record untouched. Bytes past kTestFileSize
    // are never read.
    if (got < kTestFileSize)
        return TestFileError::Short;
    // The result is ignored: the buffer is exactly kTestFileSize bytes, so decoding cannot refuse
    // it.
    DecodeTestFile(bytes, record);
    return TestFileError::None;
}

bool IsTestFileName(const QString& path) {
    return path.endsWith(QStringLiteral(".cty"), Qt::CaseInsensitive);
}

QString TestFileErrorText(TestFileError error) {
    switch (error) {
    case TestFileError::None:
        return QCoreApplication::translate("TestFile", "没有错误");
    case TestFileError::Missing:
        return QCoreApplication::translate("TestFile", "没有这个文件");
    case TestFileError::NotAFile:
        return QCoreApplication::translate("TestFile", "不是普通文件");
    case TestFileError::Unreadable:
        return QCoreApplication::translate("TestFile", "无法读取");
    case TestFileError::Short:
        return QCoreApplication::translate("TestFile", "短于 %1 字节，不是完整的测试文件")
            .arg(kTestFileSize);
    }
    // Reached only for a value outside the enumeration.
    return {};
}

bool ReadTestFile(const QString& path, TestRecord& record) {
    const TestFileError error = LoadTestFile(path, record);
    // Only Unreadable shows a message. Missing, NotAFile and Short just return false.
    if (error == TestFileError::Unreadable)
        ShowMessage(QCoreApplication::translate("TestFile", "读数据文件出错！"),
                    MsgIcon::Information);
    return error == TestFileError::None;
}

bool WriteTestFile(const QString& path, const TestRecord& record, QString* error) {
    return WriteWholeFile(path, EncodeTestFile(record), error);
}
