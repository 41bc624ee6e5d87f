/*
 * Decodes gallery and upload records from service JSON, encodes some of them back, and checks the
 * results without any network. Inputs are written as single-quoted text that q turns into real
 * JSON. They then go either straight to a record's fromJson or, wrapped in an HttpReply, through
 * ApiResponse, so that envelopes and error mapping are covered too. The table of wrong kinds
 * reduces a decode to yes or no with the decodes helper. Each test builds its own input, so the
 * tests share no state and can run in any order.
 */
#include "data/api/ApiResponse.h"
#include "data/galleries/GalleryImage.h"
#include "data/galleries/GalleryUpload.h"
#include "data/galleries/MediaType.h"
#include "data/galleries/PhotoSelectionData.h"
#include "data/galleries/SelectedGalleryImage.h"
#include "data/projects/Gallery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pivra;

namespace {

// JSON written with single quotes, so the tables stay readable.
QByteArray q(const char *text)
{
    // The replacement is blind, so the text itself cannot hold an apostrophe: it would become a
    // closing quote and break the JSON.
    return QByteArray(text).replace('\'', '"');
}

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error. A typo in a test's JSON therefore looks like a record with all of its keys absent.
QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A reply as the API client hands it over.
HttpReply reply(int status, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.rawBody = body;
    // Parsed from the same bytes as rawBody, so code that reads either one sees the same reply. A
    // body that is not JSON leaves a null document here.
    r.json = QJsonDocument::fromJson(body);
    return r;
}

// Tells whether a record accepts the JSON; the decoded value itself is dropped. T is deduced from
// the function passed in. Only JsonTypeError counts as a refusal: another exception passes through
// and fails the test instead of being taken for the expected false.
template <class T> bool decodes(T (*fromJson)(const QJsonObject &), const QJsonObject &json)
{
    try {
        fromJson(json);
        return true;
    } catch (const JsonTypeError &) {
        return false;
    }
}

} // namespace

class GalleryRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void galleryImageDecodesEverySize()
    {
        const auto image = GalleryImage::fromJson(
            parse(q("{ 'id': 'img-1', 'gallery': 'g-1', 'file_name': 'DSC_0001.JPG', "
                    "'uploaded_time': 1700000000, 'total_size': 123456, 'small': {'url': "
                    "'http://x/s.jpg', 'width': 300, 'height': 200, 'size': 1000, 'mime_type': "
                    "'image/jpeg'}, 'medium': {'url': 'http://x/m.jpg', 'width': 800.0, 'height': "
                    "null}, 'large': {'url': 'http://x/l.jpg'}, 'raw_image': null}")));
        QCOMPARE(image.id, QStringLiteral("img-1"));
        QCOMPARE(image.fileName, QStringLiteral("DSC_0001.JPG"));
        QCOMPARE(image.uploadedTime, QJsonValue(1700000000)); // held as received
        QCOMPARE(image.totalSize, 123456.0);
        // The sizes can be absent, so they are checked before the lines below reach into them; a
        // failed QVERIFY leaves the test here.
        QVERIFY(image.small && image.medium && image.large);
        QCOMPARE(image.small->width, 300.0);
        QCOMPARE(image.small->mimeType, QStringLiteral("image/jpeg"));
        QCOMPARE(image.medium->width, 800.0);
        // A null inside a size leaves just that field without a value. The width beside it,
        // written as 800.0, is still read.
        QVERIFY(!image.medium->height);
        QVERIFY(!image.rawImage);

        // A key that is not there at all must give the same result as the explicit null above.
        const auto withoutRaw = GalleryImage::fromJson(parse(q("{'small': {'url': 's'}}")));
        QVERIFY(!withoutRaw.rawImage);
        QCOMPARE(withoutRaw.small->url, QStringLiteral("s"));
        QVERIFY(withoutRaw.uploadedTime.isNull());
    }

    // The record column has to match one of the names compared in the test below; an unknown name
    // ends in QFAIL. The last column says whether the JSON must be accepted.
    void recordsRefuseValuesOfTheWrongKind_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("image width as text") << "Image" << q("{'width': '300'}") << false;
        QTest::newRow("image url as number") << "Image" << q("{'url': 5}") << false;
        QTest::newRow("gallery image size not an object")
            << "GalleryImage" << q("{'small': 's.jpg'}") << false;
        QTest::newRow("gallery image id as number") << "GalleryImage" << q("{'id': 7}") << false;
        // This field is kept as a raw JSON value, so even an object passes.
        QTest::newRow("uploaded_time of any kind")
            << "GalleryImage" << q("{'uploaded_time': {'a': 1}}") << true;
        // image_details is required: leaving it out and setting it to null are both refused.
        QTest::newRow("selection without image_details")
            << "SelectedGalleryImage" << q("{'id': 1}") << false;
        QTest::newRow("selection with null image_details")
            << "SelectedGalleryImage" << q("{'image_details': null}") << false;
        // The empty image_details satisfies the required key, so the id alone decides this row and
        // the next one.
        QTest::newRow("selection id real number")
            << "SelectedGalleryImage" << q("{'id': 1.5, 'image_details': {}}") << true;
        QTest::newRow("selection id as text")
            << "SelectedGalleryImage" << q("{'id': '1', 'image_details': {}}") << false;
        // Being a number is not enough here: 2.5 is refused, while the selection id above accepts
        // 1.5.
        QTest::newRow("max_selections not an integer")
            << "PhotoSelectionData" << q("{'max_selections': 2.5}") << false;
        QTest::newRow("discarded id still checked")
            << "PhotoSelectionData" << q("{'id': 5}") << false;
        QTest::newRow("all null") << "PhotoSelectionData"
                                  << q("{'max_selections': null, 'is_locked': null}") << true;
        QTest::newRow("is_locked as text")
            << "PhotoSelectionData" << q("{'is_locked': 'true'}") << false;
        QTest::newRow("upload url as number")
            << "GalleryUploadSignedUrl" << q("{'upload_url': 1}") << false;
        QTest::newRow("processing_started as text")
            << "GalleryUploadStatus" << q("{'processing_started': 'yes'}") << false;
        QTest::newRow("gallery image_count as text")
            << "Gallery" << q("{'image_count': '3'}") << false;
        // 2.0 is accepted as the type, and a null image_count is not a wrong kind.
        QTest::newRow("gallery real type")
            << "Gallery" << q("{'type': 2.0, 'image_count': null}") << true;
        QTest::newRow("gallery type as text") << "Gallery" << q("{'type': '2'}") << false;
    }

    void recordsRefuseValuesOfTheWrongKind()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        // This local hides the function template of the same name, which is why the calls below
        // are written with a leading ::.
        QFETCH(bool, decodes);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        bool ok = false;
        if (record == u"Image")
            ok = ::decodes(&Image::fromJson, object);
        else if (record == u"GalleryImage")
            ok = ::decodes(&GalleryImage::fromJson, object);
        else if (record == u"SelectedGalleryImage")
            ok = ::decodes(&SelectedGalleryImage::fromJson, object);
        else if (record == u"PhotoSelectionData")
            ok = ::decodes(&PhotoSelectionData::fromJson, object);
        else if (record == u"GalleryUploadSignedUrl")
            ok = ::decodes(&GalleryUploadSignedUrl::fromJson, object);
        else if (record == u"GalleryUploadStatus")
            ok = ::decodes(&GalleryUploadStatus::fromJson, object);
        else if (record == u"Gallery")
            ok = ::decodes(&Gallery::fromJson, object);
        else
            QFAIL("unknown record");
        QCOMPARE(ok, decodes);
    }

    void oneBrokenSelectionFailsTheWholePage()
    {
        // The first result is complete and the second has no image_details. The page must fail as
        // a whole and not come back with one result, which would quietly hide a selection from the
        // user.
        const QByteArray body =
            q("{'count': 2, 'limit': 50, 'offset': 0, 'results': [ {'id': 1, 'image': 'i1', "
              "'image_details': {'id': 'i1', 'file_name': 'a.jpg'}}, {'id': 2, 'image': 'i2'}]}");
        const auto broken = ApiResponse<BasePaginationResponse<SelectedGalleryImage>>::getResponse(
            reply(200, body), &SelectedGalleryImage::fromPagination);
        QVERIFY(!broken.success);
        QCOMPARE(broken.error->type(), ErrorType::fromJsonError);

        // The same shape with its one result complete, to show that the failure above came from
        // the broken entry and not from the page format.
        const QByteArray good =
            q("{'count': 1, 'limit': 50, 'offset': 0, 'results': [ {'id': 1, 'gallery': 'g', "
              "'image': 'i1', 'selected_at': '2024-05-01T10:00:00Z', 'image_details': {'id': 'i1', "
              "'file_name': 'a.jpg', 'raw_image': {'url': 'r'}}}]}");
        const auto page = ApiResponse<BasePaginationResponse<SelectedGalleryImage>>::getResponse(
            reply(200, good), &SelectedGalleryImage::fromPagination);
        QVERIFY(page.success);
        QCOMPARE(page.data->results.size(), 1);
        QCOMPARE(page.data->results.first().imageDetails.fileName, QStringLiteral("a.jpg"));
        QCOMPARE(page.data->results.first().imageDetails.rawImage->url, QStringLiteral("r"));
    }

    void uploadRecords()
    {
        GalleryUploadUrlRequest request{QStringLiteral("DSC 1.jpg"), QStringLiteral("g-1")};
        QCOMPARE(request.toJson(), parse(q("{'filename': 'DSC 1.jpg', 'gallery_id': 'g-1'}")));

        // Inside the service's envelope; a missing address is empty text, not a failure.
        const auto noUrl = ApiResponse<GalleryUploadSignedUrl>::getResponse(
            reply(200, q("{'result': true, 'message': 'ok', 'data': {'temp_image_id': 't-1'}}")),
            &GalleryUploadSignedUrl::fromJson);
        QVERIFY(noUrl.success);
        QCOMPARE(noUrl.data->tempImageId, QStringLiteral("t-1"));
        // A null QString compares equal to an empty one, so this holds for either.
        QCOMPARE(noUrl.data->uploadUrl, QString());

        // A refusal sent with status 400 still has its envelope read, so callers can tell this
        // case apart by the error code instead of the message text.
        const auto exists = ApiResponse<GalleryUploadSignedUrl>::getResponse(
            reply(400, q("{'result': false, 'message': 'An image named a.jpg already exists in "
                         "this gallery.', 'error_code': 'GALLERY_IMAGE_EXISTS'}")),
            &GalleryUploadSignedUrl::fromJson);
        QVERIFY(!exists.success);
        QCOMPARE(exists.errorCode, QStringLiteral("GALLERY_IMAGE_EXISTS"));

        // An empty object has no processing_started key, and the missing flag reads as false.
        QCOMPARE(GalleryUploadStatus::fromJson({}).processingStarted, false);
        QCOMPARE(GalleryUploadStatus::fromJson(parse(q("{'processing_started': true}")))
                     .processingStarted,
                 true);
    }

    void galleryRecordAndKinds()
    {
        const auto gallery = Gallery::fromJson(
            parse(q("{'id': 'g', 'event': 'p', 'name': 'Highlights', 'type': 2, 'is_published': "
                    "true, 'enable_watermark': false, 'upload_original': null, 'created_at': "
                    "'2024-01-01', 'image_count': 12}")));
        QCOMPARE(gallery.event, QStringLiteral("p"));
        QCOMPARE(gallery.kind(), GalleryTypes::photoSelectionGallery);
        QVERIFY(!gallery.uploadOriginal);
        const QJsonObject json = gallery.toJson();
        // The key differs by direction: the record is read from 'event' but written as 'event_id'.
        // The image count is read only and must not be sent back.
        QCOMPARE(json.value(QStringLiteral("event_id")).toString(), QStringLiteral("p"));
        QVERIFY(!json.contains(QStringLiteral("event")));
        QVERIFY(!json.contains(QStringLiteral("image_count")));

        QCOMPARE(galleryTypeFromNumber(3), GalleryTypes::aiGallery);
        QCOMPARE(galleryTypeFromNumber(1), GalleryTypes::digitalGallery);
        // Numbers without a kind of their own, here 0 and 5, and a missing number fall back to the
        // digital gallery, the same answer as for 1.
        QCOMPARE(galleryTypeFromNumber(0), GalleryTypes::digitalGallery);
        QCOMPARE(galleryTypeFromNumber(5), GalleryTypes::digitalGallery);
        QCOMPARE(galleryTypeFromNumber(std::nullopt), GalleryTypes::digitalGallery);
    }

    void jpegIsRecognisedByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("jpg") << "/a/b.jpg" << true;
        QTest::newRow("JPG") << "/a/B.JPG" << true;
        QTest::newRow("jpeg") << "c.JpEg" << true;
        QTest::newRow("jpe") << "d.jpe" << true;
        QTest::newRow("png") << "e.png" << false;
        // The last part of the path is just "jpg" with no dot, so it is a name and not an
        // extension.
        QTest::newRow("no extension") << "/a/jpg" << false;
        // Only the last extension counts, so this is a png.
        QTest::newRow("jpg inside the name") << "f.jpg.png" << false;
        // The dot belongs to the folder; the file name itself has no extension.
        QTest::newRow("folder named like a file") << "/x.jpg/readme" << false;
    }

    void jpegIsRecognisedByExtension()
    {
        QFETCH(QString, path);
        QFETCH(bool, jpeg);
        QCOMPARE(hasJpegExtension(path), jpeg);
        // The two functions must agree on what a JPEG is. For other files only the disagreement
        // with image/jpeg is checked, so their exact media type stays open.
        if (jpeg)
            QCOMPARE(mediaTypeOf(path), QStringLiteral("image/jpeg"));
        else
            QVERIFY(mediaTypeOf(path) != QStringLiteral("image/jpeg"));
    }
};

QTEST_GUILESS_MAIN(GalleryRecordsTest)
#include "GalleryRecordsTest.moc"
