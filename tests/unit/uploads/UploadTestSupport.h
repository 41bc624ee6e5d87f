#pragma once

// Shared by the upload tests: a notifier that keeps every notice, a fixed token source, and
// small generated JPEG files.

#include "core/UserNotifier.h"
#include "data/api/TokenSource.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace pivra::test {

// Keeps every notice in order, so a test can check the whole sequence a run produced.
class RecordingNotifier : public UserNotifier
{
public:
    struct Notice
    {
        QString title;
        QString message;
    };

    void showNotice(const QString &title, const QString &message, Kind) override
    {
        notices.append({title, message});
    }
    void showSnackbar(const QString &message, const QString &title) override
    {
        notices.append({title, message});
    }
    void closeSnackbar() override {}
    void showOverlay(const QString &) override {}
    void dismissOverlay() override {}

    QStringList titles() const
    {
        QStringList out;
        for (const Notice &n : notices)
            out << n.title;
        return out;
    }
    // The messages of every notice with this title.
    QStringList messagesTitled(const QString &title) const
    {
        QStringList out;
        for (const Notice &n : notices)
            if (n.title == title)
                out << n.message;
        return out;
    }
    bool hasMessageStartingWith(const QString &prefix) const
    {
        for (const Notice &n : notices)
            if (n.message.startsWith(prefix))
                return true;
        return false;
    }

    QList<Notice> notices;
};

// The tokens of a test sign-in; nothing is renewed.
class FixedTokenSource : public TokenSource
{
public:
    explicit FixedTokenSource(QString access = {})
        : m_access(std::move(access))
    {}
    QString accessToken() const override { return m_access; }
    QCoro::Task<bool> refreshTokens() override { co_return false; }

private:
    QString m_access;
};

// Writes a small JPEG picture with some structure in it; true when written.
inline bool writeJpeg(const QString &path, int width = 64, int height = 48,
                      QColor colour = QColor(200, 120, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((colour.red() + x) % 256, (colour.green() + y) % 256, colour.blue());
    }
    return image.save(path, "JPEG", 90);
}

} // namespace pivra::test
