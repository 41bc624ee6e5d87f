/*
 * Serves the HTTP side of galleries: listing, deleting and ordering images, taking in new ones,
 * and the settings of photo selections. An upload runs through three requests that meet in the
 * uploads table: one issues a signed address, the storage PUT streams the bytes to a .part file,
 * and the confirmation turns that file into a gallery image. The row's state moves from issued
 * through receiving, uploaded and processing to verified, or ends as failed or rejected. Handlers
 * take the database mutex for their SQL and leave long work, such as receiving bytes and resizing
 * images, outside it.
 */
#include "imaging.h"
#include "security.h"
#include "service.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace pivra {

namespace {
const std::string kApi = "/api/v5/";
// Capture group for an id in a path, read back with c.match(1). The class has no slash, so an id
// cannot run on into the next path segment.
const std::string kId = "([0-9a-fA-F-]{1,64})";

// Returns the distinct ids under key in the order they first appear: [a, b, a] gives [a, b]. The
// checks rely on badRequest not returning, since the iterator is dereferenced right after them.
std::vector<std::string> readIdList(const json &b, const std::string &key)
{
    auto it = b.find(key);
    if (it == b.end() || it->is_null())
        badRequest(key + ": This field is required.");
    if (!it->is_array())
        badRequest(key + ": Expected a list of ids.");
    if (it->empty())
        badRequest(key + ": This list may not be empty.");
    // Also bounds the duplicate search below, which compares each new id with all ids kept so far.
    if (it->size() > 5000)
        badRequest(key + ": Too many ids.");
    std::vector<std::string> ids;
    for (const auto &v : *it) {
        if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 64)
            badRequest(key + ": Each id must be text.");
        if (std::find(ids.begin(), ids.end(), v.get<std::string>()) == ids.end())
            ids.push_back(v.get<std::string>());
    }
    return ids;
}

} // namespace

// Every handler here ties the id it was given to the caller before changing anything, either by
// passing c.who() to requireGallery or by a business_id condition in the SQL.
void Service::routesGalleries()
{
    route("GET", kApi + "events/gallery-images/?", Access::User, [this](Ctx &c) {
        const std::string galleryId = c.query("gallery_id");
        if (galleryId.empty())
            badRequest("gallery_id: This query key is required.");
        requireGallery(c.who(), galleryId);
        const int64_t limit = c.queryInt("limit", 100, 1, 500),
                      offset = c.queryInt("offset", 0, 0, INT32_MAX);
        std::vector<std::string> ids;
        int64_t count = 0;
        {
            // Count and page are read under one lock, so the total fits the rows returned with it.
            std::lock_guard lock(m_db->mutex());
            count = m_db->scalarInt("SELECT COUNT(*) FROM gallery_images WHERE gallery_id = ?",
                                    galleryId)
                        .value_or(0);
            // uploaded_time breaks ties between equal positions. The other handlers that read the
            // order sort the same way, so they agree on it.
            Stmt s(m_db->handle(), "SELECT id FROM gallery_images WHERE gallery_id = ? ORDER BY "
                                   "position, uploaded_time LIMIT ? OFFSET ?");
            s.bindAll(galleryId, limit, offset);
            while (s.step())
                ids.push_back(s.text(0));
        }
        // Runs for the whole page before any JSON is built, and after the lock is released, so
        // other requests can use the database meanwhile.
        ensureImagesReady(ids);
        std::vector<json> results;
        for (const auto &id : ids)
            results.push_back(galleryImageJson(id));
        sendJson(c.res, 200, listPage(results, count, limit, offset));
    });

    route("POST", kApi + "events/gallery-images/bulk-delete/?", Access::User, [this](Ctx &c) {
        // Duplicates are already gone here, so the count in the answer is the number of different
        // images.
        const auto ids = readIdList(c.body(), "image_ids");
        std::vector<std::string> tokens;
        {
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            std::vector<std::string> galleries;
            // Checks all ids before the first delete and gathers the galleries they belong to,
            // because once the rows are gone nothing links an image to its gallery.
            for (const auto &id : ids) {
                auto g = m_db->scalarText(
                    "SELECT gallery_id FROM gallery_images WHERE id = ? AND business_id = ?", id,
                    c.who().businessId);
                if (!g)
                    fail(404, "Image " + id + " not found.", "not_found"); // nothing is deleted
                if (std::find(galleries.begin(), galleries.end(), *g) == galleries.end())
                    galleries.push_back(*g);
            }
            deleteImages(ids, tokens);
            // Positions stay 1..n without gaps.
            for (const auto &g : galleries) {
                // The order is read in full before any position is written, so the updates cannot
                // disturb the sorted read. Positions 1, 3, 4 left after a delete become 1, 2, 3.
                std::vector<std::string> order;
                Stmt s(m_db->handle(), "SELECT id FROM gallery_images WHERE gallery_id = ? ORDER "
                                       "BY position, uploaded_time");
                s.bindAll(g);
                while (s.step())
                    order.push_back(s.text(0));
                for (size_t i = 0; i < order.size(); ++i)
                    m_db->exec("UPDATE gallery_images SET position = ? WHERE id = ?",
                               static_cast<int64_t>(i + 1), order[i]);
            }
            tx.commit();
        }
        // Waits for the commit: if the transaction fails, the surviving rows still refer to media
        // that has not been released.
        releaseMedia(tokens);
        sendJson(c.res, 200,
                 envelope(json{{"deleted", ids.size()}},
                          std::to_string(ids.size()) + " images deleted."));
    });

    route("POST", kApi + "events/gallery-images/reorder/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const int64_t position = reqInt(b, "position");
        const std::string imageId = reqString(b, "image_id", 64);
        if (position < 1)
            badRequest("position: Ensure this value is greater than or equal to 1.");
        // Held from reading the order to writing it back, so two moves in the same gallery cannot
        // overwrite each other's numbering.
        std::lock_guard lock(m_db->mutex());
        Transaction tx(*m_db);
        auto g = m_db->scalarText(
            "SELECT gallery_id FROM gallery_images WHERE id = ? AND business_id = ?", imageId,
            c.who().businessId);
        if (!g)
            notFound("Image");
        std::vector<std::string> order;
        {
            // The moved image is left out, so the list holds only its neighbours and the insert
            // below cannot make it appear twice.
            Stmt s(m_db->handle(), "SELECT id FROM gallery_images WHERE gallery_id = ? AND id <> ? "
                                   "ORDER BY position, uploaded_time");
            s.bindAll(*g, imageId);
            while (s.step())
                order.push_back(s.text(0));
        }
        // Turns the 1-based position into an index and caps it at the end. With three other
        // images, position 2 gives index 1, and position 10 gives min(9, 3) = 3, which appends.
        const size_t at = static_cast<size_t>(
            std::min<int64_t>(position - 1, static_cast<int64_t>(order.size())));
        order.insert(order.begin() + static_cast<long>(at), imageId);
        // Rewrites every position in the gallery, which also closes gaps or ties that were there
        // before.
        for (size_t i = 0; i < order.size(); ++i)
            m_db->exec("UPDATE gallery_images SET position = ? WHERE id = ?",
                       static_cast<int64_t>(i + 1), order[i]);
        tx.commit();
        // Reports the position actually taken: in the capped case above the client asked for 10
        // and is told 4.
        sendJson(c.res, 200,
                 envelope(json{{"image_id", imageId}, {"position", at + 1}}, "Image moved."));
    });

    route("POST", kApi + "events/images/upload/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const std::string fileName = reqString(b, "filename", 255);
        const std::string galleryId = reqString(b, "gallery_id", 64);
        // The name is stored and reported back as a plain file name, so separators, NUL bytes and
        // the two directory names are refused.
        if (fileName.find_first_of("/\\") != std::string::npos ||
            fileName.find('\0') != std::string::npos || fileName == "." || fileName == "..")
            badRequest("filename: Give the file's name without a folder.");
        requireGallery(c.who(), galleryId);
        const std::string tempId = security::randomUuid();
        // Whole seconds, rounded down. A clock of 1000500 ms with a lifetime of 60000 ms gives
        // 1060, and the PUT accepts the address until its clock passes 1060000 ms.
        const int64_t expires = (nowMs() + m_opt.uploadUrlTtlMs) / 1000;
        {
            std::lock_guard lock(m_db->mutex());
            // An early refusal that spares the client a useless transfer. It does not reserve the
            // name, so the confirmation checks again.
            if (m_db->scalarInt(
                    "SELECT 1 FROM gallery_images WHERE gallery_id = ? AND file_name = ?",
                    galleryId, fileName))
                fail(400, "An image named " + fileName + " already exists in this gallery.",
                     "GALLERY_IMAGE_EXISTS");
            m_db->exec("INSERT INTO uploads(temp_id, gallery_id, business_id, file_name, state, "
                       "expires_at, created_at) "
                       "VALUES(?, ?, ?, ?, 'issued', ?, ?)",
                       tempId, galleryId, c.who().businessId, fileName, expires, isoNow());
        }
        // The PUT handler rebuilds this exact text from the path and query, so the method, the
        // order and the line breaks must stay the same in both places.
        const std::string signature =
            security::hmacSha256Hex(m_secret, "PUT\n" + tempId + "\n" + std::to_string(expires));
        const std::string url = m_origin + "/storage/uploads/" + tempId +
                                "?expires=" + std::to_string(expires) + "&signature=" + signature;
        sendJson(c.res, 200,
                 envelope(json{{"temp_image_id", tempId}, {"upload_url", url}},
                          "Upload URL generated."));
    });

    route("POST", kApi + "events/images/verify/?", Access::User, [this](Ctx &c) {
        json b = c.body();
        const std::string tempId = reqString(b, "temp_image_id", 64);
        std::string galleryId, fileName;
        {
            std::lock_guard lock(m_db->mutex());
            // The business_id condition makes another business's upload look the same as one that
            // does not exist.
            Stmt s(m_db->handle(), "SELECT gallery_id, file_name, state FROM uploads WHERE temp_id "
                                   "= ? AND business_id = ?");
            s.bindAll(tempId, c.who().businessId);
            if (!s.step())
                notFound("Upload");
            galleryId = s.text(0);
            fileName = s.text(1);
            const std::string state = s.text(2);
            if (state == "verified")
                badRequest("This upload was already confirmed.", "UPLOAD_ALREADY_VERIFIED");
            if (state != "uploaded")
                badRequest("No file was received for this upload.", "UPLOAD_NOT_RECEIVED");
            // Claims the upload under the same lock as the state check. A second confirmation
            // arriving now finds processing instead of uploaded and is turned away, so the file is
            // moved only once.
            m_db->exec("UPDATE uploads SET state = 'processing' WHERE temp_id = ?", tempId);
        }
        // Must be the same name the storage PUT wrote to.
        const fs::path part = fs::path(m_uploadDir) / (tempId + ".part");
        std::string token;
        const std::string dir = newMediaDir(token);
        // The original keeps a name of the service's own: a client's file name (which could be
        // "small.jpg") never meets the display sizes next to it; file_name still reports it.
        const fs::path raw = fs::path(dir) / "original.jpg";
        std::error_code ec;
        // A rename cannot cross file systems, so the upload and media directories have to share
        // one. A failed move leaves sizes empty, which leads to the rejection below.
        fs::rename(part, raw, ec);
        std::string why;
        std::optional<imaging::ImageSizes> sizes;
        // In lazy mode only the raw file's path is passed and the sizes are planned; otherwise the
        // directory is passed too and the files are made now. Both run without the lock because
        // they read image files.
        if (!ec)
            sizes = m_opt.lazyThumbnails ? imaging::planSizes(raw.string(), &why)
                                         : imaging::makeSizes(raw.string(), dir, &why);
        // Undoes the media directory and records the final state. It locks the mutex itself and is
        // also called further down while this thread already holds it, so the mutex has to allow
        // locking again by its owner.
        auto giveUp = [&](const std::string &state) {
            removeMediaDir(token);
            std::lock_guard lock(m_db->mutex());
            m_db->exec("UPDATE uploads SET state = ? WHERE temp_id = ?", state, tempId);
        };
        // The state is saved before badRequest leaves the handler, so the upload does not stay in
        // processing.
        if (!sizes) {
            giveUp("rejected");
            badRequest("The uploaded file is not a readable JPEG image.", "INVALID_IMAGE");
        }
        auto sizeJson = [](const imaging::ImageFile &f) {
            return json{{"file", f.fileName},
                        {"width", f.width},
                        {"height", f.height},
                        {"size", f.size},
                        {"mime_type", f.mimeType}};
        };
        // These keys are stored as text in sizes_json, so renaming one also affects images already
        // saved.
        json all{{"small", sizeJson(sizes->small)},
                 {"medium", sizeJson(sizes->medium)},
                 {"large", sizeJson(sizes->large)},
                 {"raw_image", sizeJson(sizes->raw)}};
        // Replaces whatever type the imaging code reported for the original, which is stored as
        // original.jpg.
        all["raw_image"]["mime_type"] = "image/jpeg";
        if (m_opt.lazyThumbnails)
            for (const char *key : {"small", "medium", "large"})
                all[key]["pending"] = true; // made when first asked for
        // Covers all four files, and in lazy mode uses the planned sizes.
        const int64_t total =
            sizes->small.size + sizes->medium.size + sizes->large.size + sizes->raw.size;
        const std::string imageId = security::randomUuid();
        {
            std::lock_guard lock(m_db->mutex());
            Transaction tx(*m_db);
            // The lock was free during the image work, so the gallery may have been deleted since
            // the upload was claimed.
            if (!m_db->scalarInt("SELECT 1 FROM galleries WHERE id = ?", galleryId)) {
                // Nothing has been written yet. Ending the transaction here keeps giveUp's state
                // change out of it; otherwise the exception that follows would leave that change
                // uncommitted.
                tx.commit();
                giveUp("rejected");
                notFound("Gallery");
            }
            // Two uploads with one name can both be issued while neither is an image yet. The
            // first to be confirmed gets the name and the other is rejected here.
            if (m_db->scalarInt(
                    "SELECT 1 FROM gallery_images WHERE gallery_id = ? AND file_name = ?",
                    galleryId, fileName)) {
                tx.commit();
                giveUp("rejected");
                fail(400, "An image named " + fileName + " already exists in this gallery.",
                     "GALLERY_IMAGE_EXISTS");
            }
            // Appends at the end: an empty gallery gives 0 + 1 = 1, and one holding 1 to 4 gives
            // 5. Reading and inserting under one lock keeps two images from getting the same
            // position.
            const int64_t position = m_db->scalarInt("SELECT COALESCE(MAX(position), 0) + 1 FROM "
                                                     "gallery_images WHERE gallery_id = ?",
                                                     galleryId)
                                         .value_or(1);
            m_db->exec("INSERT INTO gallery_images(id, gallery_id, business_id, file_name, "
                       "uploaded_time, position, media_token, "
                       "sizes_json, total_size, ready) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                       imageId, galleryId, c.who().businessId, fileName, isoNow(), position, token,
                       all.dump(), total);
            // Committed together with the image row, so an upload is marked verified exactly when
            // its image exists.
            m_db->exec("UPDATE uploads SET state = 'verified' WHERE temp_id = ?", tempId);
            tx.commit();
        }
        sendJson(c.res, 200,
                 envelope(json{{"processing_started", true}, {"image_id", imageId}},
                          "Upload confirmed."));
    });

    // Photo selections -----------------------------------------------------------------------
    auto requireSelectionGallery = [this](const Caller &who, const std::string &id) {
        // Creating a gallery adds a photo_selections row only for type 2. For anything else the
        // routes below would have no row to show or update, so they answer not found.
        if (requireGallery(who, id) != 2)
            notFound("Photo selection");
    };

    route("GET", kApi + "events/gallery-selection/" + kId + "/?", Access::User,
          [this, requireSelectionGallery](Ctx &c) {
              requireSelectionGallery(c.who(), c.match(1));
              sendJson(c.res, 200,
                       envelope(photoSelectionJson(c.match(1)), "Photo selection fetched."));
          });

    route("GET", kApi + "events/gallery-selection/" + kId + "/selections/?", Access::User,
          [this, requireSelectionGallery](Ctx &c) {
              const std::string id = c.match(1);
              requireSelectionGallery(c.who(), id);
              const int64_t limit = c.queryInt("limit", 50, 1, 100),
                            offset = c.queryInt("offset", 0, 0, INT32_MAX);
              struct Row
              {
                  // The selection's own id, a number, unlike the text ids of galleries and images.
                  int64_t id;
                  std::string image, at;
              };
              std::vector<Row> rows;
              int64_t count = 0;
              {
                  // Rows are copied out so that the lock is free again while the images are
                  // prepared and the JSON is built.
                  std::lock_guard lock(m_db->mutex());
                  count =
                      m_db->scalarInt("SELECT COUNT(*) FROM selections WHERE gallery_id = ?", id)
                          .value_or(0);
                  Stmt s(m_db->handle(), "SELECT id, image_id, selected_at FROM selections WHERE "
                                         "gallery_id = ? ORDER BY id LIMIT ? OFFSET ?");
                  s.bindAll(id, limit, offset);
                  while (s.step())
                      rows.push_back({s.integer(0), s.text(1), s.text(2)});
              }
              std::vector<std::string> imageIds;
              for (const auto &r : rows)
                  imageIds.push_back(r.image);
              // Has to come before galleryImageJson is called for the same images below.
              ensureImagesReady(imageIds);
              std::vector<json> results;
              for (const auto &r : rows)
                  results.push_back(json{{"id", r.id},
                                         {"gallery", id},
                                         {"image", r.image},
                                         {"selected_at", r.at},
                                         {"image_details", galleryImageJson(r.image)}});
              sendJson(c.res, 200, listPage(results, count, limit, offset));
          });

    route("POST", kApi + "events/gallery-selection/" + kId + "/max-count/?", Access::User,
          [this, requireSelectionGallery](Ctx &c) {
              requireSelectionGallery(c.who(), c.match(1));
              const int64_t count = reqInt(c.body(), "count");
              if (count < 1 || count > 100000)
                  badRequest("count: Ensure this value is between 1 and 100000.");
              // The answer is built under the same lock as the update, so it shows this request's
              // value and not that of one arriving just after.
              std::lock_guard lock(m_db->mutex());
              m_db->exec("UPDATE photo_selections SET max_selections = ?, updated_at = ? WHERE "
                         "gallery_id = ?",
                         count, isoNow(), c.match(1));
              sendJson(c.res, 200,
                       envelope(photoSelectionJson(c.match(1)), "Maximum selections updated."));
          });

    route("POST", kApi + "events/gallery-selection/" + kId + "/auto-lock/?", Access::User,
          [this, requireSelectionGallery](Ctx &c) {
              requireSelectionGallery(c.who(), c.match(1));
              const std::string status = reqString(c.body(), "status", 10);
              // Only these two words are accepted, so the comparison with "on" in the update can
              // treat everything else as off.
              if (status != "on" && status != "off")
                  badRequest("status: \"" + status +
                             "\" is not a valid choice; use \"on\" or \"off\".");
              std::lock_guard lock(m_db->mutex());
              m_db->exec(
                  "UPDATE photo_selections SET auto_lock = ?, updated_at = ? WHERE gallery_id = ?",
                  status == "on", isoNow(), c.match(1));
              sendJson(c.res, 200,
                       envelope(photoSelectionJson(c.match(1)),
                                status == "on" ? "Auto-lock enabled." : "Auto-lock disabled."));
          });

    // Lock and unlock differ only in path, stored value and message. The flag is captured by value
    // because the handlers run long after this loop has ended.
    for (const bool lock : {true, false}) {
        route("POST", kApi + "events/gallery-selection/" + kId + (lock ? "/lock/?" : "/unlock/?"),
              Access::User, [this, requireSelectionGallery, lock](Ctx &c) {
                  requireSelectionGallery(c.who(), c.match(1));
                  // Named l because lock is the captured flag here.
                  std::lock_guard l(m_db->mutex());
                  m_db->exec("UPDATE photo_selections SET is_locked = ?, updated_at = ? WHERE "
                             "gallery_id = ?",
                             lock, isoNow(), c.match(1));
                  sendJson(c.res, 200,
                           envelope(photoSelectionJson(c.match(1)),
                                    lock ? "Gallery locked." : "Gallery unlocked."));
              });
    }
}

// Registered straight on the HTTP server and not through route(), because the body must be read in
// pieces and the signature stands in for a signed-in user.
void Service::routesUploadStorage()
{
    // The pre-signed storage address: PUT of the bytes, checked against its signature and expiry,
    // accepted once, streamed to disk.
    m_http.Put(R"(/storage/uploads/([0-9a-f-]{36}))", [this](const httplib::Request &req,
                                                             httplib::Response &res,
                                                             const httplib::ContentReader &reader) {
        // Reads the body and throws it away, so that the next request on a kept-alive connection
        // does not start in the middle of these bytes.
        auto drain = [&] {
            reader([](const char *, size_t) { return true; });
        };
        // Answers with an error and deals with the unread body: either it is drained, or the
        // connection is closed because the length is missing, invalid or too large to be worth
        // reading.
        auto refuse = [&](int status, const std::string &message, const std::string &code,
                          bool readBody) {
            if (readBody)
                drain();
            else
                res.set_header("Connection", "close");
            sendJson(res, status, json{{"message", message}, {"error_code", code}});
        };
        if (applyFault(req, res)) {
            if (!res.body.empty()) {
                // An injected answer, not a drop: take the body off the line first.
                drain();
                // The body has been taken off the line, so the connection can go on being used.
                res.headers.erase("Connection");
            }
            return;
        }
        const std::string tempId = req.matches[1].str();
        // Kept as text for the signature: the hash covers the characters that were sent, so a
        // changed expiry no longer matches.
        const std::string expiresText = req.get_param_value("expires");
        const std::string signature = req.get_param_value("signature");
        const std::string expected =
            security::hmacSha256Hex(m_secret, "PUT\n" + tempId + "\n" + expiresText);
        // Checked before the expiry is parsed, so the number used below is one this service
        // signed. The constant-time comparison keeps the response time from showing how much of
        // the signature matched.
        if (!security::equalConstantTime(signature, expected))
            return refuse(403, "The request signature does not match.", "SignatureDoesNotMatch",
                          true);
        int64_t expires = 0;
        try {
            // stoll throws on text that is not a number and on one out of range; both get the same
            // answer as a wrong signature.
            expires = std::stoll(expiresText);
        } catch (...) {
            return refuse(403, "The request signature does not match.", "SignatureDoesNotMatch",
                          true);
        }
        if (expires * 1000 < nowMs())
            return refuse(403, "This upload address has expired.", "RequestExpired", true);
        // The declared length is the limit the reader below enforces, so a body without one is
        // refused unread.
        if (!req.has_header("Content-Length"))
            return refuse(411, "Content-Length is required.", "MissingContentLength", false);
        // Stays -1 when parsing throws, so unreadable and negative lengths share one refusal.
        int64_t declared = -1;
        try {
            declared = std::stoll(req.get_header_value("Content-Length"));
        } catch (...) {
        }
        if (declared < 0)
            return refuse(400, "Content-Length is not a number.", "InvalidArgument", false);
        if (declared > m_opt.maxUploadBytes)
            return refuse(413, "The upload is larger than the service accepts.", "EntityTooLarge",
                          false);
        {
            std::lock_guard lock(m_db->mutex());
            // Check and claim in one statement: of two PUTs to the same address only the first
            // changes a row, and the other sees 0. An unknown id also gives 0. A failed transfer
            // does not return to issued, so it needs a new address.
            if (m_db->exec(
                    "UPDATE uploads SET state = 'receiving' WHERE temp_id = ? AND state = 'issued'",
                    tempId) != 1)
                return refuse(403, "This upload address was already used.", "AccessDenied", true);
        }
        // The route's pattern lets only hex digits and dashes into tempId, so it adds no folder to
        // this path.
        const fs::path part = fs::path(m_uploadDir) / (tempId + ".part");
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        int64_t received = 0;
        // jpeg starts out true because the first bytes may arrive in pieces; it is settled once
        // three are there.
        bool jpeg = true, writeFailed = !out, overflow = false;
        unsigned char head[3];
        // A steady clock, so setting the system time does not disturb the pacing. At 1000000 bytes
        // per second, 500000 received bytes are due half a second after this moment.
        const auto started = std::chrono::steady_clock::now();
        reader([&](const char *data, size_t len) {
            // A chunked body may run past the declared length: not one byte more is taken.
            if (received + static_cast<int64_t>(len) > declared) {
                // Returning false stops the reader and leaves bytes on the line, which is why the
                // connection is closed further down.
                overflow = true;
                return false;
            }
            // Collects the first three bytes across calls. Pieces of 2 and then 5 bytes fill
            // head[0] and head[1] first, then head[2] from the second piece.
            for (size_t i = 0; i < len && received + static_cast<int64_t>(i) < 3; ++i)
                head[received + static_cast<int64_t>(i)] = static_cast<unsigned char>(data[i]);
            // True only in the call that brings the third byte, so the JPEG start marker is tested
            // once.
            if (received < 3 && received + static_cast<int64_t>(len) >= 3)
                jpeg = head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
            received += static_cast<int64_t>(len);
            // After a wrong marker or a write error the rest is still read but not stored, so the
            // client can finish sending and then get its answer.
            if (jpeg && !writeFailed) {
                out.write(data, static_cast<std::streamsize>(len));
                writeFailed = !out;
            }
            // A slower link: the next bytes are read only when the ones so far are due.
            if (m_opt.uploadBytesPerSecond > 0)
                std::this_thread::sleep_until(
                    started + std::chrono::duration<double>(double(received) /
                                                            double(m_opt.uploadBytesPerSecond)));
            return true;
        });
        out.close();
        std::string failure, code;
        // A body this short never reached the marker test above, so jpeg is still true.
        if (received < 3)
            jpeg = false;
        // The length is judged first: a transfer that was cut off is reported as incomplete even
        // if too few bytes came to recognise a JPEG.
        if (overflow || received != declared) {
            failure = "The body did not match its Content-Length.";
            code = "IncompleteBody";
            if (overflow)
                res.set_header("Connection", "close"); // the rest stays unread
        } else if (!jpeg) {
            failure = "Only JPEG images are accepted.";
            code = "InvalidImage";
        } else if (writeFailed) {
            failure = "The upload could not be stored.";
            code = "InternalError";
        }
        std::lock_guard lock(m_db->mutex());
        // An empty failure text means success. Otherwise the partial file is removed, and an error
        // in removing it is ignored so that the state is still recorded.
        if (!failure.empty()) {
            std::error_code ec;
            fs::remove(part, ec);
            m_db->exec("UPDATE uploads SET state = 'failed' WHERE temp_id = ?", tempId);
            sendJson(res, code == "InternalError" ? 500 : 400,
                     json{{"message", failure}, {"error_code", code}});
            return;
        }
        // Only this state lets the confirmation request go ahead.
        m_db->exec("UPDATE uploads SET state = 'uploaded', size = ? WHERE temp_id = ?", received,
                   tempId);
        res.status = 200;
        // A random tag, not a hash of the content, so it cannot be used to compare files.
        res.set_header("ETag", "\"" + security::randomHex(8) + "\"");
    });
}

} // namespace pivra
