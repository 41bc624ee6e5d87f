#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class QNetworkAccessManager;

namespace pivra {

// A failure of the QR download that is not the network's; its message is the user's text.
class QrDownloadError : public Error
{
public:
    using Error::Error;
};

// Saving the QR code of an AI delivery service to a file the user chooses.
class QrCodeUtils
{
public:
    // The text with \ / : * ? " < > | & and - each replaced by "_", then trimmed; every other
    // character, spaces included, stays.
    static QString createSafeFileName(const QString &text);
    // "Selfie_QR_" + the safe title + "_" + the time in milliseconds since 1970 + ".png".
    static QString proposedFileName(const QString &projectTitle, qint64 msecsSinceEpoch);

    // Proposes a file name, asks where to save (a cancel ends here, silently), fetches the
    // image without credentials and writes it, replacing a file that is there. The outcome is
    // told in a notice at the bottom of the window.
    static QCoro::Task<> downloadQrCode(QString imageUrl, QString projectTitle);

    // The image's bytes. Throws TransportError without an answer or for a status outside
    // 200-299, and QrDownloadError for another status than 200 or an address that is not
    // http(s).
    static QCoro::Task<QByteArray> fetchImage(QString imageUrl);

private:
    // One plain client (no base address, no token), made on first use and kept.
    static QNetworkAccessManager *network();
};

} // namespace pivra
