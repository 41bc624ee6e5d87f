// Business and team, dashboard, billing, AI delivery and the reset to the seed.
#include "service_fixture.h"

// Takes the demo business through branding, team, dashboard, billing and AI delivery over HTTP,
// then resets the service and checks that the seed is back. The slots share one process and one
// signed-in session, and their declared order matters. Billing expects one AI delivery in use
// before aiDelivery creates a second, and resetReturnsToTheSeed comes last to undo the renamed
// studio, the removed member and the added registrations. Record ids are read from the developer
// state instead of being written into the tests. A second account checks that records of another
// business answer 404.
class ServiceBusinessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_svc.start());
        // Created here and not as a plain member because the session is built on a service that
        // has already started.
        m_api = std::make_unique<ApiSession>(m_svc);
        QVERIFY(m_api->signInAs());
        m_business = m_api->stateId("business_id");
    }

    void businessRecordAndBranding()
    {
        const auto r = m_api->get("business/me/");
        QCOMPARE(r.status, 200);
        // This route answers the bare record, so it is read with json() and not through data().
        const QJsonObject b = r.json();
        QCOMPARE(b.value("id").toString(), m_business);
        QCOMPARE(b.value("watermark_position").toString(), QStringLiteral("bottom-right"));
        QVERIFY(b.value("member_count").isDouble());
        // The bytes are kept because the form below uploads them again as the new logo.
        const QByteArray logo = m_api->http.send("GET", QUrl(b.value("logo").toString())).body;
        QVERIFY(isPng(logo));
        QVERIFY(isPng(m_api->http.send("GET", QUrl(b.value("watermark").toString())).body));

        // Text fields and a new logo in one multipart form.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // Adds one text field to the form. Without a filename in its disposition, the part is an
        // ordinary field; the logo part below names one and so counts as a file.
        auto field = [&](const QByteArray &name, const QByteArray &value) {
            QHttpPart p;
            p.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QVariant("form-data; name=\"" + name + "\""));
            p.setBody(value);
            form->append(p);
        };
        field("name", "Lumen Studio");
        field("watermark_position", "top-left");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QVariant("form-data; name=\"logo\"; filename=\"logo.png\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QVariant("image/png"));
        file.setBody(logo);
        form->append(file);
        const auto updated = m_api->http.send("PATCH", m_api->url("business/update/"), {},
                                              m_api->access, {}, 60000, form);
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.json().value("name").toString(), QStringLiteral("Lumen Studio"));
        QCOMPARE(updated.json().value("watermark_position").toString(), QStringLiteral("top-left"));
        const QString newLogo = updated.json().value("logo").toString();
        // The same picture was uploaded, yet its address has to change. A client that caches by
        // address therefore loads the logo afresh.
        QVERIFY(newLogo != b.value("logo").toString());
        QVERIFY(isPng(m_api->http.send("GET", QUrl(newLogo)).body));
        QCOMPARE(m_api->http.send("GET", QUrl(b.value("logo").toString())).status,
                 404); // the old file is gone

        // A form holding nothing but an unknown position, so the refusal can have no other cause.
        auto *bad = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart position;
        position.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QVariant("form-data; name=\"watermark_position\""));
        position.setBody("middle-ish");
        bad->append(position);
        VERIFY_ERROR(m_api->http.send("PATCH", m_api->url("business/update/"), {}, m_api->access,
                                      {}, 60000, bad),
                     400);
        // The refused form left the value from the accepted update in place, not the seeded
        // "bottom-right".
        QCOMPARE(m_api->get("business/me/").json().value("watermark_position").toString(),
                 QStringLiteral("top-left"));

        // Deleting answers the updated business record with a null logo. A second delete finds
        // nothing to remove and gets 404.
        const auto noLogo = m_api->del("business/delete-logo/");
        QCOMPARE(noLogo.status, 200);
        QVERIFY(noLogo.json().value("logo").isNull());
        VERIFY_ERROR(m_api->del("business/delete-logo/"), 404);
        QVERIFY(m_api->del("business/delete-watermark/").json().value("watermark").isNull());
    }

    void membersAndInvitations()
    {
        const auto members = m_api->get("business/" + m_business + "/members/");
        QCOMPARE(members.status, 200);
        // A set, because the seed has five members in four roles: what counts is that each role
        // occurs, not how often.
        QSet<QString> roles;
        for (const auto &v : members.json().value("members").toArray()) {
            const QJsonObject m = v.toObject();
            roles << m.value("role").toString();
            QVERIFY(m.value("id").isString() && m.value("user_id").isString() &&
                    m.value("is_active").isBool());
        }
        QCOMPARE(roles, (QSet<QString>{"admin", "manager", "member", "viewer"}));

        const auto invitations = m_api->get("business/" + m_business + "/invitations/")
                                     .json()
                                     .value("invitations")
                                     .toArray();
        QSet<QString> statuses;
        bool expired = false;
        for (const auto &v : invitations) {
            const QJsonObject i = v.toObject();
            statuses << i.value("status").toString();
            const QDateTime expires =
                QDateTime::fromString(i.value("expires_at").toString(), Qt::ISODate);
            QVERIFY(expires.isValid());
            // An invitation past its date has no status of its own. It stays "pending" with an
            // expires_at before now, so a client has to compare the date, and the seed must hold
            // at least one such record.
            expired = expired || (i.value("status").toString() == "pending" &&
                                  expires < QDateTime::currentDateTimeUtc());
        }
        QVERIFY(statuses.contains("pending") && statuses.contains("accepted") &&
                statuses.contains("declined"));
        QVERIFY(expired);

        // Read before the changes below. The ids are filed under the role or condition the records
        // have at this point.
        const QJsonObject ids = m_api->state();
        const QString path = "business/" + m_business + "/";
        const auto invited = m_api->post(path + "invite/",
                                         {{"email", "new.person@example.com"}, {"role", "viewer"}});
        QCOMPARE(invited.status, 201);
        // Repeating the same invitation is refused, so a double click does not invite one person
        // twice.
        VERIFY_ERROR(m_api->post(path + "invite/",
                                 {{"email", "new.person@example.com"}, {"role", "viewer"}}),
                     400);
        // The address is acceptable here, so it is the role "owner" that is refused; the next
        // request turns this round with a valid role and a bad address.
        VERIFY_ERROR(
            m_api->post(path + "invite/", {{"email", "someone@example.com"}, {"role", "owner"}}),
            400);
        VERIFY_ERROR(
            m_api->post(path + "invite/", {{"email", "not-an-address"}, {"role", "member"}}), 400);

        const QString viewer = ids.value("member_ids").toObject().value("viewer").toString();
        // The id stays the same when the role changes, so from here on `viewer` names a member who
        // is a manager.
        QCOMPARE(m_api->post(path + "update-member/" + viewer + "/", {{"role", "manager"}}).status,
                 200);
        VERIFY_ERROR(m_api->post(path + "update-member/" + viewer + "/", {{"role", "boss"}}), 400);
        // "viewer" is a valid role, so the 400 comes from whose role it is: this admin cannot be
        // demoted.
        VERIFY_ERROR(m_api->post(path + "update-member/" +
                                     ids.value("member_ids").toObject().value("admin").toString() +
                                     "/",
                                 {{"role", "viewer"}}),
                     400);
        const QString member = ids.value("member_ids").toObject().value("member").toString();
        QCOMPARE(m_api->post(path + "remove-member/" + member + "/").status, 200);
        // The member is gone after the first removal, so the repeat gets 404 and not a second
        // success.
        VERIFY_ERROR(m_api->post(path + "remove-member/" + member + "/"), 404);

        const QJsonObject inv = ids.value("invitation_ids").toObject();
        QCOMPARE(
            m_api->post(path + "cancel-invitation/" + inv.value("pending").toString() + "/").status,
            200);
        // The expired and the accepted invitation both exist, hence 400 and not 404: they are past
        // the point where cancelling means anything.
        VERIFY_ERROR(
            m_api->post(path + "cancel-invitation/" + inv.value("expired").toString() + "/"), 400);
        VERIFY_ERROR(
            m_api->post(path + "cancel-invitation/" + inv.value("accepted").toString() + "/"), 400);

        // Another business's team is out of reach, both ways.
        ApiSession other(m_svc);
        // Passing true signs in with the other demo account, which belongs to a different
        // business.
        QVERIFY(other.signInAs(true));
        VERIFY_ERROR(other.get(path + "members/"), 404);
        // This member was given a new role but not removed, so the 404 comes from the ownership
        // check and not from a missing record.
        VERIFY_ERROR(other.post(path + "remove-member/" + viewer + "/"), 404);
        VERIFY_ERROR(
            m_api->get("business/" + ids.value("other_business_id").toString() + "/invitations/"),
            404);
        // The same address answers each caller with their own business, as it is chosen by the
        // token and not by an id in the path.
        QCOMPARE(other.get("business/me/").json().value("id").toString(),
                 ids.value("other_business_id").toString());
    }

    void dashboard()
    {
        const auto r = m_api->get("dashboard/");
        QCOMPARE(r.status, 200);
        const QJsonObject d = r.data().toObject();
        QCOMPARE(d.value("business").toObject().value("id").toString(), m_business);
        // Lower bounds, so the check holds when the totals grow beyond the seed.
        QVERIFY(d.value("event_stats").toObject().value("total_events").toInt() >= 20);
        QVERIFY(d.value("gallery_stats").toObject().value("total_photos").toInt() >= 300);
        QCOMPARE(d.value("subscription").toObject().value("plan_name").toString(),
                 QStringLiteral("Professional"));
        // The list is cut to five although the business has at least 20 projects.
        QCOMPARE(d.value("recent_events").toArray().size(), 5);
        QVERIFY(d.value("recent_events").toArray().first().toObject().value("status").isDouble());
    }

    void billing()
    {
        const auto plans = m_api->get("billing/plans/?offset=0&limit=10").json();
        // Three plans fit on one page of ten, so there is neither a next nor a previous link.
        QCOMPARE(plans.value("count").toInt(), 3);
        QVERIFY(plans.value("next").isNull() && plans.value("previous").isNull());
        for (const auto &v : plans.value("results").toArray()) {
            const QJsonObject p = v.toObject();
            QVERIFY2(p.value("price").isString(), "prices travel as decimal text");
            bool ok = false;
            p.value("price").toString().toDouble(&ok);
            QVERIFY(ok);
            QVERIFY(QStringList({"monthly", "yearly", "one_time"})
                        .contains(p.value("billing_cycle").toString()));
            QVERIFY(p.value("ai_photo_sharing_limit").isDouble());
            QVERIFY(QDateTime::fromString(p.value("created_at").toString(), Qt::ISODate).isValid());
        }

        const QJsonObject sub = m_api->get("billing/subscriptions/summary/").json();
        QCOMPARE(sub.value("status").toString(), QStringLiteral("active"));
        QCOMPARE(sub.value("is_active").toBool(), true);
        // Holds while aiDelivery has not run; that test creates a second service and raises the
        // count to 2.
        QCOMPARE(sub.value("ai_photo_sharing_used").toInt(), 1);
        QVERIFY(sub.value("photo_selection_used").toInt() >= 1);

        QSet<QString> ids;
        // 25 transactions at ten a page come as 10, 10 and 5. The first page has no previous link,
        // and the page at offset 20 has no next, since 20 + 10 passes the end.
        for (int offset : {0, 10, 20}) {
            const QJsonObject page =
                m_api->get(QString("billing/transactions/?offset=%1&limit=10").arg(offset)).json();
            QCOMPARE(page.value("count").toInt(), 25);
            QCOMPARE(page.value("next").isNull(), offset == 20);
            QCOMPARE(page.value("previous").isNull(), offset == 0);
            for (const auto &v : page.value("results").toArray()) {
                QVERIFY(v.toObject().value("amount").isString());
                ids << v.toObject().value("id").toString();
            }
        }
        // Counting distinct ids shows that the pages neither overlap nor leave a gap: a row
        // repeated on two pages would leave fewer than 25.
        QCOMPARE(ids.size(), 25);
        const QString one = m_api->stateId("transaction_id");
        QCOMPARE(m_api->get("billing/transactions/" + one + "/").json().value("id").toString(),
                 one);
        ApiSession other(m_svc);
        QVERIFY(other.signInAs(true));
        VERIFY_ERROR(other.get("billing/transactions/" + one + "/"), 404);
        // The other account sees its own two transactions, so the count is also limited to the
        // caller's business and not just the rows.
        QCOMPARE(other.get("billing/transactions/?offset=0&limit=10").json().value("count").toInt(),
                 2);
    }

    void aiDelivery()
    {
        const QString project = m_api->stateId("wedding_project_id");
        // Availability is asked per project, and the answer also carries the existing service and
        // how many the business has used.
        const auto check = m_api->get("ai/services/check-availability?event_id=" + project);
        QCOMPARE(check.status, 200);
        const QJsonObject info = check.data().toObject();
        QCOMPARE(info.value("service_exists").toBool(), true);
        QCOMPARE(info.value("used").toInt(), 1);
        QVERIFY(info.value("limit").isDouble());
        const QJsonObject service = info.value("service").toObject();
        const QString id = service.value("id").toString();
        QCOMPARE(id, m_api->stateId("ai_service_id"));
        QVERIFY(isPng(m_api->http.send("GET", QUrl(service.value("qr_image_url").toString()))
                          .body)); // no credentials

        const QJsonObject summary = m_api->get("ai/services/" + id + "/summary/").data().toObject();
        QCOMPARE(summary.value("registration_count").toInt(), 45);
        QCOMPARE(summary.value("total_images").toInt(), 24);
        QVERIFY(summary.value("qr_scan_count").isDouble() &&
                summary.value("face_count").isDouble());

        // Adds five registrations to the 45 just read, which makes the 50 that the paging below
        // expects.
        QCOMPARE(m_api->dev("POST", "ai/" + id + "/registrations", {{"count", 5}}).status, 200);
        int total = 0;
        // Reads on until a page comes back short: 20, 20, then 10 ends the loop. If the total were
        // an exact multiple, such as 40, an empty third page would end it.
        for (int offset = 0;; offset += 20) {
            const QJsonObject page =
                m_api
                    ->get(QString("ai/services/%1/registrations/?offset=%2&limit=20")
                              .arg(id)
                              .arg(offset))
                    .json();
            QCOMPARE(page.value("count").toInt(), 50);
            const int n = page.value("results").toArray().size();
            total += n;
            if (n < 20)
                break;
        }
        QCOMPARE(total, 50);

        // A project with no service yet, needed to go through creation from the start.
        const QString fresh = m_api->stateId("project_without_ai_id");
        QCOMPARE(m_api->get("ai/services/check-availability?event_id=" + fresh)
                     .data()
                     .toObject()
                     .value("service_exists")
                     .toBool(),
                 false);
        const auto created = m_api->post("ai/services/", {{"event_id", fresh}});
        QCOMPARE(created.status, 201);
        QVERIFY(
            isPng(m_api->http
                      .send("GET", QUrl(created.data().toObject().value("qr_image_url").toString()))
                      .body));
        const auto twice = m_api->post("ai/services/", {{"event_id", fresh}});
        VERIFY_ERROR(twice, 400);
        // Two and not three: the refused second attempt for the same project did not use up the
        // allowance.
        QCOMPARE(m_api->get("ai/services/check-availability?event_id=" + fresh)
                     .data()
                     .toObject()
                     .value("used")
                     .toInt(),
                 2);

        ApiSession other(m_svc);
        QVERIFY(other.signInAs(true));
        VERIFY_ERROR(other.get("ai/services/" + id + "/summary/"), 404);
        // This project already has a service, which earned its owner a 400 for a second one. The
        // other account gets 404 instead, so ownership is checked before duplicates.
        VERIFY_ERROR(other.post("ai/services/", {{"event_id", project}}), 404);
        // The other business's plan has no AI delivery.
        VERIFY_ERROR(other.post("ai/services/", {{"event_id", other.stateId("other_project_id")}}),
                     400);
    }

    void resetReturnsToTheSeed()
    {
        // Taken after the earlier tests made their changes, and still equal to the state after the
        // reset. The seed must therefore come back under the same ids, or those a client holds
        // would point nowhere.
        const QJsonObject before = m_api->state();
        QCOMPARE(m_api->dev("POST", "reset").status, 200);
        QCOMPARE(m_api->state(), before);
        QCOMPARE(m_api->get("business/me/").status, 200); // sessions survive a reset
        // The branding test had renamed the studio.
        QCOMPARE(m_api->get("business/me/").json().value("name").toString(),
                 QStringLiteral("Lumen & Co. Studio"));
        // Five again, although one member was removed earlier.
        QCOMPARE(m_api->get("business/" + m_business + "/members/")
                     .json()
                     .value("members")
                     .toArray()
                     .size(),
                 5);
        // Back to 45 from the 50 that aiDelivery left behind.
        QCOMPARE(m_api->get("ai/services/" + before.value("ai_service_id").toString() + "/summary/")
                     .data()
                     .toObject()
                     .value("registration_count")
                     .toInt(),
                 45);
        // The logo was deleted in the branding test, so both the record's link and the picture
        // file have to be restored.
        QVERIFY(
            isPng(m_api->http
                      .send("GET", QUrl(m_api->get("business/me/").json().value("logo").toString()))
                      .body));
        QCOMPARE(m_api->get("events/?offset=0&limit=9").json().value("count").toInt(), 20);
    }

private:
    ServiceProcess m_svc;
    // Declared after m_svc and so destroyed before it, which means the session does not outlive
    // the service it was built on.
    std::unique_ptr<ApiSession> m_api;
    // Read once at the start and valid to the end, as the reset keeps the id.
    QString m_business;
};

// The class is declared in this source file, so the moc output has to be included below it for
// Q_OBJECT to link.
QTEST_GUILESS_MAIN(ServiceBusinessTest)
#include "service_business_test.moc"
