/*
 * Builds display text and reads numbers from text, keeping no state between calls. Capitalizing,
 * parsing and date formatting stand alone. The two public invitation functions supply only their
 * own wording and hand it to one private helper, which fixes the layout, the order of the lines
 * and the signature for both.
 */
#include "core/TextUtils.h"

#include <QLocale>
#include <QStringList>

namespace pivra::TextUtils {

// Only the first letter of the whole text is raised and all the rest is lowered: "new YORK" gives
// "New york".
QString uCFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    if (text.size() == 1)
        return text.toUpper();
    return text.left(1).toUpper() + text.mid(1).toLower();
}

int parseInt(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 12 " gives 12. Empty text and values beyond int, such
    // as "3000000000", give 0, so a caller can't tell them from a real 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString formatedDateTime(const QDateTime &dateTime)
{
    // The fixed locale keeps month names in English on every system. With AP the hours run from 1
    // to 12, so 00:05 shows as 12:05 AM.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(dateTime, QStringLiteral("MMMM d, yyyy hh:mm AP"));
}

namespace {

QString invitation(const QString &opening, const QString &linkLabel, const QString &url,
                   const QString &pin, const QString &instructions, const QString &closing)
{
    // Each empty entry becomes a blank line once joined. The label must bring its own colon and
    // space, because the URL follows it directly.
    const QStringList lines = {
        opening,
        QString(),
        QStringLiteral("\U0001F4F8 ") + linkLabel + url,
        QStringLiteral("\U0001F512 Login PIN: ") + pin,
        QString(),
        instructions,
        QString(),
        closing + QStringLiteral(" \u2728"),
        QString(),
        QStringLiteral("Best regards,"),
        QStringLiteral("Pivra - The Photo House"),
    };
    return lines.join(u'\n');
}

} // namespace

QString digitalGalleryInvitation(const QString &url, const QString &pin)
{
    return invitation(
        QStringLiteral("We are excited to share the digital gallery of your special day, created "
                       "exclusively for you by Pivra - The Photo House. You can now access all "
                       "your favorite memories in one place."),
        QStringLiteral("Gallery Link: "), url, pin,
        QStringLiteral("Simply click the link, enter the PIN, and relive your beautiful moments!"),
        QStringLiteral("If you need any assistance, feel free to reach out. Wishing you a lifetime "
                       "of happiness!"));
}

QString photoSelectionInvitation(const QString &url, const QString &pin)
{
    return invitation(
        QStringLiteral("We are excited to invite you to select your favorite photos from your "
                       "special day! Pivra - The Photo House has curated a digital gallery just "
                       "for you."),
        QStringLiteral("Selection Link: "), url, pin,
        QStringLiteral("Simply click the link, enter the PIN, and choose the photos you love the "
                       "most!"),
        QStringLiteral("If you need any assistance, feel free to reach out. Happy selecting!"));
}

} // namespace pivra::TextUtils
