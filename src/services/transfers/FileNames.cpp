/*
 * Reduces names from outside to a single path component and builds the numbered variants used when
 * a name is occupied. downloadFileName() passes both of its sources through safeFileName() and
 * takes a generated name when neither yields a usable one. freeFileName() counts upwards through
 * numberedFileName() until its callback declines a candidate, so the check against a real folder
 * is left to the caller.
 */
#include "services/transfers/FileNames.h"

#include <QRegularExpression>
#include <QUrl>

namespace pivra::FileNames {
namespace {

bool isForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c);
}

bool isReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts: "con.tar.gz" gives the stem "con" and is caught,
    // "console.txt" is not.
    const QString stem = name.section(u'.', 0, 0).trimmed();
    return reserved.match(stem).hasMatch();
}

} // namespace

QString safeFileName(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    static const QRegularExpression drivePrefix(QStringLiteral("^[A-Za-z]:"));
    QString last = name.section(separators, -1);
    // "C:photo.jpg" has no separator to split at; without this step the character filter would
    // leave "Cphoto.jpg".
    last.remove(drivePrefix);

    QString cleaned;
    cleaned.reserve(last.size());
    for (const QChar c : std::as_const(last))
        if (!isForbidden(c))
            cleaned.append(c);

    cleaned = cleaned.trimmed();
    while (cleaned.endsWith(u'.') || cleaned.endsWith(u' '))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return {};
    if (isReservedDeviceName(cleaned))
        cleaned.prepend(u'_');
    return cleaned;
}

QString downloadFileName(const QString &fileName, const QString &url, int index)
{
    // A hidden name (".bashrc", ".profile") is never written into the user's folder as such.
    const auto usable = [](const QString &name) { return !name.isEmpty() && !name.startsWith(u'.'); };
    const QString fromName = safeFileName(fileName);
    if (usable(fromName))
        return fromName;
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    const QString fromUrl = safeFileName(path.section(u'/', -1));
    if (usable(fromUrl))
        return fromUrl;
    return QStringLiteral("image-%1.jpg").arg(index + 1);
}

QString numberedFileName(const QString &name, int n)
{
    // A dot at position 0 is not an extension: ".profile" becomes ".profile (1)", while "a.tar.gz"
    // becomes "a.tar (1).gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

QString freeFileName(const QString &name, const std::function<bool(const QString &)> &isTaken)
{
    if (!isTaken(name))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = numberedFileName(name, n);
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace pivra::FileNames
