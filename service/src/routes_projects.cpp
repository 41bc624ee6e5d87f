/*
 * Serves projects and the galleries inside them, along with the lists of statuses and event types
 * that a project's form refers to. Creating and fully updating a project share one reader for the
 * body, while a partial update writes just the fields it is given. A project created without a
 * title gets one composed from the names its event type asks for. Deletes collect media tokens
 * inside a transaction and release them after the commit. Handlers hold the database mutex around
 * their SQL, so reads that belong together and numbers taken from MAX(seq) stay consistent.
 */
#include "imaging.h"
#include "security.h"
#include "service.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace pivra {

namespace {
const std::string kApi = "/api/v5/";
// Only hex digits and dashes match, so fixed paths such as events/types or events/galleries are
// not mistaken for a project id, whatever the order of registration.
const std::string kId = "([0-9a-fA-F-]{1,64})";

// Accepts YYYY-MM-DD, optionally followed by T, a time and a zone. The month must be 01 to 12 and
// the day 01 to 31; the time part is only checked for digits, colons and dots.
bool validDate(const std::string &d)
{
    // Static, because compiling a regex is slow; it is built on the first call and then shared.
    static const std::regex re(
        R"(^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])(T[0-9:.]+(Z|[+-]\d{2}:?\d{2})?)?$)");
    return std::regex_match(d, re);
}

// Returns the names object after checking it, or an empty object when it is missing or null, so
// callers can dump or search the result without a test of their own.
json readNames(const json &b)
{
    auto it = b.find("names");
    if (it == b.end() || it->is_null())
        return json::object();
    if (!it->is_object())
        badRequest("names: Expected an object.");
    if (it->size() > 50)
        badRequest("names: Too many entries.");
    // Numbers and nulls are let through besides text; composeTitle turns numbers into text and
    // skips nulls.
    for (auto &[k, v] : it->items()) {
        if (k.size() > 100 || !(v.is_string() || v.is_number() || v.is_null()))
            badRequest("names: Each name must be text.");
        if (v.is_string() && v.get<std::string>().size() > 200)
            badRequest("names: Ensure each name has no more than 200 characters.");
    }
    return *it;
}

} // namespace

// Builds a title in three steps, each used only if the one before gave nothing: the names the
// event type lists, then event_name, then the event type's own name with the date.
std::string Service::composeTitle(int64_t eventTypeId, const json &names,
                                  const std::optional<std::string> &date)
{
    // The service names a new project after the people the event type asks for.
    std::lock_guard lock(m_db->mutex());
    // Used when the event type is unknown or has no separation text.
    std::string separation =
        m_db->scalarText("SELECT separation FROM event_types WHERE id = ?", eventTypeId)
            .value_or(" & ");
    std::vector<std::string> parts;
    // Fields without a position count as 0 and so come first beside real zeros; the id settles
    // ties, which keeps the title the same from one call to the next.
    Stmt f(m_db->handle(), "SELECT field_name FROM name_fields WHERE event_type_id = ? ORDER BY "
                           "COALESCE(position, 0), id");
    f.bindAll(eventTypeId);
    // Null and other kinds of value become empty text, which the callers below treat as no name
    // given.
    auto textOf = [](const json &v) -> std::string {
        if (v.is_string())
            return v.get<std::string>();
        if (v.is_number())
            return v.dump();
        return "";
    };
    // Follows the event type's field order, not the order in the request, and ignores names the
    // event type does not list.
    while (f.step()) {
        auto it = names.find(f.text(0));
        if (it != names.end()) {
            std::string t = textOf(*it);
            // A name of nothing but spaces is left out; otherwise the title would show a separator
            // with nothing beside it.
            if (t.find_first_not_of(' ') != std::string::npos)
                parts.push_back(t);
        }
    }
    std::string title;
    // The separator goes in front of every part but the first: Anna and Ben with " & " give "Anna
    // & Ben", and Anna alone stays "Anna".
    for (size_t i = 0; i < parts.size(); ++i)
        title += (i ? separation : "") + parts[i];
    if (title.empty() && names.contains("event_name"))
        title = textOf(names["event_name"]);
    // Also catches an event_name made only of spaces, since that text is not empty but would show
    // as a blank title.
    if (title.find_first_not_of(' ') == std::string::npos) {
        title =
            m_db->scalarText("SELECT event_type_name FROM event_types WHERE id = ?", eventTypeId)
                .value_or("Project");
        // The first ten characters are the YYYY-MM-DD part, so a time of day never gets into the
        // title.
        if (date)
            title += " " + date->substr(0, 10);
    }
    return title;
}

void Service::routesProjects()
{
    route("GET", kApi + "events/?", Access::User, [this](Ctx &c) {
        const int64_t limit = c.queryInt("limit", 10, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::vector<std::string> ids;
        int64_t count = 0;
        {
            // One lock for the count and the page, so that a project added or removed in between
            // cannot make them disagree.
            std::lock_guard lock(m_db->mutex());
            count = m_db->scalarInt("SELECT COUNT(*) FROM projects WHERE business_id = ?",
                                    c.who().businessId)
                        .value_or(0);
            // seq decides between projects with the same created_at; without it, rows could repeat
            // or go missing from one page to the next.
            Stmt s(m_db->handle(), "SELECT id FROM projects WHERE business_id = ? ORDER BY "
                                   "created_at DESC, seq DESC LIMIT ? OFFSET ?");
            s.bindAll(c.who().businessId, limit, offset);
            while (s.step())
                ids.push_back(s.text(0));
        }
        std::vector<json> results;
        for (const auto &id : ids)
            results.push_back(projectJson(id));
        sendJson(c.res, 200, listPage(results, count, limit, offset));
    });

    route("GET", kApi + "events/statuses/?", Access::User, [this](Ctx &c) {
        const int64_t limit = c.queryInt("limit", 20, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        // Held to the end of the handler because the total is read only when the answer is put
        // together.
        std::lock_guard lock(m_db->mutex());
        std::vector<json> results;
        Stmt s(m_db->handle(), "SELECT id, name FROM statuses ORDER BY id LIMIT ? OFFSET ?");
        s.bindAll(limit, offset);
        while (s.step())
            results.push_back(json{{"id", s.integer(0)}, {"name", s.text(1)}});
        sendJson(c.res, 200,
                 listPage(results, m_db->scalarInt("SELECT COUNT(*) FROM statuses").value_or(0),
                          limit, offset));
    });

    route("GET", kApi + "events/types/?", Access::User, [this](Ctx &c) {
        const int64_t limit = c.queryInt("limit", 100, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::lock_guard lock(m_db->mutex());
        // Ids are collected first and eventTypeJson is called afterwards, so the listing query has
        // been read to its end before further work per type starts.
        std::vector<int64_t> ids;
        Stmt s(m_db->handle(), "SELECT id FROM event_types ORDER BY id LIMIT ? OFFSET ?");
        s.bindAll(limit, offset);
        while (s.step())
            ids.push_back(s.integer(0));
        std::vector<json> results;
        for (auto id : ids)
            results.push_back(eventTypeJson(id));
        sendJson(c.res, 200,
                 listPage(results, m_db->scalarInt("SELECT COUNT(*) FROM event_types").value_or(0),
                          limit, offset));
    });

    // Create and full update share their reading of the form's body.
    struct ProjectForm
    {
        // An empty optional means the field was not given. What follows from that differs:
        // creating requires or fills it, and a full update keeps the stored value.
        std::optional<int64_t> eventType;
        std::optional<int64_t> status;
        std::optional<std::string> date, venue, venueAddress, note, title;
        json names;
    };
    // Reads and checks the whole body before anything is written, so a bad field leaves the
    // project as it was. The creating flag decides whether a missing type, status or title is an
    // error, a default or left alone.
    auto readForm = [this](const json &b, bool creating) {
        // A full update without a type or status keeps the project's own.
        ProjectForm f{};
        // Taken here for the lookups of event type and status. It is released on return, so the
        // caller locks again for its own write.
        std::lock_guard lock(m_db->mutex());
        f.eventType = optIntOrDigits(b, "event_type");
        if (!f.eventType && creating)
            badRequest("event_type: This field is required.");
        if (f.eventType && !m_db->scalarInt("SELECT 1 FROM event_types WHERE id = ?", *f.eventType))
            badRequest("event_type: Invalid event type \"" + std::to_string(*f.eventType) + "\".");
        f.status = optIntOrDigits(b, "status");
        // The default goes through the same lookup as a given status, so creating fails with a
        // message if status 1 is not in the table.
        if (!f.status && creating)
            f.status = 1;
        if (f.status && !m_db->scalarInt("SELECT 1 FROM statuses WHERE id = ?", *f.status))
            badRequest("status: Invalid status \"" + std::to_string(*f.status) + "\".");
        f.date = optString(b, "date", 40);
        if (f.date && !f.date->empty() && !validDate(*f.date))
            badRequest("date: Date has wrong format. Use YYYY-MM-DD.");
        // An empty text means no date and is stored as such, not as an empty string.
        if (f.date && f.date->empty())
            f.date.reset();
        f.venue = optString(b, "venue", 200);
        f.venueAddress = optString(b, "venue_address", 500);
        f.note = optString(b, "note", 5000);
        f.names = readNames(b);
        f.title = optString(b, "title", 200);
        // When creating, a blank title counts as not given and one is composed. A full update has
        // no such step, so it refuses the blank.
        if (f.title && f.title->find_first_not_of(' ') == std::string::npos) {
            if (!creating)
                badRequest("title: This field may not be blank.");
            f.title.reset();
        }
        return f;
    };

    route("POST", kApi + "events/?", Access::User, [this, readForm](Ctx &c) {
        ProjectForm f = readForm(c.body(), true);
        // The event type can be dereferenced because readForm has already refused a new project
        // without one. The call stands before the lock below, as composeTitle takes the mutex
        // itself.
        const std::string title = f.title ? *f.title : composeTitle(*f.eventType, f.names, f.date);
        const std::string id = security::randomUuid();
        {
            std::lock_guard lock(m_db->mutex());
            const std::string now = isoNow();
            // The highest number so far plus one, or 1 in an empty table. It is read under the
            // same lock as the insert, so two new projects cannot get the same value.
            const int64_t seq =
                m_db->scalarInt("SELECT COALESCE(MAX(seq), 0) + 1 FROM projects").value_or(1);
            // The values must stay in the order of the column list. The two pins are drawn
            // separately from 1000 to 9999, so each has four digits and no leading zero.
            m_db->exec("INSERT INTO projects(id, business_id, title, event_type_id, status_id, "
                       "date, venue, venue_address, note, "
                       "gallery_pin, photo_selection_pin, names_json, created_at, updated_at, seq) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       id, c.who().businessId, title, f.eventType, f.status, f.date,
                       f.venue.value_or(""), f.venueAddress.value_or(""), f.note.value_or(""),
                       security::randomInt(1000, 9999), security::randomInt(1000, 9999),
                       f.names.dump(), now, now, seq);
        }
        sendJson(c.res, 201, projectJson(id));
    });

    route("GET", kApi + "events/" + kId + "/?", Access::User, [this](Ctx &c) {
        requireProject(c.who(), c.match(1));
        sendJson(c.res, 200, projectJson(c.match(1)));
    });

    // Replaces the form as a whole: a venue, address or note left out becomes empty, a missing
    // date is cleared and missing names become an empty object.
    route("PUT", kApi + "events/" + kId + "/?", Access::User, [this, readForm](Ctx &c) {
        const std::string id = c.match(1);
        requireProject(c.who(), id);
        ProjectForm f = readForm(c.body(), false);
        {
            std::lock_guard lock(m_db->mutex());
            // COALESCE keeps the stored title, type and status where the form had none. This needs
            // an empty optional to be bound as NULL.
            m_db->exec(
                "UPDATE projects SET title = COALESCE(?, title), "
                "event_type_id = COALESCE(?, event_type_id), status_id = COALESCE(?, status_id), "
                "date = ?, venue = ?, "
                "venue_address = ?, note = ?, names_json = ?, updated_at = ? WHERE id = ?",
                f.title, f.eventType, f.status, f.date, f.venue.value_or(""),
                f.venueAddress.value_or(""), f.note.value_or(""), f.names.dump(), isoNow(), id);
        }
        sendJson(c.res, 200, projectJson(id));
    });

    // Takes two kinds of body: a multipart form replaces the cover image and nothing else, and
    // JSON changes the fields it names.
    route("PATCH", kApi + "events/" + kId + "/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireProject(c.who(), id);
        if (c.req.is_multipart_form_data()) {
            if (!c.req.has_file("cover_image") ||
                c.req.get_file_value("cover_image").filename.empty())
                badRequest("cover_image: No file was submitted.");
            const auto file = c.req.get_file_value("cover_image");
            std::string token;
            // Each cover gets a directory of its own, so the old file stays in place until the row
            // points to the new one, and the address changes with every upload.
            const std::string dir = newMediaDir(token);
            auto stored = imaging::storeNormalised(
                file.content, (fs::path(dir) / "cover.jpg").string(), 2048, false);
            // The directory already exists at this point, so it has to be removed before the error
            // leaves the handler.
            if (!stored) {
                removeMediaDir(token);
                badRequest("cover_image: Upload a valid image. The file you uploaded was either "
                           "not an image or a corrupted image.");
            }
            std::optional<std::string> old;
            {
                std::lock_guard lock(m_db->mutex());
                // Read under the same lock as the update, so two uploads at once cannot both take
                // the same old cover for the one they replaced.
                old = m_db->scalarText("SELECT cover_image FROM projects WHERE id = ?", id);
                m_db->exec("UPDATE projects SET cover_image = ?, updated_at = ? WHERE id = ?",
                           "/media/" + token + "/cover.jpg", isoNow(), id);
            }
            // A cover is stored as "/media/", 7 characters, then the token, then "/cover.jpg".
            // substr(7, 32) cuts out the token, and since 7 + 32 + 1 is 40, a longer text is sure
            // to hold all of it.
            if (old && old->size() > 40)
                releaseMedia({old->substr(7, 32)});
            sendJson(c.res, 200, projectJson(id));
            return;
        }
        json b = c.body();
        std::lock_guard lock(m_db->mutex());
        // Fields are checked and written one after another, so the transaction is what makes the
        // request all or nothing: a bad date undoes a title already updated.
        Transaction tx(*m_db);
        bool changed = false;
        if (b.contains("title")) {
            m_db->exec("UPDATE projects SET title = ? WHERE id = ?", reqString(b, "title", 200),
                       id);
            changed = true;
        }
        if (b.contains("status")) {
            // A key that is present but null is an error here, unlike in a full update, where a
            // missing status keeps the old one.
            auto status = optIntOrDigits(b, "status");
            if (!status)
                badRequest("status: This field may not be null.");
            if (!m_db->scalarInt("SELECT 1 FROM statuses WHERE id = ?", *status))
                badRequest("status: Invalid status \"" + std::to_string(*status) + "\".");
            m_db->exec("UPDATE projects SET status_id = ? WHERE id = ?", *status, id);
            changed = true;
        }
        if (b.contains("event_type")) {
            auto type = optIntOrDigits(b, "event_type");
            if (!type || !m_db->scalarInt("SELECT 1 FROM event_types WHERE id = ?", *type))
                badRequest("event_type: Invalid event type.");
            m_db->exec("UPDATE projects SET event_type_id = ? WHERE id = ?", *type, id);
            changed = true;
        }
        for (const char *key : {"venue", "venue_address", "city", "note"}) {
            if (b.contains(key)) {
                // A column name cannot be a bound parameter, so it is joined into the SQL. It
                // comes from the fixed list above and not from the request, and has to stay that
                // way.
                m_db->exec(std::string("UPDATE projects SET ") + key + " = ? WHERE id = ?",
                           optString(b, key, 5000), id);
                changed = true;
            }
        }
        if (b.contains("date")) {
            // Null clears the date. An empty string does not match the date pattern and is
            // refused, whereas the full update reads it as no date.
            auto d = optString(b, "date", 40);
            if (d && !validDate(*d))
                badRequest("date: Date has wrong format. Use YYYY-MM-DD.");
            m_db->exec("UPDATE projects SET date = ? WHERE id = ?", d, id);
            changed = true;
        }
        if (b.contains("names")) {
            m_db->exec("UPDATE projects SET names_json = ? WHERE id = ?", readNames(b).dump(), id);
            changed = true;
        }
        // Reached when the body names none of the known fields, so a misspelt key gets an error
        // and not a success that changed nothing.
        if (!changed)
            badRequest("No field to change was given.");
        // Done once at the end and inside the transaction, so the time moves only if the changes
        // are kept.
        m_db->exec("UPDATE projects SET updated_at = ? WHERE id = ?", isoNow(), id);
        tx.commit();
        sendJson(c.res, 200, projectJson(id));
    });

    route("DELETE", kApi + "events/" + kId + "/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireProject(c.who(), id);
        std::vector<std::string> tokens;
        {
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            std::vector<std::string> images;
            // Images are linked to a project only through their gallery, so they must be looked up
            // before the galleries are deleted.
            Stmt s(m_db->handle(), "SELECT gi.id FROM gallery_images gi JOIN galleries g ON g.id = "
                                   "gi.gallery_id WHERE g.project_id = ?");
            s.bindAll(id);
            while (s.step())
                images.push_back(s.text(0));
            deleteImages(images, tokens);
            // Tokens are read before their rows go. The length test and the cut are the same as
            // for replacing a cover.
            if (auto cover = m_db->scalarText("SELECT cover_image FROM projects WHERE id = ?", id);
                cover && cover->size() > 40)
                tokens.push_back(cover->substr(7, 32));
            if (auto qr =
                    m_db->scalarText("SELECT qr_image FROM ai_services WHERE project_id = ?", id);
                qr && qr->size() > 40)
                tokens.push_back(qr->substr(7, 32));
            // The order matters from here on: rows found through a subquery go before the rows
            // that subquery reads. Registrations need ai_services, and selections and uploads need
            // galleries.
            m_db->exec("DELETE FROM ai_registrations WHERE service_id IN (SELECT id FROM "
                       "ai_services WHERE project_id = ?)",
                       id);
            m_db->exec("DELETE FROM ai_services WHERE project_id = ?", id);
            m_db->exec("DELETE FROM photo_selections WHERE gallery_id IN (SELECT id FROM galleries "
                       "WHERE project_id = ?)",
                       id);
            m_db->exec("DELETE FROM uploads WHERE gallery_id IN (SELECT id FROM galleries WHERE "
                       "project_id = ?)",
                       id);
            m_db->exec("DELETE FROM galleries WHERE project_id = ?", id);
            m_db->exec("DELETE FROM projects WHERE id = ?", id);
            tx.commit();
        }
        // Comes after the commit, so media is not released for a project that a failed transaction
        // has left in place.
        releaseMedia(tokens);
        sendJson(c.res, 200,
                 envelope(serverResponse(true, "Project deleted successfully."),
                          "Project deleted successfully."));
    });

    // Clears the cover and answers with the project. Without a cover it still succeeds, changing
    // only updated_at.
    route("GET", kApi + "events/" + kId + "/remove-cover-image/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireProject(c.who(), id);
        std::optional<std::string> old;
        {
            std::lock_guard lock(m_db->mutex());
            old = m_db->scalarText("SELECT cover_image FROM projects WHERE id = ?", id);
            m_db->exec("UPDATE projects SET cover_image = NULL, updated_at = ? WHERE id = ?",
                       isoNow(), id);
        }
        // No cover, or a text too short to hold a token, means there is nothing to release.
        if (old && old->size() > 40)
            releaseMedia({old->substr(7, 32)});
        sendJson(c.res, 200, projectJson(id));
    });

    route("GET", kApi + "events/" + kId + "/galleries/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireProject(c.who(), id);
        const int64_t limit = c.queryInt("limit", 30, 1, 100),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::vector<std::string> ids;
        int64_t count = 0;
        {
            std::lock_guard lock(m_db->mutex());
            count = m_db->scalarInt("SELECT COUNT(*) FROM galleries WHERE project_id = ?", id)
                        .value_or(0);
            // seq grows with each gallery created, so galleries are listed in the order they were
            // made.
            Stmt s(m_db->handle(),
                   "SELECT id FROM galleries WHERE project_id = ? ORDER BY seq LIMIT ? OFFSET ?");
            s.bindAll(id, limit, offset);
            while (s.step())
                ids.push_back(s.text(0));
        }
        std::vector<json> results;
        for (const auto &g : ids)
            results.push_back(galleryJson(g));
        sendJson(c.res, 200, listPage(results, count, limit, offset));
    });

    // The project's id comes from the body as event and not from the path, so it is checked with
    // requireProject before anything is inserted.
    route("POST", kApi + "events/galleries/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const std::string projectId = reqString(b, "event", 64);
        const std::string name = reqString(b, "name", 100);
        auto type = optIntOrDigits(b, "type");
        if (!type)
            badRequest("type: This field is required.");
        if (*type < 1 || *type > 3)
            badRequest("type: \"" + std::to_string(*type) + "\" is not a valid choice.");
        requireProject(c.who(), projectId);
        const std::string id = security::randomUuid();
        {
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            const std::string now = isoNow();
            // Counted over the galleries of all projects, so one project's numbers may have gaps;
            // only their order is used.
            const int64_t seq =
                m_db->scalarInt("SELECT COALESCE(MAX(seq), 0) + 1 FROM galleries").value_or(1);
            m_db->exec("INSERT INTO galleries(id, project_id, business_id, name, type, created_at, "
                       "seq) VALUES(?, ?, ?, ?, ?, ?, ?)",
                       id, projectId, c.who().businessId, name, *type, now, seq);
            // Type 2 is the gallery with a photo selection. Its settings row is made in the same
            // transaction, because the selection routes update that row and never create it.
            if (*type == 2)
                m_db->exec("INSERT INTO photo_selections(gallery_id, created_at, updated_at) "
                           "VALUES(?, ?, ?)",
                           id, now, now);
            // A new gallery counts as a change to its project.
            m_db->exec("UPDATE projects SET updated_at = ? WHERE id = ?", now, projectId);
            tx.commit();
        }
        sendJson(c.res, 201, galleryJson(id));
    });

    route("GET", kApi + "events/galleries/" + kId + "/?", Access::User, [this](Ctx &c) {
        requireGallery(c.who(), c.match(1));
        sendJson(c.res, 200, galleryJson(c.match(1)));
    });

    route("PATCH", kApi + "events/galleries/" + kId + "/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireGallery(c.who(), id);
        json b = c.body();
        std::lock_guard lock(m_db->mutex());
        // Keeps the name and the switches together: if a later value is not valid, the earlier
        // updates are dropped.
        Transaction tx(*m_db);
        bool changed = false;
        if (b.contains("name")) {
            m_db->exec("UPDATE galleries SET name = ? WHERE id = ?", reqString(b, "name", 100), id);
            changed = true;
        }
        // The key serves as both the JSON field and the column name, so the list must hold only
        // columns that a client may set.
        for (const char *key : {"is_published", "enable_watermark", "upload_original"}) {
            if (b.contains(key)) {
                m_db->exec(std::string("UPDATE galleries SET ") + key + " = ? WHERE id = ?",
                           reqBool(b, key), id);
                changed = true;
            }
        }
        if (!changed)
            badRequest("No field to change was given.");
        tx.commit();
        sendJson(c.res, 200, galleryJson(id));
    });

    // Works like deleting a project, but for one gallery: collect the images, delete the rows,
    // commit, then release the media.
    route("DELETE", kApi + "events/galleries/" + kId + "/?", Access::User, [this](Ctx &c) {
        const std::string id = c.match(1);
        requireGallery(c.who(), id);
        std::vector<std::string> tokens;
        {
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            std::vector<std::string> images;
            // No paging here: every image must be found, or its row and media would outlive the
            // gallery.
            Stmt s(m_db->handle(), "SELECT id FROM gallery_images WHERE gallery_id = ?");
            s.bindAll(id);
            while (s.step())
                images.push_back(s.text(0));
            // Fills tokens with the media to release, so it has to run while the image rows still
            // exist.
            deleteImages(images, tokens);
            m_db->exec("DELETE FROM selections WHERE gallery_id = ?", id);
            m_db->exec("DELETE FROM photo_selections WHERE gallery_id = ?", id);
            // Takes away uploads not yet confirmed as well, so a later confirmation finds no
            // upload and cannot add an image to the deleted gallery.
            m_db->exec("DELETE FROM uploads WHERE gallery_id = ?", id);
            m_db->exec("DELETE FROM galleries WHERE id = ?", id);
            tx.commit();
        }
        releaseMedia(tokens);
        sendJson(c.res, 200,
                 envelope(serverResponse(true, "Gallery deleted successfully."),
                          "Gallery deleted successfully."));
    });
}

} // namespace pivra
