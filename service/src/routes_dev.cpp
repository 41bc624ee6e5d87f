// Developer endpoints: what clients and guests do, reset, fault injection. Only with --dev.
#include "security.h"
#include "service.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace pivra {

namespace {
// Registers the handlers behind the developer endpoints, all under Access::Dev. They reset the
// data to the seed, queue and clear faults, expire tokens, add selections, registrations and
// projects in bulk, overwrite names, and report uploads and seeded ids. Handlers that use the
// database hold its mutex throughout, and those that write in several steps also open a
// Transaction after taking the mutex and commit just before answering. Input checks rely on
// badRequest, notFound and fail not returning, since the code after them uses the checked values
// directly.
const std::string kId = "([0-9a-fA-F-]{1,64})";
// Turns a seed label into the id used for that record. Callers here count on the same label giving
// the same id each time, so labels must match those used when seeding.
std::string sid(const std::string &label)
{
    return security::uuidFromLabel("pivra-seed:" + label);
}
} // namespace

void Service::routesDev()
{
    route("POST", "/dev/reset/?", Access::Dev, [this](Ctx &c) {
        // Runs before the database mutex is taken, so the lock is not held during this step.
        hashSeedPasswords();
        {
            // Sessions survive a reset: the seeded users keep their ids, so their tokens stay
            // valid.
            struct Token
            {
                std::string hash, kind, user;
                int64_t expires, used;
            };
            std::vector<Token> tokens;
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            {
                // The inner scope ends the statement before clearAll() changes the tables it reads
                // from.
                Stmt s(m_db->handle(),
                       "SELECT token_hash, kind, user_id, expires_at, used FROM tokens");
                while (s.step())
                    tokens.push_back({s.text(0), s.text(1), s.text(2), s.integer(3), s.integer(4)});
            }
            clearAll();
            seedDemo();
            // Tokens go back only after seeding, once their users exist again. A token whose user
            // is not part of the seed, such as an account added later, is dropped.
            for (const auto &t : tokens)
                if (m_db->scalarInt("SELECT 1 FROM users WHERE id = ?", t.user))
                    m_db->exec("INSERT INTO tokens(token_hash, kind, user_id, expires_at, used) "
                               "VALUES(?, ?, ?, ?, ?)",
                               t.hash, t.kind, t.user, t.expires, t.used);
            tx.commit();
        }
        // Files that no record points at any more go; the demo pictures keep their names.
        std::set<std::string> keep;
        {
            std::lock_guard lock(m_db->mutex());
            // Builds the set of folder names still in use. SQLite's substr counts from 1 and
            // "/media/" is 7 characters long, so position 8 is where the token starts:
            // "/media/<token>/large.jpg" gives the 32 characters of the token. A new column that
            // points at media must be added to this UNION, or the loop below removes its files.
            Stmt s(m_db->handle(),
                   "SELECT media_token FROM gallery_images UNION SELECT substr(cover_image, 8, 32) "
                   "FROM projects "
                   "WHERE cover_image IS NOT NULL UNION SELECT substr(logo, 8, 32) FROM businesses "
                   "WHERE logo IS NOT "
                   "NULL UNION SELECT substr(watermark, 8, 32) FROM businesses WHERE watermark IS "
                   "NOT NULL UNION "
                   "SELECT substr(qr_image, 8, 32) FROM ai_services WHERE qr_image IS NOT NULL");
            while (s.step())
                keep.insert(s.text(0));
        }
        // Passing an error code makes a folder that cannot be opened give an empty loop instead of
        // an exception, so the reset still answers.
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(m_mediaDir, ec))
            if (!keep.count(entry.path().filename().string()))
                removeMediaDir(entry.path().filename().string());
        for (const auto &entry : fs::directory_iterator(m_uploadDir, ec))
            fs::remove(entry.path(), ec);
        {
            // The flag changes under the mutex and the notify follows, so a thread that tests the
            // flag under the same mutex cannot miss the change between its test and its wait.
            std::lock_guard l(m_wakeMutex);
            m_workPending = true;
        }
        m_wake.notify_all();
        sendJson(c.res, 200, json{{"result", true}, {"message", "Data reset to the demo seed."}});
    });

    route("POST", "/dev/faults/?", Access::Dev, [this](Ctx &c) {
        json b = c.body();
        Fault f;
        f.patternText = reqString(b, "path", 500);
        try {
            // Compiled here so that a malformed pattern is refused with this request, before it
            // can enter the list.
            f.pattern = std::regex(f.patternText, std::regex::ECMAScript);
        } catch (const std::regex_error &) {
            badRequest("path: Not a valid regular expression.");
        }
        // The method is stored in upper case, so "post" and "POST" give the same fault.
        if (auto m = optString(b, "method", 10)) {
            f.method = *m;
            std::transform(f.method.begin(), f.method.end(), f.method.begin(), ::toupper);
        }
        // In these optional fields an explicit null counts as absent and leaves the default of
        // Fault in place. The range is checked on the 64-bit value, before it is narrowed to int.
        if (b.contains("status") && !b["status"].is_null()) {
            const int64_t s = reqInt(b, "status");
            if (s < 100 || s > 599)
                badRequest("status: Must be an HTTP status between 100 and 599.");
            f.status = static_cast<int>(s);
        }
        if (b.contains("body") && !b["body"].is_null())
            f.body = b["body"];
        // Milliseconds, from 0 up to 120000, which is two minutes.
        if (b.contains("delay_ms") && !b["delay_ms"].is_null()) {
            const int64_t d = reqInt(b, "delay_ms");
            if (d < 0 || d > 120000)
                badRequest("delay_ms: Must be between 0 and 120000.");
            f.delayMs = static_cast<int>(d);
        }
        if (b.contains("drop") && !b["drop"].is_null())
            f.drop = reqBool(b, "drop");
        if (b.contains("count") && !b["count"].is_null()) {
            const int64_t n = reqInt(b, "count");
            if (n < 1 || n > 100000)
                badRequest("count: Must be at least 1.");
            f.remaining = static_cast<int>(n);
        }
        // A fault with only a path, method or count would have no effect, so it is refused. A
        // delay of 0 counts as no delay.
        if (!f.status && !f.body && !f.drop && f.delayMs == 0)
            badRequest("Give at least one of status, body, delay_ms or drop.");
        // Taken only once the fault is complete. The size in the answer is read under the same
        // lock, so it includes this fault and any added earlier that are still listed.
        std::lock_guard lock(m_faultMutex);
        m_faults.push_back(f);
        sendJson(c.res, 201, json{{"result", true}, {"faults", m_faults.size()}});
    });

    route("DELETE", "/dev/faults/?", Access::Dev, [this](Ctx &c) {
        std::lock_guard lock(m_faultMutex);
        m_faults.clear();
        sendJson(c.res, 200, json{{"result", true}, {"faults", 0}});
    });

    route("POST", "/dev/tokens/expire/?", Access::Dev, [this](Ctx &c) {
        std::lock_guard lock(m_db->mutex());
        // Moves the expiry to 1 ms in the past, so both a "<" and a "<=" comparison see the token
        // as expired. At time 1000 a token due at 5000 becomes 999, while one that ended at 900 is
        // left alone and not counted. Tokens of other kinds keep their expiry.
        const int n =
            m_db->exec("UPDATE tokens SET expires_at = ? WHERE kind = 'access' AND expires_at > ?",
                       nowMs() - 1, nowMs());
        sendJson(c.res, 200, json{{"result", true}, {"expired", n}});
    });

    // kId is the first capture group of the path, read back with c.match(1). It accepts 1 to 64
    // hex digits or hyphens, so other ids do not match the route.
    route("POST", "/dev/galleries/" + kId + "/selections/?", Access::Dev, [this](Ctx &c) {
        const std::string galleryId = c.match(1);
        json b = c.body();
        // On a body that is not a JSON object, find gives end(), so that case is refused by the
        // same check as a missing key.
        auto it = b.find("image_ids");
        if (it == b.end() || !it->is_array() || it->empty())
            badRequest("image_ids: Give a non-empty list of image ids.");
        std::lock_guard lock(m_db->mutex());
        Transaction tx(*m_db);
        // An unknown gallery falls back to 0, so it gets the same answer as a gallery of another
        // type.
        if (m_db->scalarInt("SELECT type FROM galleries WHERE id = ?", galleryId).value_or(0) != 2)
            notFound("Photo selection");
        Stmt s(m_db->handle(), "SELECT max_selections, is_locked, auto_lock FROM photo_selections "
                               "WHERE gallery_id = ?");
        s.bindAll(galleryId);
        if (!s.step())
            notFound("Photo selection");
        const int64_t max = s.integer(0);
        const bool locked = s.integer(1) != 0, autoLock = s.integer(2) != 0;
        // Checked before the first insert, so a locked gallery is refused without any write.
        if (locked)
            fail(409, "This gallery is locked and takes no new selections.", "GALLERY_LOCKED");
        // Ids are checked and stored one at a time. If the third is bad, the first two are already
        // inserted, but the handler ends before tx.commit().
        for (const auto &v : *it) {
            if (!v.is_string())
                badRequest("image_ids: Each id must be text.");
            if (!m_db->scalarInt("SELECT 1 FROM gallery_images WHERE id = ? AND gallery_id = ?",
                                 v.get<std::string>(), galleryId))
                badRequest("image_ids: " + v.get<std::string>() +
                           " is not an image of this gallery.");
            // OR IGNORE skips a row that conflicts with a stored one instead of raising an error,
            // so the row already there keeps its selected_at.
            m_db->exec("INSERT OR IGNORE INTO selections(gallery_id, image_id, selected_at) "
                       "VALUES(?, ?, ?)",
                       galleryId, v.get<std::string>(), isoNow());
        }
        // Counted after the inserts so that earlier selections are included and skipped rows are
        // not. With a limit of 10 and 8 stored, three new images make 11 and are refused; if one
        // of them was already stored, the total is 10 and passes.
        const int64_t total =
            m_db->scalarInt("SELECT COUNT(*) FROM selections WHERE gallery_id = ?", galleryId)
                .value_or(0);
        if (total > max)
            badRequest("At most " + std::to_string(max) + " images may be selected.",
                       "MAX_SELECTIONS_EXCEEDED");
        // Locking follows any accepted request, even one below the limit, so the next call for
        // this gallery gets the 409 above.
        if (autoLock)
            m_db->exec(
                "UPDATE photo_selections SET is_locked = 1, updated_at = ? WHERE gallery_id = ?",
                isoNow(), galleryId);
        tx.commit();
        // The gallery was unlocked on entry, so autoLock alone tells whether it is locked now.
        sendJson(c.res, 200, json{{"result", true}, {"selected", total}, {"is_locked", autoLock}});
    });

    route("POST", "/dev/ai/" + kId + "/registrations/?", Access::Dev, [this](Ctx &c) {
        const std::string serviceId = c.match(1);
        const int64_t count = reqInt(c.body(), "count");
        if (count < 1 || count > 1000)
            badRequest("count: Must be between 1 and 1000.");
        std::lock_guard lock(m_db->mutex());
        Transaction tx(*m_db);
        if (!m_db->scalarInt("SELECT 1 FROM ai_services WHERE id = ?", serviceId))
            notFound("AI service");
        // Numbering continues from the highest seq of this service, or starts at 1 when it has no
        // registrations, so repeated calls do not reuse numbers.
        int64_t seq =
            m_db->scalarInt(
                    "SELECT COALESCE(MAX(seq), 0) FROM ai_registrations WHERE service_id = ?",
                    serviceId)
                .value_or(0);
        for (int64_t i = 0; i < count; ++i) {
            ++seq;
            // The name and number both come from seq: 7 gives "Guest 7" and "9700000007". The LL
            // suffix keeps the sum in 64 bits. The insert names no columns, so its values must
            // follow the column order of the table.
            m_db->exec("INSERT INTO ai_registrations VALUES(?, ?, ?, '91', ?, ?, 0, 1, ?)",
                       security::randomUuid(), serviceId, "Guest " + std::to_string(seq),
                       std::to_string(9700000000LL + seq), isoNow(), seq);
        }
        // The scan counter grows by the same count as the registrations, as if each guest had
        // scanned once.
        m_db->exec("UPDATE ai_services SET qr_scan_count = qr_scan_count + ? WHERE id = ?", count,
                   serviceId);
        const int64_t total =
            m_db->scalarInt("SELECT COUNT(*) FROM ai_registrations WHERE service_id = ?", serviceId)
                .value_or(0);
        tx.commit();
        sendJson(c.res, 200, json{{"result", true}, {"registration_count", total}});
    });

    // Texts longer than the API takes (a project's title and venue, a folder's name), stored as
    // given: what the app must still lay out if another client or a later service sends them.
    route("PATCH", "/dev/projects/" + kId + "/?", Access::Dev, [this](Ctx &c) {
        const std::string projectId = c.match(1);
        const json b = c.body();
        std::lock_guard lock(m_db->mutex());
        Transaction tx(*m_db);
        if (!m_db->scalarInt("SELECT 1 FROM projects WHERE id = ?", projectId))
            notFound("Project");
        // Column names cannot be bound as parameters, so they are joined into the SQL. They come
        // only from this fixed list, while the text from the request is bound. A key without a
        // value leaves its column unchanged.
        for (const char *key : {"title", "venue", "venue_address"}) {
            if (const auto text = optString(b, key, 100000))
                m_db->exec(std::string("UPDATE projects SET ") + key + " = ? WHERE id = ?", *text,
                           projectId);
        }
        tx.commit();
        sendJson(c.res, 200, json{{"result", true}});
    });
    route("PATCH", "/dev/galleries/" + kId + "/?", Access::Dev, [this](Ctx &c) {
        const std::string galleryId = c.match(1);
        const std::string name = reqString(c.body(), "name", 100000);
        std::lock_guard lock(m_db->mutex());
        m_db->exec("UPDATE galleries SET name = ? WHERE id = ?", name, galleryId);
        // SQLite counts matched rows even when the new name equals the old one, so 0 means the id
        // is unknown. The count belongs to the last write on the connection, so the mutex must
        // stay held between the two calls.
        if (m_db->changes() == 0)
            notFound("Gallery");
        sendJson(c.res, 200, json{{"result", true}});
    });

    // Many projects for the demo studio (benchmarks of long lists): copies of its projects,
    // each with a cover of its own taken from the demo pictures.
    route("POST", "/dev/projects/?", Access::Dev, [this](Ctx &c) {
        const int64_t count = reqInt(c.body(), "count");
        if (count < 1 || count > 1000)
            badRequest("count: Must be between 1 and 1000.");
        const std::string business = sid("business:demo");
        std::lock_guard lock(m_db->mutex());
        Transaction tx(*m_db);
        std::vector<std::string> models, covers;
        {
            // Copies from earlier calls belong to the same business and are picked up here too, so
            // a later call can copy a copy and add a second number to its title.
            Stmt s(m_db->handle(), "SELECT id FROM projects WHERE business_id = ? ORDER BY seq");
            s.bindAll(business);
            while (s.step())
                models.push_back(s.text(0));
        }
        {
            Stmt s(
                m_db->handle(),
                "SELECT media_token FROM gallery_images WHERE business_id = ? ORDER BY seed_index");
            s.bindAll(business);
            while (s.step())
                covers.push_back("/media/" + s.text(0) + "/large.jpg");
        }
        // Also keeps the modulo operations below from dividing by zero.
        if (models.empty() || covers.empty())
            notFound("demo project");
        // The highest seq is taken over the projects of all businesses, while the total in the
        // answer counts only the demo business.
        int64_t seq = m_db->scalarInt("SELECT COALESCE(MAX(seq), 0) FROM projects").value_or(0);
        for (int64_t i = 0; i < count; ++i) {
            ++seq;
            const size_t n = static_cast<size_t>(i);
            // Copies a row inside the database, replacing only id, title, cover and seq. Models
            // and covers are cycled separately: with 20 models and 30 covers, i = 20 takes model 0
            // again but cover 20. Covers repeat once count exceeds their number. seq is bound
            // twice, as text for the title suffix and as a number for its column.
            m_db->exec(
                "INSERT INTO projects(id, business_id, title, event_type_id, status_id, date, "
                "venue, venue_address, city, note, cover_image, gallery_pin, "
                "photo_selection_pin, duration, names_json, created_at, updated_at, seq) "
                "SELECT ?, business_id, title || ' ' || ?, event_type_id, status_id, date, "
                "venue, venue_address, city, note, ?, gallery_pin, photo_selection_pin, "
                "duration, names_json, created_at, updated_at, ? FROM projects WHERE id = ?",
                security::randomUuid(), std::to_string(seq), covers[n % covers.size()], seq,
                models[n % models.size()]);
        }
        const int64_t total =
            m_db->scalarInt("SELECT COUNT(*) FROM projects WHERE business_id = ?", business)
                .value_or(0);
        tx.commit();
        sendJson(c.res, 200, json{{"result", true}, {"project_count", total}});
    });

    route("GET", "/dev/uploads/?", Access::Dev, [this](Ctx &c) {
        const std::string galleryId = c.query("gallery_id");
        if (galleryId.empty())
            badRequest("gallery_id: This query key is required.");
        std::lock_guard lock(m_db->mutex());
        // Gives one entry per file name with its number of upload rows, so a count of 2 shows that
        // the same name was uploaded twice. The states are joined into the SQL as they are, so
        // callers must pass quoted literals and never request text.
        auto list = [&](const std::string &states) {
            json out = json::array();
            Stmt s(m_db->handle(),
                   "SELECT file_name, COUNT(*) FROM uploads WHERE gallery_id = ? AND state IN (" +
                       states + ") GROUP BY file_name ORDER BY file_name");
            s.bindAll(galleryId);
            while (s.step())
                out.push_back(json{{"file_name", s.text(0)}, {"count", s.integer(1)}});
            return out;
        };
        // Both lists are built under one lock, so they describe the same moment. Verified uploads
        // appear in "puts" as well, and uploads in states not named here appear in neither.
        sendJson(c.res, 200,
                 json{{"puts", list("'uploaded','processing','verified','rejected'")},
                      {"verified", list("'verified'")}});
    });

    // Works the ids out from their labels without reading the database, so the answer is the same
    // before and after a reset and does not prove that a record still exists.
    route("GET", "/dev/state/?", Access::Dev, [this](Ctx &c) {
        json projects = json::array();
        // Covers labels project:0 to project:19; this range has to agree with the projects the
        // seed creates.
        for (int i = 0; i < 20; ++i)
            projects.push_back(sid("project:" + std::to_string(i)));
        sendJson(c.res, 200,
                 json{{"business_id", sid("business:demo")},
                      {"user_id", sid("user:demo")},
                      {"demo_email", demoEmail()},
                      {"project_ids", projects},
                      {"wedding_project_id", sid("project:0")},
                      {"digital_gallery_id", sid("gallery:highlights")},
                      {"photo_selection_gallery_id", sid("gallery:album")},
                      {"ai_gallery_id", sid("gallery:guests")},
                      {"small_gallery_id", sid("gallery:party")},
                      {"empty_selection_gallery_id", sid("gallery:party-picks")},
                      {"ai_service_id", sid("ai:wedding")},
                      {"project_without_ai_id", sid("project:1")},
                      {"other_business_id", sid("business:other")},
                      {"other_email", otherEmail()},
                      {"other_project_id", sid("project:other")},
                      {"other_gallery_id", sid("gallery:other")},
                      {"other_selection_gallery_id", sid("gallery:other-picks")},
                      {"other_image_id", sid("image:other:0")},
                      {"member_ids",
                       {{"admin", sid("member:demo")},
                        {"manager", sid("member:priya")},
                        {"member", sid("member:rohan")},
                        {"viewer", sid("member:sara")}}},
                      {"invitation_ids",
                       {{"pending", sid("invitation:pending")},
                        {"accepted", sid("invitation:accepted")},
                        {"declined", sid("invitation:declined")},
                        {"expired", sid("invitation:expired")},
                        {"cancelled", sid("invitation:cancelled")}}},
                      {"transaction_id", sid("transaction:0")}});
    });
}

} // namespace pivra
