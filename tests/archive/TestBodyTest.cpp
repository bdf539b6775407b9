// The archive's identity and packing of a test: byte for byte back, small
// on disk, and nothing crafted taken for a test.
#include "TestBody.h"
#include "ArchiveLocation.h"
#include "SampleTests.h"
#include "TestFile.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

void PutSlot(QByteArray& bytes, qsizetype slot, qint32 value) {
    qToLittleEndian(value, bytes.data() + kTestFileHeaderSize + 4 * slot);
}

} // namespace

TEST(TestBody, ComesBackByteForByte) {
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> edit;
    };
    const Case cases[] = {
        {"as tested", [](QByteArray&) {}},
        {"all zero", [](QByteArray& b) { b.fill('\0'); }},
        {"every sample at full scale",
         [](QByteArray& b) {
             for (int i = 0; i < 3 * kWaveSlots; ++i)
                 PutSlot(b, i, 65535);
         }},
        {"a spare slot set", [](QByteArray& b) { PutSlot(b, kSampleCount, 1234); }},
        {"a negative slot", [](QByteArray& b) { PutSlot(b, 17, -1); }},
        {"a slot past 16 bits", [](QByteArray& b) { PutSlot(b, 2 * kWaveSlots - 1, 65536); }},
        {"padding and rotation of any bytes",
         [](QByteArray& b) {
             b[6] = char(0xAB);
             b[79] = char(0xCD);
             qToLittleEndian<qint32>(-7, b.data() + kTestFileSize - 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = SampleTestBytes(7);
        c.edit(bytes);
        const QByteArray packed = PackTest(bytes);
        EXPECT_EQ(UnpackTest(packed), bytes);
        EXPECT_LE(packed.size(), 16 * 1024);
    }
}

TEST(TestBody, IsKnownByTheFirst32356Bytes) {
    const QByteArray bytes = SampleTestBytes(1);
    const QString id = TestId(bytes);
    EXPECT_EQ(id.size(), 64);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(TestId(bytes + "trailing bytes"), id);
    EXPECT_EQ(UnpackTest(PackTest(bytes + "trailing")), bytes);
    EXPECT_NE(TestId(SampleTestBytes(2)), id);
    EXPECT_TRUE(TestId(bytes.left(kTestFileSize - 1)).isEmpty());
    EXPECT_TRUE(PackTest(bytes.left(100)).isEmpty());
}

TEST(TestBody, FieldTestsPackWellUnderSixteenKilobytes) {
    qsizetype largest = 0;
    for (unsigned seed = 0; seed < 50; ++seed)
        largest = std::max(largest, PackTest(SampleTestBytes(seed)).size());
    EXPECT_LT(largest, 12 * 1024);
}

TEST(TestBody, CraftedPackingsAreRefusedWithoutAllocating) {
    const QByteArray good = PackTest(SampleTestBytes(3));
    QByteArray huge = good;
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data() + 1); // claims 4 GB
    QByteArray otherKind = good;
    otherKind[0] = 'Z';
    const QByteArray cases[] = {
        {},   "P",       good.left(good.size() / 2),
        huge, otherKind, QByteArray(1, 0) + qCompress(QByteArray(100, 'x'))};
    for (const QByteArray& packed : cases)
        EXPECT_TRUE(UnpackTest(packed).isEmpty()) << packed.left(8).toHex().toStdString();
}

TEST(ArchiveLocation, PathsAndUrls) {
    struct Case {
        const char* text;
        bool ok;
        ArchiveLocation::Kind kind;
        const char *host, *user, *password, *database;
        int port;
    };
    using K = ArchiveLocation::Kind;
    const Case cases[] = {
        {"archive.sqlite", true, K::Sqlite, "", "", "", "", -1},
        {"postgresql://lab@db.example:5433/oltc", true, K::Postgres, "db.example", "lab", "",
         "oltc", 5433},
        {"postgres://lab:s%40cret@10.0.0.2/fleet", true, K::Postgres, "10.0.0.2", "lab", "s@cret",
         "fleet", -1},
        {"postgresql://lab@/oltc?host=/run/pg&port=5544", true, K::Postgres, "/run/pg", "lab", "",
         "oltc", 5544},
        {"postgresql://lab@host/", false, K::Postgres, "", "", "", "", -1},
        {"postgresql://lab@host/db?port=zero", false, K::Postgres, "", "", "", "", -1},
        {"postgresql://lab@host/db?sslmode=require", false, K::Postgres, "", "", "", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const auto location = ParseArchiveLocation(QString::fromUtf8(c.text), &why);
        ASSERT_EQ(location.has_value(), c.ok) << why.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(location->kind, c.kind);
        if (c.kind == K::Sqlite) {
            EXPECT_EQ(location->path, QString::fromUtf8(c.text));
            continue;
        }
        EXPECT_EQ(location->host, QString::fromUtf8(c.host));
        EXPECT_EQ(location->user, QString::fromUtf8(c.user));
        EXPECT_EQ(location->password, QString::fromUtf8(c.password));
        EXPECT_EQ(location->database, QString::fromUtf8(c.database));
        EXPECT_EQ(location->port, c.port);
        EXPECT_FALSE(location->Shown().contains(u"cret")) << "no password shown";
    }
}
