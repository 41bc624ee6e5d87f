// What the service keeps safe: its own files from clients' names, pictures shared by covers,
// bounded bodies however they are framed, and requests addressed to it by another host name.
#include "service_fixture.h"

#include <QDir>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What came back from one raw exchange. A failed socket or connect also leaves the reply empty and
// closed false, so a test that needs a refusal checks the status too.
struct Exchange
{
    QByteArray reply;
    bool closed = false; // the service ended the connection (rather than fell silent for 10 s)
};

// One request on a fresh connection: `head`, then `pieces` copies of `piece`, written as long
// as the service keeps reading and has not answered. Returns what came back until the service
// closed the connection or fell silent.
Exchange exchange(quint16 port, const QByteArray &head, int pieces = 0,
                  const QByteArray &piece = {})
{
    Exchange out;
    // A bare socket sends the bytes exactly as given, so the tests decide on Host, Content-Length
    // and Transfer-Encoding themselves, even where these contradict each other.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return out;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        // True once all bytes are written. send may take fewer bytes than offered, so the loop
        // carries on from `sent`.
        auto sendAll = [&](const QByteArray &bytes) {
            qsizetype sent = 0;
            while (sent < bytes.size()) {
                // Waiting for input as well as for room lets an early answer end the writing, as
                // with a refusal that arrives while the body is still going out. The 10 s limit
                // holds for one wait, not for the whole exchange.
                pollfd p{fd, POLLIN | POLLOUT, 0};
                if (::poll(&p, 1, 10000) <= 0 || (p.revents & (POLLIN | POLLERR | POLLHUP)))
                    return false; // answered, closed or stuck: stop writing
                // Without MSG_NOSIGNAL, writing to a connection the service has closed would raise
                // SIGPIPE and end the test process; with it, send returns an error.
                const ssize_t n =
                    ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += n;
            }
            return true;
        };
        // A false result here is no failure: the reading below runs either way, to collect the
        // answer that stopped the writing.
        bool writing = sendAll(head);
        for (int i = 0; writing && i < pieces; ++i)
            writing = sendAll(piece);
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both count
            // as the service ending the connection. The timeout above leaves closed false.
            if (n <= 0) {
                out.closed = true;
                break;
            }
            // Headers, body and any chunk framing are kept as they arrive, so the tests look for
            // text with contains and do not parse the body.
            out.reply.append(buf, n);
        }
    }
    ::close(fd);
    return out;
}

// The status code sits at offset 9: in "HTTP/1.1 413 ..." the version takes 8 characters and the
// space one, so mid(9, 3) is "413". An empty or foreign reply gives 0, which no real status
// equals.
int statusOf(const QByteArray &reply)
{
    return reply.startsWith("HTTP/1.") ? reply.mid(9, 3).toInt() : 0;
}

constexpr int kMiB = 1024 * 1024;

} // namespace

// The tests share one service process and one signed-in session, made once in initTestCase.
// Several of them change the service's data, so a test that needs the seeded state resets it
// first. The data functions run after initTestCase and can therefore build rows from the port, the
// access token and the key.
class ServiceSafetyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the service must run before the session signs in, and the session must be
    // signed in before the gallery is listed. If a check fails here, Qt Test runs none of the
    // tests.
    void initTestCase()
    {
        QVERIFY(m_svc.start());
        m_api = std::make_unique<ApiSession>(m_svc);
        QVERIFY(m_api->signInAs());
        m_port = quint16(m_svc.base.port());
        m_gallery = m_api->stateId("small_gallery_id");
        const auto page =
            m_api->get("events/gallery-images?gallery_id=" + m_gallery + "&offset=0&limit=1");
        // A missing key or an empty list turns into an empty value at each step, so an answer of
        // another shape ends in an empty address and not in a crash.
        const QString rawUrl = page.json()
                                   .value("results")
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value("raw_image")
                                   .toObject()
                                   .value("url")
                                   .toString();
        m_jpeg = m_api->http.send("GET", QUrl(rawUrl)).body;
        QVERIFY(isJpeg(m_jpeg));
        // Only the path is kept, ready to be put into a hand-written request line.
        m_mediaPath = QUrl(rawUrl).path().toLatin1();
        m_devToken = m_svc.value("dev_token").toLatin1();
        QVERIFY(!m_devToken.isEmpty());
    }

    // A web page open in the user's browser can send simple requests to loopback: without the
    // key printed at start, and without a JSON content type, nothing it sends is acted on.
    void browserShapedRequestsAreRefused_data()
    {
        // A row holds the request line and headers without the closing blank line; the test adds
        // "Connection: close" and ends the head itself.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // The Host is right in all rows, so a refusal cannot come from the check of the host name,
        // which answers 403.
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
        const QByteArray bearer = "Authorization: Bearer " + m_api->access.toLatin1() + "\r\n";
        QTest::newRow("dev without key")
            << "GET /dev/state HTTP/1.1\r\n" + host << 401;
        QTest::newRow("dev with a wrong key")
            << "GET /dev/state HTTP/1.1\r\nX-Dev-Token: 0123\r\n" + host << 401;
        QTest::newRow("dev reset without key")
            << "POST /dev/reset HTTP/1.1\r\nContent-Length: 0\r\n" + host << 401;
        // The counterpart of the rows above: the same path with the right key answers, so their
        // 401 is due to the key.
        QTest::newRow("dev with the key") << "GET /dev/state HTTP/1.1\r\nX-Dev-Token: " +
                                                 m_devToken + "\r\n" + host
                                          << 200;
        // text/plain is one of the types a page may post to another origin without a preflight
        // request, so the service itself has to turn it down.
        QTest::newRow("form-encoded JSON")
            << "POST /api/v5/user/login/ HTTP/1.1\r\nContent-Type: text/plain\r\n"
               "Content-Length: 2\r\n" +
                   host
            << 415;
        // The valid token shows that the 415 is due to the absent content type and not to a
        // missing sign-in.
        QTest::newRow("no content type") << "PATCH /api/v5/user/profile/ HTTP/1.1\r\n" + bearer +
                                                "Content-Length: 2\r\n" + host
                                         << 415;
        // Media types compare without regard to case and may carry parameters, so this one has to
        // get past the 415 check.
        QTest::newRow("json with a charset")
            << "POST /api/v5/user/login/ HTTP/1.1\r\nContent-Type: Application/JSON; "
               "charset=utf-8\r\nContent-Length: 2\r\n" +
                   host
            << 400; // read, and refused for its missing fields
    }
    void browserShapedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // With "Connection: close" the service ends the connection after its answer, and exchange
        // returns then and not after 10 s of silence.
        QByteArray head = request + "Connection: close\r\n\r\n";
        // These are the two announced bytes. Without them the service could go on waiting for the
        // body.
        if (request.contains("Content-Length: 2"))
            head += "{}";
        QCOMPARE(statusOf(exchange(m_port, head).reply), status);
        // After each row the session still gets its profile, so the refused request has not
        // disturbed the service or the sign-in.
        QCOMPARE(m_api->get("user/profile/").status, 200);
    }

    void uploadNamesNeverMeetTheServiceFiles_data()
    {
        // Three of these names repeat the display sizes in an image's record, where a clash
        // between the client's name and a made file would show.
        QTest::addColumn<QString>("name");
        for (const char *name : {"small.jpg", "medium.jpg", "large.jpg", "original.jpg"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void uploadNamesNeverMeetTheServiceFiles()
    {
        QFETCH(QString, name);
        const QJsonObject image = upload(name, m_jpeg);
        QVERIFY(!image.isEmpty());
        // The client's name must survive as a label, whatever name the file is stored under.
        QCOMPARE(image.value("file_name").toString(), name);
        // The original comes back as sent, each display size as made.
        const auto raw = m_api->http.send(
            "GET", QUrl(image.value("raw_image").toObject().value("url").toString()));
        QCOMPARE(raw.status, 200);
        QCOMPARE(raw.body, m_jpeg);
        QVERIFY(image.value("small").toObject().value("width").toInt() <= 400);
        for (const char *size : {"small", "medium", "large"}) {
            const QJsonObject s = image.value(size).toObject();
            const auto file = m_api->http.send("GET", QUrl(s.value("url").toString()));
            QCOMPARE(file.status, 200);
            // The bytes delivered must match the listed size and differ from the original. If the
            // upload and a made size shared one file, one would replace the other, and this, the
            // next check or the comparison of the original would fail.
            QCOMPARE(file.body.size(), s.value("size").toInt());
            QVERIFY2(file.body != raw.body, size);
        }
    }

    void coverChangesKeepFilesOthersShow()
    {
        // The steps below rely on the seeded cover and highlights, which earlier tests or runs of
        // this one may have changed.
        QCOMPARE(m_api->dev("POST", "reset").status, 200);
        // The seeded wedding's cover is the first highlight's large size: one shared file.
        const QString project = m_api->stateId("wedding_project_id");
        const QString sharedCover =
            m_api->get("events/" + project + "/").json().value("cover_image").toString();
        const QString highlights = m_api->stateId("digital_gallery_id");
        const QJsonObject first =
            m_api->get("events/gallery-images?gallery_id=" + highlights + "&offset=0&limit=1")
                .json()
                .value("results")
                .toArray()
                .first()
                .toObject();
        // The precondition of the whole test: unless cover and highlight share one file, the
        // checks after the change of cover would prove nothing.
        QCOMPARE(first.value("large").toObject().value("url").toString(), sharedCover);

        // The wedding lets go of the shared file here, while the highlight still shows it. All
        // four files of the highlight must therefore still be served.
        const QString ownCover = setCover(project);
        QVERIFY(!ownCover.isEmpty() && ownCover != sharedCover);
        for (const char *size : {"small", "medium", "large", "raw_image"})
            QVERIFY2(fetchStatus(first.value(size).toObject().value("url").toString()) == 200,
                     size);

        // A cover of its own goes when it is replaced or removed.
        const QString secondCover = setCover(project);
        // Nothing else shows the first uploaded cover, so its file goes as soon as the second
        // takes its place.
        QCOMPARE(fetchStatus(ownCover), 404);
        const auto removed = m_api->get("events/" + project + "/remove-cover-image/");
        QCOMPARE(removed.status, 200);
        QCOMPARE(fetchStatus(secondCover), 404);

        // Copied projects show demo pictures as covers: deleting a copy keeps the picture.
        QCOMPARE(m_api->dev("POST", "projects", {{"count", 1}}).status, 200);
        // The first event listed is taken as the copy just made, so this relies on new projects
        // heading the list.
        const QJsonObject copy = m_api->get("events/?offset=0&limit=1")
                                     .json()
                                     .value("results")
                                     .toArray()
                                     .first()
                                     .toObject();
        const QString copiedCover = copy.value("cover_image").toString();
        // Also fails on an empty cover, which would make the checks after the deletion
        // meaningless.
        QVERIFY(copiedCover.startsWith(m_svc.origin + "/media/"));
        QCOMPARE(fetchStatus(copiedCover), 200);
        QCOMPARE(m_api->del("events/" + copy.value("id").toString() + "/").status, 200);
        QCOMPARE(fetchStatus(copiedCover), 200);
    }

    void bodiesOverTheLimitAreRefusedWhateverTheFraming_data()
    {
        // `chunked` false means that no length is given at all: neither Content-Length nor
        // Transfer-Encoding.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("chunked to an endpoint") << QByteArray("/api/v5/user/login/") << true;
        QTest::newRow("no length to an endpoint") << QByteArray("/api/v5/user/login/") << false;
        // An unknown path must answer 413 and not 404, so the limit has to hold even where no
        // endpoint takes the body.
        QTest::newRow("chunked to an unknown path") << QByteArray("/api/v5/nowhere/") << true;
        QTest::newRow("no length to an unknown path") << QByteArray("/nowhere") << false;
    }

    void bodiesOverTheLimitAreRefusedWhateverTheFraming()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, chunked);
        const QByteArray host = "127.0.0.1:" + QByteArray::number(m_port);
        QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: " + host +
                          "\r\nContent-Type: application/json\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "\r\n";
        const QByteArray data(kMiB, ' ');
        // A chunk is its size in hex, a line break, the data and a line break: 1048576 bytes are
        // announced as "100000". The closing chunk of size 0 is never sent. The data is blanks,
        // which JSON allows before a value.
        const QByteArray piece =
            chunked ? QByteArray::number(kMiB, 16) + "\r\n" + data + "\r\n" : data;
        // 31 MiB and the body never ends: only a refusal at the limit answers in time, and the
        // connection ends with it (the rest is never read as a request).
        const auto [reply, closed] = exchange(m_port, head, 31, piece);
        QVERIFY2(statusOf(reply) == 413, reply.left(200).constData());
        QVERIFY(reply.contains("payload_too_large"));
        // A reply alone is not enough: if the service answered but kept the connection open,
        // exchange would time out and closed would stay false.
        QVERIFY(closed);
        QCOMPARE(m_api->get("user/profile/").status, 200);
    }

    // The counterpart of the refusals above: a login whose body comes in two chunks must be joined
    // and read like any other.
    void chunkedBodiesWithinTheLimitAreRead()
    {
        const QByteArray json =
            QJsonDocument(QJsonObject{{"email", m_svc.value("demo_email")},
                                      {"password", m_svc.value("demo_password")}})
                .toJson(QJsonDocument::Compact);
        // The cut falls inside the JSON, so neither part parses alone. The compact text starts
        // with {"email":" which is exactly 10 bytes, so the first chunk is announced as "a"; the
        // chunk of size 0 ends the body.
        const QByteArray a = json.left(10), b = json.mid(10);
        const QByteArray head =
            "POST /api/v5/user/login/ HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
            "\r\nContent-Type: application/json\r\nTransfer-Encoding: "
            "chunked\r\nConnection: close\r\n\r\n" +
            QByteArray::number(a.size(), 16) + "\r\n" + a + "\r\n" +
            QByteArray::number(b.size(), 16) + "\r\n" + b + "\r\n0\r\n\r\n";
        const QByteArray reply = exchange(m_port, head).reply;
        QVERIFY2(statusOf(reply) == 200, reply.left(300).constData());
        QVERIFY(reply.contains("\"access\""));
    }

    void storageTakesNoByteBeyondTheDeclaredLength()
    {
        const auto issued = m_api->post("events/images/upload/",
                                        {{"filename", "overlong.jpg"}, {"gallery_id", m_gallery}});
        QCOMPARE(issued.status, 200);
        const QUrl url(issued.data().toObject().value("upload_url").toString());
        const QString tempId = issued.data().toObject().value("temp_image_id").toString();
        // Declares 100 bytes, then sends chunks without end.
        const QByteArray head = "PUT " + url.path(QUrl::FullyEncoded).toLatin1() + "?" +
                                url.query(QUrl::FullyEncoded).toLatin1() +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                                "\r\nContent-Type: image/jpeg\r\nContent-Length: 100\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n";
        // left gives the whole picture if it is shorter than 64 KiB, so the chunk size below is
        // taken from the data and not from the constant. A full piece is 65536 bytes, announced as
        // "10000".
        const QByteArray data = m_jpeg.left(64 * 1024);
        const QByteArray piece = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        const auto [reply, closed] = exchange(m_port, head, 100, piece);
        QVERIFY2(statusOf(reply) == 400, reply.left(300).constData());
        QVERIFY(reply.contains("IncompleteBody"));
        QVERIFY(closed);
        // The refused upload must leave no partial file behind. The folder has to be empty
        // altogether, so finished uploads may not linger there either.
        QCOMPARE(QDir(m_svc.dataDir() + "/uploads").entryList(QDir::Files), QStringList());
        // To the verification the upload has never arrived: the bytes that did come in must not
        // count as a picture.
        QCOMPARE(m_api->post("events/images/verify/", {{"temp_image_id", tempId}})
                     .json()
                     .value("error_code")
                     .toString(),
                 QStringLiteral("UPLOAD_NOT_RECEIVED"));
    }

    void onlyRequestsAddressedToThisMachineAreAnswered_data()
    {
        // `host` is the complete value of the header; an empty one means that the header is left
        // out.
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("answered");
        const QByteArray port = QByteArray::number(m_port);
        QTest::newRow("127.0.0.1") << "127.0.0.1:" + port << true;
        // Host names compare without regard to case.
        QTest::newRow("localhost") << "LocalHost:" + port << true;
        QTest::newRow("::1") << "[::1]:" + port << true;
        QTest::newRow("no port") << QByteArray("127.0.0.1") << true;
        QTest::newRow("rebound name") << "attacker.example:" + port << false;
        // Catches a comparison that looks only at how the name begins.
        QTest::newRow("loopback prefix") << "localhost.attacker.example:" + port << false;
        QTest::newRow("other port") << QByteArray("127.0.0.1:1") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void onlyRequestsAddressedToThisMachineAreAnswered()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, answered);
        // The list mixes dev routes, the API, a media file and an unknown path, so the host check
        // has to come before whatever each of them does.
        const QList<QByteArray> requests{
            "GET /dev/state HTTP/1.1\r\nX-Dev-Token: " + m_devToken + "\r\n",
            "POST /dev/tokens/expire HTTP/1.1\r\nContent-Length: 0\r\nX-Dev-Token: " +
                m_devToken + "\r\n",
            "GET /api/v5/user/profile/ HTTP/1.1\r\nAuthorization: Bearer " +
                m_api->access.toLatin1() + "\r\n",
            "POST /api/v5/user/login/ HTTP/1.1\r\nContent-Type: application/json\r\n"
            "Content-Length: 2\r\n",
            "GET " + m_mediaPath + " HTTP/1.1\r\n",
            "GET /probe HTTP/1.1\r\n",
        };
        for (const QByteArray &request : requests) {
            // The expiry is the one request that changes something: only asked of the refusals.
            if (answered && request.contains("expire"))
                continue;
            QByteArray head = request;
            if (!host.isEmpty())
                head += "Host: " + host + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (request.contains("Content-Length: 2"))
                head += "{}";
            const int status = statusOf(exchange(m_port, head).reply);
            // Has to come first: no answer at all gives 0, which differs from 403 and would pass
            // the next check as "answered".
            QVERIFY2(status != 0, request.constData());
            // An accepted host may get any status but 403, a refused one must get exactly 403. The
            // login with "{}" is turned down for its missing fields, for example, and still counts
            // as answered.
            QVERIFY2((status == 403) != answered,
                     qPrintable(QString::number(status) + " " + QString::fromLatin1(request)));
        }
        // A refused expiry changed nothing.
        QCOMPARE(m_api->get("user/profile/").status, 200);
    }

private:
    // Uploads `bytes` under `name` into the small gallery; the image as listed.
    QJsonObject upload(const QString &name, const QByteArray &bytes)
    {
        // An upload takes three calls: one issues an address and a temporary id, the PUT sends the
        // bytes to that address, and the verification turns the temporary id into an image id. An
        // empty object stands for a failure at any step.
        const auto issued =
            m_api->post("events/images/upload/", {{"filename", name}, {"gallery_id", m_gallery}});
        if (issued.status != 200)
            return {};
        const auto put =
            m_api->http.send("PUT", QUrl(issued.data().toObject().value("upload_url").toString()),
                             bytes, {}, "image/jpeg");
        const auto verified = m_api->post(
            "events/images/verify/",
            {{"temp_image_id", issued.data().toObject().value("temp_image_id").toString()}});
        if (put.status != 200 || verified.status != 200)
            return {};
        const QString id = verified.data().toObject().value("image_id").toString();
        // The new image is found by its id, as several may share a name. It has to be among the
        // first 500 listed.
        const auto list =
            m_api->get("events/gallery-images?gallery_id=" + m_gallery + "&limit=500");
        for (const auto &v : list.json().value("results").toArray())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return {};
    }

    // Sets a new cover on `project`; its address.
    QString setCover(const QString &project)
    {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"cover_image\"; filename=\"cover.jpg\""));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
        part.setBody(m_jpeg);
        multipart->append(part);
        // The plain body stays empty because the multipart carries the picture.
        const auto r = m_api->http.send("PATCH", m_api->url("events/" + project + "/"), {},
                                        m_api->access, {}, 60000, multipart);
        return r.status == 200 ? r.json().value("cover_image").toString() : QString();
    }

    // Fetches without the session's token, as the pictures' addresses are read on their own.
    int fetchStatus(const QString &url) { return m_api->http.send("GET", QUrl(url)).status; }

    // Declared before m_api, so it is destroyed after it: the session goes while the service
    // object still exists.
    ServiceProcess m_svc;
    std::unique_ptr<ApiSession> m_api;
    quint16 m_port = 0;
    QString m_gallery;
    QByteArray m_jpeg;
    QByteArray m_mediaPath; // a demo picture's original
    QByteArray m_devToken;
};

// Runs on QCoreApplication, so no display is needed. The include below is required because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ServiceSafetyTest)
#include "service_safety_test.moc"
