/*
 * Registers the routes for the business record with its images and team, the dashboard, billing
 * and the AI delivery services. Handlers first check access and input, then work under the
 * database mutex; lists are mostly read as ids, which the ...Json methods turn into answers.
 * Business data is bound to the caller's own business, either directly through c.who() or by
 * comparing the id in the path with it. Media folders are made before the rows that point at them,
 * so the failing paths have to remove them again. The code relies on badRequest, notFound and fail
 * not returning.
 */
#include "imaging.h"
#include "security.h"
#include "service.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace pivra {

namespace {
const std::string kApi = "/api/v5/";
// One capture group of hexadecimal digits and dashes. c.match(1) is the first such id in a path
// and c.match(2) the second, so adding another group to a path shifts these numbers.
const std::string kId = "([0-9a-fA-F-]{1,64})";

// The roles that an invitation or a role change may set. Only "admin" and "manager" pass
// requireManager below.
const std::vector<std::string> kRoles = {"admin", "manager", "member", "viewer"};
const std::vector<std::string> kPositions = {"top-left",    "top-center",    "top-right",
                                             "center-left", "center",        "center-right",
                                             "bottom-left", "bottom-center", "bottom-right"};

bool validEmail(const std::string &e)
{
    // Static, because compiling a std::regex is costly; C++ guarantees that simultaneous first
    // calls initialise it once. The domain needs at least one dot and must end in two or more
    // letters.
    static const std::regex re(R"(^[^\s@<>()\[\]\\,;:"]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,}$)");
    // The length is tested first, which limits the text the regular expression has to work on.
    return e.size() <= 254 && std::regex_match(e, re);
}

// Builds a paging link, for example base + "?offset=20&limit=10". The callers make sure that the
// offset is not negative.
std::string pageUrl(const std::string &base, int64_t offset, int64_t limit)
{
    return base + "?offset=" + std::to_string(offset) + "&limit=" + std::to_string(limit);
}

} // namespace

// Registers the routes for the business record, its team and the dashboard. Reading the team needs
// membership of the business; changing it also needs requireManager.
void Service::routesBusiness()
{
    route("GET", kApi + "business/me/?", Access::User,
          [this](Ctx &c) { sendJson(c.res, 200, businessJson(c.who().businessId)); });

    route("PATCH", kApi + "business/update/?", Access::User, [this](Ctx &c) {
        // Text fields come as form fields (or a JSON object); images as the file parts "logo" and
        // "watermark".
        std::vector<std::pair<std::string, std::string>> fields;
        // Unset means that the image was not sent and its column stays as it is.
        std::optional<std::string> logoBytes, watermarkBytes;
        // These names are also column names and are joined into the UPDATE statement below, so
        // nothing outside this list may get into fields.
        static const std::vector<std::string> textKeys = {
            "name",    "description",        "website", "email", "phone",
            "address", "watermark_position", "timezone"};
        if (c.req.is_multipart_form_data()) {
            // Text and files arrive in the same collection and differ by the file name, which is
            // empty for plain text. Parts with other keys are ignored.
            for (const auto &[key, part] : c.req.files) {
                if (key == "logo" || key == "watermark") {
                    if (part.filename.empty())
                        badRequest(key + ": The submitted data was not a file.");
                    (key == "logo" ? logoBytes : watermarkBytes) = part.content;
                } else if (std::find(textKeys.begin(), textKeys.end(), key) != textKeys.end()) {
                    if (!part.filename.empty())
                        badRequest(key + ": Expected text, not a file.");
                    fields.emplace_back(key, part.content);
                }
            }
        } else {
            // The JSON form carries text only. A key that is present but gives no text is stored
            // as an empty string, which clears the field.
            json b = c.body();
            for (const auto &key : textKeys)
                if (b.contains(key))
                    fields.emplace_back(key, optString(b, key, 2000).value_or(""));
        }
        for (const auto &[key, value] : fields) {
            // optString is already given this limit for JSON; the check is needed for the
            // multipart values, which were taken over as they came.
            if (value.size() > 2000)
                badRequest(key + ": Ensure this field has no more than 2000 characters.");
            // Finds nothing but spaces, or nothing at all, so both "" and "   " are refused.
            if (key == "name" && value.find_first_not_of(' ') == std::string::npos)
                badRequest("name: This field may not be blank.");
            // An empty address is allowed and removes the stored one. The watermark position has
            // no such exception, since "" is not in kPositions.
            if (key == "email" && !value.empty() && !validEmail(value))
                badRequest("email: Enter a valid email address.");
            if (key == "watermark_position" &&
                std::find(kPositions.begin(), kPositions.end(), value) == kPositions.end())
                badRequest("watermark_position: \"" + value + "\" is not a valid choice.");
        }
        // All text checks are done by now and no folder exists yet, so a request refused up to
        // here leaves nothing on disk. A request with unknown keys only also ends here.
        if (fields.empty() && !logoBytes && !watermarkBytes)
            badRequest("No field to change was given.");
        // newTokens names the folders made by this request, which go if an image is bad. oldTokens
        // names the folders of replaced images, which may go only after the commit.
        std::vector<std::string> newTokens, oldTokens;
        // Puts the image into a new media folder as a PNG of at most 1024 x 1024 pixels and
        // returns its path for the database. If it cannot be read, every folder made so far is
        // removed, so a bad watermark also takes away the logo stored just before it.
        auto storeImage = [&](const std::string &bytes, const std::string &key) {
            std::string token;
            const std::string dir = newMediaDir(token);
            // Recorded before the image is decoded, so that the clean-up below includes this
            // folder too.
            newTokens.push_back(token);
            if (!imaging::storeNormalised(bytes, (fs::path(dir) / (key + ".png")).string(), 1024,
                                          true)) {
                for (const auto &t : newTokens)
                    removeMediaDir(t);
                badRequest(key + ": Upload a valid image. The file you uploaded was either not an "
                                 "image or a corrupted image.");
            }
            return "/media/" + token + "/" + key + ".png";
        };
        std::optional<std::string> logo, watermark;
        // Decoding and scaling happen before the lock is taken, so other requests do not wait for
        // them.
        if (logoBytes)
            logo = storeImage(*logoBytes, "logo");
        if (watermarkBytes)
            watermark = storeImage(*watermarkBytes, "watermark");
        {
            std::lock_guard lock(m_db->mutex());
            // Text fields, image paths and the time stamp belong to one transaction, so a failure
            // half-way does not leave a partly changed business.
            Transaction tx(*m_db);
            // A column name cannot be a bound parameter, so the key is joined into the statement;
            // it can only be one of textKeys. The value is bound.
            for (const auto &[key, value] : fields)
                m_db->exec("UPDATE businesses SET " + key + " = ? WHERE id = ?", value,
                           c.who().businessId);
            // value points to the optional above: *value is the optional, empty when that image
            // was not sent, and **value is the new path.
            for (auto [column, value] :
                 {std::pair{"logo", &logo}, std::pair{"watermark", &watermark}}) {
                if (!*value)
                    continue;
                // The old path has to be read before the update overwrites it. "/media/" has 7
                // characters and the token 32, so "/media/<token>/logo.png" has 48 and substr(7,
                // 32) cuts out the token. Anything of 40 characters or fewer has no file name
                // after the token and is left alone.
                if (auto old = m_db->scalarText(std::string("SELECT ") + column +
                                                    " FROM businesses WHERE id = ?",
                                                c.who().businessId);
                    old && old->size() > 40)
                    oldTokens.push_back(old->substr(7, 32));
                m_db->exec(std::string("UPDATE businesses SET ") + column + " = ? WHERE id = ?",
                           **value, c.who().businessId);
            }
            m_db->exec("UPDATE businesses SET updated_at = ? WHERE id = ?", isoNow(),
                       c.who().businessId);
            tx.commit();
        }
        // Only after the commit does no column of this business point at the old folders.
        // Releasing them earlier would leave broken paths if the transaction failed.
        releaseMedia(oldTokens);
        sendJson(c.res, 200, businessJson(c.who().businessId));
    });

    // Registers one route for each image. column is captured by value because the loop variable is
    // gone when a request comes in, and it may be joined into the SQL because it comes from this
    // fixed list.
    for (const std::string column : {"logo", "watermark"}) {
        route("DELETE", kApi + "business/delete-" + column + "/?", Access::User,
              [this, column](Ctx &c) {
                  std::optional<std::string> old;
                  {
                      std::lock_guard lock(m_db->mutex());
                      // Read under the same lock as the update: afterwards the path is gone from
                      // the row, and with it the token of the folder to release.
                      old = m_db->scalarText("SELECT " + column + " FROM businesses WHERE id = ?",
                                             c.who().businessId);
                      if (!old)
                          fail(404, "The business has no " + column + ".", "not_found");
                      m_db->exec("UPDATE businesses SET " + column +
                                     " = NULL, updated_at = ? WHERE id = ?",
                                 isoNow(), c.who().businessId);
                  }
                  // The same cut as in the update route: 7 characters of "/media/", then the 32 of
                  // the token.
                  if (old->size() > 40)
                      releaseMedia({old->substr(7, 32)});
                  sendJson(c.res, 200, businessJson(c.who().businessId));
              });
    }

    // Another business is answered as "not found", so the caller does not learn whether that id
    // exists. The routes capture this helper by value, because they run long after this method has
    // returned.
    auto requireOwnBusiness = [](const Caller &who, const std::string &businessId) {
        if (who.businessId != businessId)
            notFound("Business");
    };
    // Reads the role afresh for each request, so a changed role counts at once, and an inactive
    // membership counts as none. It looks at the caller's own business, so requireOwnBusiness must
    // run first to tie the id in the path to it.
    auto requireManager = [this](const Caller &who) {
        std::lock_guard lock(m_db->mutex());
        auto role = m_db->scalarText(
            "SELECT role FROM members WHERE business_id = ? AND user_id = ? AND is_active = 1",
            who.businessId, who.userId);
        if (!role || (*role != "admin" && *role != "manager"))
            fail(403, "You do not have permission to manage this team.", "permission_denied");
    };

    route("GET", kApi + "business/" + kId + "/members/?", Access::User,
          [this, requireOwnBusiness](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              // Only ids are collected under the lock. The statement is finished and the lock
              // released before memberJson is called for each of them.
              std::vector<std::string> ids;
              {
                  std::lock_guard lock(m_db->mutex());
                  Stmt s(m_db->handle(),
                         "SELECT id FROM members WHERE business_id = ? ORDER BY joined_at, id");
                  s.bindAll(c.match(1));
                  while (s.step())
                      ids.push_back(s.text(0));
              }
              // Starts as an array, so a list without entries is sent as [] and not as null.
              json list = json::array();
              for (const auto &id : ids)
                  list.push_back(memberJson(id));
              sendJson(c.res, 200, json{{"members", list}});
          });

    route("GET", kApi + "business/" + kId + "/invitations/?", Access::User,
          [this, requireOwnBusiness](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              std::vector<std::string> ids;
              {
                  std::lock_guard lock(m_db->mutex());
                  // There is no filter on status or expiry, so cancelled and expired invitations
                  // are listed too. The id settles the order of invitations made at the same
                  // moment.
                  Stmt s(m_db->handle(), "SELECT id FROM invitations WHERE business_id = ? ORDER "
                                         "BY invited_at DESC, id");
                  s.bindAll(c.match(1));
                  while (s.step())
                      ids.push_back(s.text(0));
              }
              json list = json::array();
              for (const auto &id : ids)
                  list.push_back(invitationJson(id));
              sendJson(c.res, 200, json{{"invitations", list}});
          });

    route("POST", kApi + "business/" + kId + "/invite/?", Access::User,
          [this, requireOwnBusiness, requireManager](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              requireManager(c.who());
              json b = c.body();
              const std::string email = reqString(b, "email", 254);
              const std::string role = reqString(b, "role", 20);
              // The input is checked before the database is touched, so a bad address or role
              // never takes the lock.
              if (!validEmail(email))
                  badRequest("email: Enter a valid email address.");
              if (std::find(kRoles.begin(), kRoles.end(), role) == kRoles.end())
                  badRequest("role: \"" + role + "\" is not a valid choice.");
              // Made here and not by the database, because both the INSERT and the answer need it.
              const std::string id = security::randomUuid();
              {
                  // Both checks and the INSERT share one lock. Otherwise two simultaneous
                  // invitations to one address could both find nothing and both be stored.
                  std::lock_guard lock(m_db->mutex());
                  // Only active members count, so someone whose membership is inactive can be
                  // invited again. NOCASE ignores the case of ASCII letters.
                  if (m_db->scalarInt("SELECT 1 FROM members WHERE business_id = ? AND email = ? "
                                      "COLLATE NOCASE AND is_active = 1",
                                      c.match(1), email))
                      badRequest("This person is already a member of the team.", "ALREADY_MEMBER");
                  // An invitation that runs out keeps the status 'pending', so the expiry has to
                  // be compared as well; an expired one does not block a new one.
                  if (m_db->scalarInt("SELECT 1 FROM invitations WHERE business_id = ? AND email = "
                                      "? COLLATE NOCASE AND status = 'pending' "
                                      "AND expires_at > ?",
                                      c.match(1), email, isoNow()))
                      badRequest("An invitation to this address is already pending.",
                                 "ALREADY_INVITED");
                  // Valid for 7 days of 86,400,000 ms each, 604,800,000 ms in all.
                  m_db->exec("INSERT INTO invitations(id, business_id, email, role, invited_at, "
                             "expires_at, status) "
                             "VALUES(?, ?, ?, ?, ?, ?, 'pending')",
                             id, c.match(1), email, role, isoNow(),
                             isoFromMs(nowMs() + 7LL * 86400000));
              }
              sendJson(c.res, 201, envelope(invitationJson(id), "Invitation sent successfully."));
          });

    route("POST", kApi + "business/" + kId + "/update-member/" + kId + "/?", Access::User,
          [this, requireOwnBusiness, requireManager](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              requireManager(c.who());
              const std::string role = reqString(c.body(), "role", 20);
              if (std::find(kRoles.begin(), kRoles.end(), role) == kRoles.end())
                  badRequest("role: \"" + role + "\" is not a valid choice.");
              // Held to the end of the handler, so the member cannot change between the check, the
              // update and the answer built from it.
              std::lock_guard lock(m_db->mutex());
              // Asks for the member and the business together, so the id of a member of another
              // business gives "not found".
              auto userId =
                  m_db->scalarText("SELECT user_id FROM members WHERE id = ? AND business_id = ?",
                                   c.match(2), c.match(1));
              if (!userId)
                  notFound("Member");
              // Compares user ids, since the path holds a member id. The caller is an admin or
              // manager, and this keeps them one.
              if (*userId == c.who().userId)
                  badRequest("You cannot change your own role.", "SELF_CHANGE");
              m_db->exec("UPDATE members SET role = ? WHERE id = ?", role, c.match(2));
              sendJson(c.res, 200,
                       envelope(memberJson(c.match(2)), "Member role updated successfully."));
          });

    route("POST", kApi + "business/" + kId + "/remove-member/" + kId + "/?", Access::User,
          [this, requireOwnBusiness, requireManager](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              requireManager(c.who());
              std::lock_guard lock(m_db->mutex());
              // Finds the user behind the member id within this business only, and is needed for
              // the comparison with the caller below.
              auto userId =
                  m_db->scalarText("SELECT user_id FROM members WHERE id = ? AND business_id = ?",
                                   c.match(2), c.match(1));
              if (!userId)
                  notFound("Member");
              if (*userId == c.who().userId)
                  badRequest("You cannot remove yourself from the team.", "SELF_CHANGE");
              // Deletes the row instead of clearing is_active, so the person also disappears from
              // the member list.
              m_db->exec("DELETE FROM members WHERE id = ?", c.match(2));
              sendJson(c.res, 200, envelope(nullptr, "Member removed successfully."));
          });

    route("POST", kApi + "business/" + kId + "/cancel-invitation/" + kId + "/?", Access::User,
          [this, requireOwnBusiness, requireManager](Ctx &c) {
              requireOwnBusiness(c.who(), c.match(1));
              requireManager(c.who());
              // The lock covers both the status check and the update, so two simultaneous
              // cancellations cannot both find the invitation pending.
              std::lock_guard lock(m_db->mutex());
              Stmt s(m_db->handle(),
                     "SELECT status, expires_at FROM invitations WHERE id = ? AND business_id = ?");
              s.bindAll(c.match(2), c.match(1));
              if (!s.step())
                  notFound("Invitation");
              // Expiry is not written into the status, so it is tested here. ISO times of one
              // format sort as text in time order, which makes the plain string comparison work.
              if (s.text(0) != "pending" || s.text(1) < isoNow())
                  badRequest("Only pending invitations can be cancelled.",
                             "INVITATION_NOT_PENDING");
              m_db->exec("UPDATE invitations SET status = 'cancelled' WHERE id = ?", c.match(2));
              sendJson(c.res, 200,
                       envelope(invitationJson(c.match(2)), "Invitation cancelled successfully."));
          });

    route("GET", kApi + "dashboard/?", Access::User, [this](Ctx &c) {
        const std::string b = c.who().businessId;
        json business = businessJson(b);
        json out;
        std::vector<std::string> recent;
        {
            std::lock_guard lock(m_db->mutex());
            // The first ten characters of an ISO time are the date, YYYY-MM-DD, which is compared
            // as text with the project's date.
            const std::string today = isoNow().substr(0, 10);
            // 30 days are 2,592,000,000 ms, more than a 32-bit int holds, so the LL is needed.
            const std::string monthAgo = isoFromMs(nowMs() - 30LL * 86400000);
            // Binds the business id first and any further arguments after it, so business_id must
            // be the first placeholder in each statement passed in. No result counts as 0.
            auto count = [&](const std::string &sql, auto... a) {
                return m_db->scalarInt(sql, b, a...).value_or(0);
            };
            // All figures are read under one lock and so describe the same state. A project is
            // upcoming only if its status is "scheduled" and its date is today or later.
            out["event_stats"] = json{
                {"total_events", count("SELECT COUNT(*) FROM projects WHERE business_id = ?")},
                {"upcoming_events", count("SELECT COUNT(*) FROM projects p JOIN statuses s ON s.id "
                                          "= p.status_id WHERE p.business_id = ? "
                                          "AND s.name = 'scheduled' AND p.date >= ?",
                                          today)},
                {"recent_events",
                 count("SELECT COUNT(*) FROM projects WHERE business_id = ? AND created_at >= ?",
                       monthAgo)},
                {"completed_events",
                 count(
                     "SELECT COUNT(*) FROM projects p JOIN statuses s ON s.id = p.status_id WHERE "
                     "p.business_id = ? AND s.name = 'completed'")}};
            // Type 3 is counted as AI and type 2 as selection. The published count runs over all
            // types, so these figures overlap and do not add up to the total.
            out["gallery_stats"] = json{
                {"total_galleries", count("SELECT COUNT(*) FROM galleries WHERE business_id = ?")},
                {"total_photos",
                 count("SELECT COUNT(*) FROM gallery_images WHERE business_id = ?")},
                {"ai_galleries",
                 count("SELECT COUNT(*) FROM galleries WHERE business_id = ? AND type = 3")},
                {"selection_galleries",
                 count("SELECT COUNT(*) FROM galleries WHERE business_id = ? AND type = 2")},
                {"published_galleries",
                 count(
                     "SELECT COUNT(*) FROM galleries WHERE business_id = ? AND is_published = 1")}};
            // seq decides between projects with the same creation time, so the choice of the
            // latest five is stable.
            Stmt s(m_db->handle(), "SELECT id FROM projects WHERE business_id = ? ORDER BY "
                                   "created_at DESC, seq DESC LIMIT 5");
            s.bindAll(b);
            while (s.step())
                recent.push_back(s.text(0));
        }
        // Passes on just these four fields of the business, not the whole record.
        out["business"] = json{{"id", business["id"]},
                               {"name", business["name"]},
                               {"logo", business["logo"]},
                               {"member_count", business["member_count"]}};
        // subscriptionJson returns an empty value when there is no subscription; the dashboard
        // sends that as null, while the billing summary answers "not found".
        json sub = subscriptionJson(b);
        out["subscription"] = sub.empty() ? json(nullptr) : sub;
        json events = json::array();
        for (const auto &id : recent)
            events.push_back(projectJson(id));
        out["recent_events"] = events;
        sendJson(c.res, 200, envelope(out, "Dashboard fetched successfully."));
    });
}

// Registers the read-only billing routes. The plans are the same for everyone, while the
// subscription and the transactions belong to the caller's business.
void Service::routesBilling()
{
    route("GET", kApi + "billing/plans/?", Access::User, [this](Ctx &c) {
        // 10 entries unless asked otherwise, within 1 to 100. The bound on the offset keeps offset
        // + limit far from overflowing 64 bits.
        const int64_t limit = c.queryInt("limit", 10, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::vector<std::string> ids;
        int64_t count = 0;
        {
            std::lock_guard lock(m_db->mutex());
            // Counts all active plans, not just this page, because the link to the next page
            // depends on the total. One lock keeps the count and the page consistent.
            count = m_db->scalarInt("SELECT COUNT(*) FROM plans WHERE is_active = 1").value_or(0);
            Stmt s(m_db->handle(),
                   "SELECT id FROM plans WHERE is_active = 1 ORDER BY position LIMIT ? OFFSET ?");
            s.bindAll(limit, offset);
            while (s.step())
                ids.push_back(s.text(0));
        }
        json results = json::array();
        for (const auto &id : ids)
            results.push_back(planJson(id));
        const std::string base = m_origin + kApi + "billing/plans/";
        // With 25 plans and limit 10, offset 10 links to 20 and 0; at offset 20 the next would be
        // 30, which is not below 25, so it is null. At offset 5 the previous would be -5 and is
        // raised to 0.
        sendJson(c.res, 200,
                 json{{"count", count},
                      {"next", offset + limit < count ? json(pageUrl(base, offset + limit, limit))
                                                      : json(nullptr)},
                      {"previous",
                       offset > 0 ? json(pageUrl(base, std::max<int64_t>(0, offset - limit), limit))
                                  : json(nullptr)},
                      {"results", results}});
    });

    route("GET", kApi + "billing/subscriptions/summary/?", Access::User, [this](Ctx &c) {
        json sub = subscriptionJson(c.who().businessId);
        if (sub.empty())
            notFound("Subscription");
        sendJson(c.res, 200, sub);
    });

    route("GET", kApi + "billing/transactions/?", Access::User, [this](Ctx &c) {
        const int64_t limit = c.queryInt("limit", 10, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::vector<std::string> ids;
        int64_t count = 0;
        {
            std::lock_guard lock(m_db->mutex());
            // The same condition as in the page query below; if the two differed, the paging links
            // would be wrong.
            count = m_db->scalarInt("SELECT COUNT(*) FROM transactions WHERE business_id = ?",
                                    c.who().businessId)
                        .value_or(0);
            // The id settles the order of transactions with the same date. Without it an entry
            // could appear on two pages or on none.
            Stmt s(m_db->handle(), "SELECT id FROM transactions WHERE business_id = ? ORDER BY "
                                   "transaction_date DESC, id LIMIT ? OFFSET ?");
            s.bindAll(c.who().businessId, limit, offset);
            while (s.step())
                ids.push_back(s.text(0));
        }
        json results = json::array();
        for (const auto &id : ids)
            results.push_back(transactionJson(id));
        const std::string base = m_origin + kApi + "billing/transactions/";
        sendJson(c.res, 200,
                 json{{"count", count},
                      {"next", offset + limit < count ? json(pageUrl(base, offset + limit, limit))
                                                      : json(nullptr)},
                      {"previous",
                       offset > 0 ? json(pageUrl(base, std::max<int64_t>(0, offset - limit), limit))
                                  : json(nullptr)},
                      {"results", results}});
    });

    route("GET", kApi + "billing/transactions/" + kId + "/?", Access::User, [this](Ctx &c) {
        {
            // transactionJson is given the id alone, so ownership has to be checked here, or a
            // caller could read the transactions of another business.
            std::lock_guard lock(m_db->mutex());
            if (!m_db->scalarInt("SELECT 1 FROM transactions WHERE id = ? AND business_id = ?",
                                 c.match(1), c.who().businessId))
                notFound("Transaction");
        }
        sendJson(c.res, 200, transactionJson(c.match(1)));
    });
}

// Registers the routes for AI delivery services. A project has at most one service, and the plan
// of the active subscription limits how many a business may have.
void Service::routesAi()
{
    // With limit 5, 3 services give {5, 3, 2} and 7 give {5, 7, 0}; with limit -1, 3 services give
    // {-1, 3, -1}. Without an active subscription the limit is 0, so nothing is left.
    auto aiCounts = [this](const std::string &businessId) {
        // Returns {limit, used, remaining}; a negative limit means unlimited.
        std::lock_guard lock(m_db->mutex());
        const int64_t limit = m_db->scalarInt("SELECT p.ai_photo_sharing_limit FROM subscriptions "
                                              "s JOIN plans p ON p.id = s.plan_id "
                                              "WHERE s.business_id = ? AND s.is_active = 1",
                                              businessId)
                                  .value_or(0);
        // Every service of the business counts, including those past their expiry time.
        const int64_t used =
            m_db->scalarInt("SELECT COUNT(*) FROM ai_services WHERE business_id = ?", businessId)
                .value_or(0);
        return std::array<int64_t, 3>{limit, used,
                                      limit < 0 ? -1 : std::max<int64_t>(0, limit - used)};
    };

    route("GET", kApi + "ai/services/check-availability/?", Access::User, [this, aiCounts](Ctx &c) {
        const std::string projectId = c.query("event_id");
        if (projectId.empty())
            badRequest("event_id: This query key is required.");
        // Must come before the lookup below, which goes by project alone and does not ask whose
        // project it is.
        requireProject(c.who(), projectId);
        std::optional<std::string> serviceId;
        {
            std::lock_guard lock(m_db->mutex());
            serviceId =
                m_db->scalarText("SELECT id FROM ai_services WHERE project_id = ?", projectId);
        }
        const auto [limit, used, remaining] = aiCounts(c.who().businessId);
        // Here "limit" carries what is left, not the plan's total: for a limit of 5 with 3 used it
        // is 2, and -1 means unlimited.
        sendJson(c.res, 200,
                 envelope(json{{"available", limit < 0 || used < limit},
                               {"service_exists", serviceId.has_value()},
                               {"limit", remaining},
                               {"used", used},
                               {"service", serviceId ? aiServiceJson(*serviceId) : json(nullptr)}},
                          "AI availability checked."));
    });

    route("POST", kApi + "ai/services/?", Access::User, [this, aiCounts](Ctx &c) {
        const std::string projectId = reqString(c.body(), "event_id", 64);
        requireProject(c.who(), projectId);
        // Chosen before the row exists, because the QR code contains the registration address with
        // this id.
        const std::string id = security::randomUuid();
        std::string token;
        // The picture is made before the lock is taken, so others need not wait for it. No row
        // points at the folder yet, so each refusal below has to remove it.
        const std::string dir = newMediaDir(token);
        if (!imaging::writeQrPng((fs::path(dir) / "qr.png").string(),
                                 m_origin + "/site/ai/register/" + id + "/")) {
            removeMediaDir(token);
            fail(500, "The QR code could not be made.", "server_error");
        }
        {
            // The check for an existing service, the count and the INSERT share one lock, so two
            // simultaneous requests cannot both take the last place in the plan or both serve the
            // same project.
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            if (m_db->scalarInt("SELECT 1 FROM ai_services WHERE project_id = ?", projectId)) {
                removeMediaDir(token);
                badRequest("This project already has an AI delivery service.", "AI_SERVICE_EXISTS");
            }
            // aiCounts locks the same mutex again on this thread, so this call depends on the
            // mutex being recursive.
            const auto [limit, used, remaining] = aiCounts(c.who().businessId);
            // A negative limit means unlimited and skips the comparison.
            if (limit >= 0 && used >= limit) {
                removeMediaDir(token);
                badRequest("Your plan has no AI photo sharing left.", "AI_LIMIT_REACHED");
            }
            // The service expires after 365 days. The path has the form "/media/<token>/qr.png",
            // which ties the row to the folder made above.
            m_db->exec("INSERT INTO ai_services(id, project_id, business_id, qr_image, created_at, "
                       "expired_at) VALUES(?, ?, ?, ?, ?, ?)",
                       id, projectId, c.who().businessId, "/media/" + token + "/qr.png", isoNow(),
                       isoFromMs(nowMs() + 365LL * 86400000));
            tx.commit();
        }
        sendJson(c.res, 201, envelope(aiServiceJson(id), "AI delivery service activated."));
    });

    // Confirms that the service belongs to the caller's business. The statements after it go by
    // service id alone, so it has to run before them.
    auto requireService = [this](const Caller &who, const std::string &id) {
        std::lock_guard lock(m_db->mutex());
        if (!m_db->scalarInt("SELECT 1 FROM ai_services WHERE id = ? AND business_id = ?", id,
                             who.businessId))
            notFound("AI service");
    };

    route(
        "GET", kApi + "ai/services/" + kId + "/summary/?", Access::User,
        [this, requireService](Ctx &c) {
            requireService(c.who(), c.match(1));
            std::lock_guard lock(m_db->mutex());
            // One statement gathers all the figures, read by position below: 0 faces, 1 scans, 2
            // deliveries, 3 registrations, 4 active registrations, 5 pictures in the project's
            // type 3 galleries. A new column belongs at the end, or these numbers shift.
            Stmt s(
                m_db->handle(),
                "SELECT a.face_count, a.qr_scan_count, a.delivered_count, "
                "(SELECT COUNT(*) FROM ai_registrations r WHERE r.service_id = a.id), "
                "(SELECT COUNT(*) FROM ai_registrations r WHERE r.service_id = a.id AND "
                "r.is_active = 1), "
                "(SELECT COUNT(*) FROM gallery_images gi JOIN galleries g ON g.id = gi.gallery_id "
                " WHERE g.project_id = a.project_id AND g.type = 3) "
                "FROM ai_services a WHERE a.id = ?");
            s.bindAll(c.match(1));
            s.step();
            const int64_t registrations = s.integer(3), delivered = s.integer(2);
            // A percentage with one decimal: 2 deliveries for 3 registrations give 666.67, rounded
            // to 667 and divided to 66.7. Without registrations it is 0.0, which avoids dividing
            // by zero.
            const double rate =
                registrations
                    ? std::round(1000.0 * static_cast<double>(delivered) / registrations) / 10.0
                    : 0.0;
            sendJson(c.res, 200,
                     envelope(json{{"registration_count", registrations},
                                   {"face_count", s.integer(0)},
                                   {"total_images", s.integer(5)},
                                   {"qr_scan_count", s.integer(1)},
                                   {"active_registrations", s.integer(4)},
                                   {"delivered_count", delivered},
                                   {"delivery_rate", rate}},
                              "AI summary fetched."));
        });

    route("GET", kApi + "ai/services/" + kId + "/registrations/?", Access::User,
          [this, requireService](Ctx &c) {
              requireService(c.who(), c.match(1));
              const int64_t limit = c.queryInt("limit", 20, 1, 100),
                            offset = c.queryInt("offset", 0, 0, INT32_MAX);
              // Unlike the lists built from ids, the entries are made straight from the running
              // statement, so the lock is held until the answer is complete.
              std::lock_guard lock(m_db->mutex());
              const int64_t count =
                  m_db->scalarInt("SELECT COUNT(*) FROM ai_registrations WHERE service_id = ?",
                                  c.match(1))
                      .value_or(0);
              // The highest seq comes first. The column order has to match the indexes 0 to 6 used
              // below.
              Stmt s(m_db->handle(),
                     "SELECT id, name, country_code, mobile_number, registered_at, match_count, "
                     "is_active FROM "
                     "ai_registrations WHERE service_id = ? ORDER BY seq DESC LIMIT ? OFFSET ?");
              s.bindAll(c.match(1), limit, offset);
              std::vector<json> results;
              // Empty columns are sent as null and not as "" or 0, so the client can tell a
              // missing match count from a count of zero.
              while (s.step())
                  results.push_back(
                      json{{"id", s.text(0)},
                           {"name", s.isNull(1) ? json(nullptr) : json(s.text(1))},
                           {"country_code", s.isNull(2) ? json(nullptr) : json(s.text(2))},
                           {"mobile_number", s.isNull(3) ? json(nullptr) : json(s.text(3))},
                           {"registered_at", s.text(4)},
                           {"match_count", s.isNull(5) ? json(nullptr) : json(s.integer(5))},
                           {"is_active", s.integer(6) != 0}});
              sendJson(c.res, 200, listPage(results, count, limit, offset));
          });
}

} // namespace pivra
