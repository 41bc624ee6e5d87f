#pragma once

#include <QDateTime>
#include <QString>

namespace pivra::TextUtils {

// "" stays ""; "a" -> "A"; "mIXed" -> "Mixed".
QString uCFirst(const QString &text);

// The decimal integer the whole text holds, or 0 ("12a" -> 0).
int parseInt(const QString &text);

// "MMMM d, yyyy hh:mm a" in US English: "March 5, 2025 02:07 PM".
QString formatedDateTime(const QDateTime &dateTime);

// The invitation texts that a photographer pastes into a message to a client.
QString digitalGalleryInvitation(const QString &url, const QString &pin);
QString photoSelectionInvitation(const QString &url, const QString &pin);

} // namespace pivra::TextUtils
