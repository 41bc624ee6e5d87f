/*
 * Feeds tables of texts to the form validators and compares the message each returns, where no
 * message means that the text is accepted. The data functions fill the rows, and the test function
 * of the same name runs once for each row.
 */
#include "core/Validators.h"

#include <QTest>

using namespace pivra;

using Optional = std::optional<QString>;
// Makes the optional usable as a column type and in QFETCH. It has to stand at global scope,
// before the first use of the type in a column.
Q_DECLARE_METATYPE(Optional)

class ValidatorsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void email_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Optional>("error");
        const Optional ok;
        // All malformed addresses share this message; only the empty text has its own.
        const Optional invalid(QStringLiteral("Please enter a valid email."));
        QTest::newRow("empty") << "" << Optional(QStringLiteral("Email can't be empty."));
        QTest::newRow("plain") << "demo@pivra.test" << ok;
        QTest::newRow("dotted local part and subdomains") << "first.last@mail.studio.co.in" << ok;
        QTest::newRow("plus and hyphen") << "a+b@my-studio.com" << ok;
        QTest::newRow("quoted local part") << "\"a b\"@example.com" << ok;
        QTest::newRow("bracketed address") << "user@[192.168.0.1]" << ok;
        // The last label needs at least two letters: "c" fails, while "in" in the row with
        // subdomains passes.
        QTest::newRow("one-letter top level") << "user@example.c" << invalid;
        QTest::newRow("no domain dot") << "user@localhost" << invalid;
        QTest::newRow("no at") << "user.example.com" << invalid;
        QTest::newRow("two ats") << "a@b@example.com" << invalid;
        QTest::newRow("space inside") << "us er@example.com" << invalid;
        QTest::newRow("leading dot") << ".user@example.com" << invalid;
        QTest::newRow("double dot") << "us..er@example.com" << invalid;
        // A pattern ending in $ would also match before a final line break and let this one
        // through.
        QTest::newRow("trailing line break") << "user@example.com\n" << invalid;
        QTest::newRow("digits in top level") << "user@example.c0m" << invalid;
        // Spaces are not trimmed, so this counts as malformed and not as empty.
        QTest::newRow("spaces only") << "   " << invalid;
    }

    void email()
    {
        QFETCH(QString, value);
        QFETCH(Optional, error);
        QCOMPARE(Validators::validateEmail(value), error);
    }

    void password_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("skipLengthCheck");
        QTest::addColumn<Optional>("error");
        const Optional tooShort(QStringLiteral("Password must be at least 8 characters long."));
        QTest::newRow("empty") << "" << false
                               << Optional(QStringLiteral("Password can't be empty."));
        // Skipping the length check does not skip the check for an empty password.
        QTest::newRow("empty, length not checked")
            << "" << true << Optional(QStringLiteral("Password can't be empty."));
        // Seven and eight characters are the two sides of the limit; eight is accepted.
        QTest::newRow("7 characters") << "abcdefg" << false << tooShort;
        QTest::newRow("8 characters") << "abcdefgh" << false << Optional();
        QTest::newRow("7 characters, length not checked") << "abcdefg" << true << Optional();
        QTest::newRow("spaces count") << "        " << false << Optional();
    }

    void password()
    {
        QFETCH(QString, value);
        QFETCH(bool, skipLengthCheck);
        QFETCH(Optional, error);
        QCOMPARE(Validators::validatePassword(value, skipLengthCheck), error);
    }

    void empty()
    {
        QCOMPARE(Validators::validateEmpty(QString()),
                 Optional(QStringLiteral("Field can't be empty.")));
        // A single space counts as content.
        QCOMPARE(Validators::validateEmpty(QStringLiteral(" ")), Optional());
    }
};

QTEST_GUILESS_MAIN(ValidatorsTest)
#include "ValidatorsTest.moc"
