/*
 * Checks the small core helpers: invitation texts, text and number conversion, the debouncer, the
 * in-memory cache and the rules for service addresses. Table-driven cases get their rows from the
 * _data function of the same name, and Qt Test runs the check once for each row. The debouncer
 * tests use real timers, so they need the event loop that the QTRY macros and qWait run, and they
 * compare times with bounds instead of exact values. The eight-hour cache test brings its own
 * clock, so no real time has to pass.
 */
#include "core/AppSettings.h"
#include "core/DebouncerPlus.h"
#include "core/InMemoryCacheService.h"
#include "core/TextUtils.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace pivra;
using namespace std::chrono_literals;

class UtilitiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digitalGalleryInvitationIsExact()
    {
        // Signs outside ASCII are written as UTF-8 byte escapes, so the expected text does not
        // depend on the encoding of the source. A hex escape swallows any hex digits after it, so
        // each run of escapes has to end before a space or a backslash.
        const QString expected = QString::fromUtf8(
            "We are excited to share the digital gallery of your special day, created exclusively for "
            "you by Pivra - The Photo House. You can now access all your favorite memories in one place.\n"
            "\n"
            "\xF0\x9F\x93\xB8 Gallery Link: https://g.example/p/12\n"
            "\xF0\x9F\x94\x92 Login PIN: 4821\n"
            "\n"
            "Simply click the link, enter the PIN, and relive your beautiful moments!\n"
            "\n"
            "If you need any assistance, feel free to reach out. Wishing you a lifetime of happiness! \xE2\x9C\xA8\n"
            "\n"
            "Best regards,\n"
            "Pivra - The Photo House");
        QCOMPARE(TextUtils::digitalGalleryInvitation(QStringLiteral("https://g.example/p/12"), QStringLiteral("4821")),
                 expected);
    }

    void photoSelectionInvitationIsExact()
    {
        const QString expected = QString::fromUtf8(
            "We are excited to invite you to select your favorite photos from your special day! Pivra - "
            "The Photo House has curated a digital gallery just for you.\n"
            "\n"
            "\xF0\x9F\x93\xB8 Selection Link: https://g.example/s/3\n"
            "\xF0\x9F\x94\x92 Login PIN: \n"
            "\n"
            "Simply click the link, enter the PIN, and choose the photos you love the most!\n"
            "\n"
            "If you need any assistance, feel free to reach out. Happy selecting! \xE2\x9C\xA8\n"
            "\n"
            "Best regards,\n"
            "Pivra - The Photo House");
        // An empty PIN leaves the label with nothing after it.
        QCOMPARE(TextUtils::photoSelectionInvitation(QStringLiteral("https://g.example/s/3"), QString()), expected);
        // Together with the equality above, this holds the function to a text that ends without a
        // line break.
        QVERIFY(!expected.endsWith(u'\n'));
    }

    void uCFirst_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one small letter") << "a" << "A";
        // The rest of the word is lowered as well as the first letter raised.
        QTest::newRow("mixed case") << "mEMbeR" << "Member";
        QTest::newRow("already capitalised") << "Admin" << "Admin";
    }
    void uCFirst()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TextUtils::uCFirst(input), expected);
    }

    void parseInt_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("expected");
        QTest::newRow("digits") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        // The whole text has to be a number: the leading 12 is not kept. A result of 0 can
        // therefore mean either a real zero or unreadable input.
        QTest::newRow("digits then a letter") << "12a" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("words") << "abc" << 0;
    }
    void parseInt()
    {
        QFETCH(QString, input);
        QFETCH(int, expected);
        QCOMPARE(TextUtils::parseInt(input), expected);
    }

    void formatedDateTime_data()
    {
        QTest::addColumn<QDateTime>("input");
        QTest::addColumn<QString>("expected");
        // The hour is padded to two digits and the day is not: 14:07 on the 5th gives "March 5"
        // and "02:07 PM".
        QTest::newRow("afternoon") << QDateTime(QDate(2025, 3, 5), QTime(14, 7)) << "March 5, 2025 02:07 PM";
        // On the twelve-hour clock the hour after midnight is written as 12 AM, not 00.
        QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 31), QTime(0, 30)) << "December 31, 2024 12:30 AM";
        QTest::newRow("noon") << QDateTime(QDate(2026, 1, 10), QTime(12, 0)) << "January 10, 2026 12:00 PM";
    }
    void formatedDateTime()
    {
        QFETCH(QDateTime, input);
        QFETCH(QString, expected);
        QCOMPARE(TextUtils::formatedDateTime(input), expected);
    }

    // Calls at 0, 3, 6 and 9 (a tenth of a second each here) with a delay of 5 and a maximum wait
    // of 10: one run, at 10, with the action of the call at 9.
    void debouncerRunsTheLatestActionOnceAtMaxWait()
    {
        // Each call restarts the 500 ms delay and the calls come 300 ms apart, so the delay cannot
        // run out during the burst. After the call at 900 ms it would end at 1400, but the maximum
        // wait of 1000 ms comes first.
        DebouncerPlus debouncer(500ms, 1000ms);
        QStringList runs;
        QElapsedTimer clock;
        qint64 firstCallAt = -1;
        qint64 ranAt = -1;
        clock.start();
        for (int i = 0; i < 4; ++i) {
            // The index is copied because the closure runs after the loop has ended. Precise
            // timers keep the gaps close to 300 ms, well under the delay.
            QTimer::singleShot(i * 300, Qt::PreciseTimer, this, [&, i] {
                // The maximum wait counts from the first call, which happens only once the event
                // loop runs, so its time is measured here and not taken from clock.start().
                if (firstCallAt < 0)
                    firstCallAt = clock.elapsed();
                debouncer.call([&, i] {
                    runs << QString::number(i);
                    ranAt = clock.elapsed();
                });
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 3000);
        QCOMPARE(runs.first(), QStringLiteral("3"));
        QVERIFY2(ranAt - firstCallAt >= 995, qPrintable(QString::number(ranAt - firstCallAt))); // not before maxWait
        // Left to its own delay, the call at 900 ms would be due at about 1400, so the wait goes
        // on to around that moment to catch a second run.
        QTest::qWait(400);
        QCOMPARE(runs.size(), 1); // never twice for one burst
    }

    void debouncerRunsDelayAfterTheLastCallOfAShortBurst()
    {
        // The maximum wait is far away here, so the 200 ms delay alone decides when the action
        // runs.
        DebouncerPlus debouncer(200ms, 5000ms);
        int runs = 0;
        QElapsedTimer clock;
        clock.start();
        debouncer.call([&] { ++runs; });
        QTest::qWait(50);
        QCOMPARE(runs, 0);
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 3000);
        QVERIFY(clock.elapsed() >= 195);
        QVERIFY(clock.elapsed() < 4000); // well before maxWait

        // The next call starts a new burst.
        debouncer.call([&] { ++runs; });
        QTRY_COMPARE_WITH_TIMEOUT(runs, 2, 3000);
    }

    void cacheEntryIsValidForExactlyEightHours()
    {
        auto now = InMemoryCacheService::Clock::now();
        // The cache asks this function for the time. It reads the local variable by reference, so
        // adding to now moves the cache's clock.
        InMemoryCacheService cache([&now] { return now; });
        cache.setCache(QStringLiteral("event_types"), std::make_shared<const int>(1));
        now += std::chrono::hours(8);
        // The limit itself still counts as valid; one microsecond more does not.
        QVERIFY(cache.isCacheValid(QStringLiteral("event_types")));
        now += std::chrono::microseconds(1);
        QVERIFY(!cache.isCacheValid(QStringLiteral("event_types")));
        // Expired entries are still readable; readers check validity first.
        QCOMPARE(*cache.getCache<int>(QStringLiteral("event_types")), 1);
        QVERIFY(!cache.isCacheValid(QStringLiteral("missing")));
    }

    void cacheSharesValuesAndClearsByPrefix()
    {
        InMemoryCacheService cache;
        auto value = std::make_shared<const QString>(QStringLiteral("members"));
        cache.setCache(QStringLiteral("business_members_1"), value);
        cache.setCache(QStringLiteral("business_members_22"), std::make_shared<const QString>());
        cache.setCache(QStringLiteral("business_invitations_1"), std::make_shared<const QString>());
        // The cache hands back the same shared object, not a copy of the value.
        QCOMPARE(cache.getCache<QString>(QStringLiteral("business_members_1")).get(), value.get());
        // Asking for the wrong type gives an empty pointer, just as an absent key does below, and
        // does not reinterpret the stored value.
        QVERIFY(!cache.getCache<int>(QStringLiteral("business_members_1"))); // stored as another type

        // The final underscore belongs to the prefix: it matches the keys ending in 1 and 22 but
        // not the invitations key.
        cache.clearCacheByPrefix(QStringLiteral("business_members_"));
        QVERIFY(!cache.isCacheValid(QStringLiteral("business_members_1")));
        QVERIFY(!cache.isCacheValid(QStringLiteral("business_members_22")));
        QVERIFY(cache.isCacheValid(QStringLiteral("business_invitations_1")));
        cache.clearCache(QStringLiteral("business_invitations_1"));
        cache.clearCache(QStringLiteral("absent"));
        QVERIFY(!cache.getCache<QString>(QStringLiteral("business_invitations_1")));
    }

    void serviceUrlsMustBeHttpsOrLoopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.example.com/api/v5/" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/api/v5/" << true;
        QTest::newRow("http loopback 127/8") << "http://127.1.2.3/" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9000/" << true;
        QTest::newRow("http remote") << "http://api.example.com/" << false;
        // The host only begins like a loopback address and is really a name under another domain,
        // so comparing the start of the text would wrongly accept it.
        QTest::newRow("http lookalike") << "http://127.0.0.1.example.com/" << false;
        // A loopback host is not enough; the scheme has to be http or https as well.
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }
    void serviceUrlsMustBeHttpsOrLoopback()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedServiceUrl(QUrl(url)), allowed);
    }

    void settingsPreferOptionsOverEnvironmentAndRefuseRemoteHttp()
    {
        qputenv("PIVRA_API_BASE_URL", "http://127.0.0.1:7000/api/v5");
        qputenv("PIVRA_PROBE_URL", "http://probe.example.com/");
        qputenv("PIVRA_GALLERY_SITE_URL", "https://env-gallery.example.com/site");
        const AppSettings settings = AppSettings::load(
            {QStringLiteral("pivra-studio"), QStringLiteral("--gallery-site-url"),
             QStringLiteral("https://gallery.example.com/g")});
        // The variables belong to the whole process, so they are removed as soon as load has read
        // them, before a failing check can end the function.
        qunsetenv("PIVRA_API_BASE_URL");
        qunsetenv("PIVRA_PROBE_URL");
        qunsetenv("PIVRA_GALLERY_SITE_URL");

        // A slash is added at the end of the path. Without it, resolving a relative path against
        // the URL would replace "v5" instead of continuing below it.
        QCOMPARE(settings.apiBaseUrl, QUrl(QStringLiteral("http://127.0.0.1:7000/api/v5/")));
        // Both sources name a gallery site, and the command line wins over the environment.
        QCOMPARE(settings.gallerySiteUrl, QUrl(QStringLiteral("https://gallery.example.com/g/")));
        QCOMPARE(settings.probeUrl, AppSettings::defaults().probeUrl); // plain http to a remote host is refused
    }
};

QTEST_GUILESS_MAIN(UtilitiesTest)
#include "UtilitiesTest.moc"
