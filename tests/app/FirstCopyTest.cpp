#include "FirstCopy.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A second copy in the same program folder stays out and calls the first
// forward with its file; another folder is another program.
TEST(FirstCopy, ASecondCopyCallsTheFirstInstead) {
    QTemporaryDir folder, other;
    FirstCopy first(folder.path());
    QStringList called;
    first.OnCalled([&](const QString& file) { called << file; });
    ASSERT_TRUE(first.Claim());

    FirstCopy second(folder.path());
    EXPECT_FALSE(second.Claim(QStringLiteral("/tests/试验 1.cty")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !called.isEmpty(); }, 2000));
    EXPECT_EQ(called, QStringList{QStringLiteral("/tests/试验 1.cty")});

    FirstCopy elsewhere(other.path());
    EXPECT_TRUE(elsewhere.Claim());
}
