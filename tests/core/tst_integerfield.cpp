/*
 * Runs ParseIntegerField over a table of texts, each with whether it is accepted and, if so, the
 * integer expected. An empty optional means the text was refused.
 */
#include "core/IntegerField.h"

#include <QtTest>

class TestIntegerField : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("blanks around") << " 640 " << true << 640;
        QTest::newRow("tabs around") << "\t12\t" << true << 12;
        QTest::newRow("plus sign") << "+640" << true << 640;
        QTest::newRow("double zero") << "00" << true << 0;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("upper bound") << "3000" << true << 3000;
        // The parser does not enforce the field's upper bound, so a caller has to check the range
        // itself.
        QTest::newRow("above bound is still an integer") << "3001" << true << 3001;
        QTest::newRow("negative") << "-1" << true << -1;
        // In refused rows the value 0 is only a filler; parse() does not compare it.
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("trailing letters") << "12abc" << false << 0;
        QTest::newRow("minus zero") << "-0" << false << 0;
        QTest::newRow("plus zero") << "+0" << false << 0;
        QTest::newRow("hex") << "0x10" << false << 0;
        QTest::newRow("two numbers") << "1 2" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        // Too large for an int, yet accepted: the result sticks at the nearest limit instead of
        // being refused.
        QTest::newRow("clamped high") << "99999999999" << true << 2147483647;
        QTest::newRow("clamped low") << "-99999999999" << true << int(-2147483648LL);
        QTest::newRow("int max") << "2147483647" << true << 2147483647;
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
        // 2 digits and 29 blanks make 31 characters, so the x is the 32nd and cannot spoil the
        // number.
        QTest::newRow("junk past 31 characters is not read")
            << QStringLiteral("12") + QString(29, QLatin1Char(' ')) + QStringLiteral("x") << true << 12;
        // After 30 blanks the 4 is character 31 and the 5 is dropped, giving 4, not 45.
        QTest::newRow("digits past 31 characters are cut")
            << QString(30, QLatin1Char(' ')) + QStringLiteral("45") << true << 4;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        const auto result = ParseIntegerField(text.toStdString());
        QCOMPARE(result.has_value(), accepted);
        // Only an accepted text has a value to dereference; the comparison above has already
        // returned on a mismatch.
        if (accepted)
            QCOMPARE(*result, value);
    }
};

QTEST_APPLESS_MAIN(TestIntegerField)
#include "tst_integerfield.moc"
