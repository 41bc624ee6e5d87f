// The demo data: a studio with a season of work, and a second business for tenancy checks.
#include "imaging.h"
#include "security.h"
#include "service.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace pivra {

namespace {

// Equal labels give equal ids, so later code rebuilds an id from its label instead of passing it
// around. Changing a label means changing it everywhere it is rebuilt, or the rows no longer point
// at each other.
std::string sid(const std::string &label)
{
    return security::uuidFromLabel("pivra-seed:" + label);
}
// Counts from the moment of the call, 86400000 ms to a day; negative offsets lie in the past. Demo
// dates therefore move with each seed while the ids stay put.
std::string day(int64_t offsetDays)
{
    return isoFromMs(nowMs() + offsetDays * 86400000LL);
}
// The first 10 characters of an ISO timestamp are the YYYY-MM-DD part.
std::string date(int64_t offsetDays)
{
    return day(offsetDays).substr(0, 10);
}

// One demo project. Its place in kProjects matters as much as its fields, since the index feeds
// the id, pins, duration, creation date and choice of galleries.
struct SeedProject
{
    // An id from event_types, 1 to 5, as inserted in seedDemo.
    int type;
    // For types 1, 2 and 4 the keys match the field_name values in name_fields; types 3 and 5 have
    // no such rows and use event_name.
    const char *names; // JSON object
    // An id from statuses, counted from 1: 3 is "completed".
    int status;
    // Days from the time of seeding to the event, negative for past ones.
    int dateOffset;
    const char *venue;
    const char *city;
};

// Add new rows at the end: inserting one in the middle shifts the "project:N" label, and so the
// id, of every row after it. Rows 0 and 1 also receive hand-picked galleries in seedDemo.
const SeedProject kProjects[] = {
    {1, R"({"bride_name":"Riya","groom_name":"Kabir"})", 2, -10, "The Leela Palace", "Udaipur"},
    {2, R"({"celebrant_name":"Aanya"})", 3, -25, "Little Oak Cafe", "Pune"},
    {3, R"({"event_name":"Solaris Annual Summit"})", 1, 20, "Grand Hyatt", "Mumbai"},
    {4, R"({"partner_one":"Meera","partner_two":"Dev"})", 1, 35, "Taj Lands End", "Mumbai"},
    {1, R"({"bride_name":"Isha","groom_name":"Arjun"})", 3, -60, "Umaid Bhawan", "Jodhpur"},
    {5, R"({"event_name":"Family Portrait Day"})", 4, -15, "Lodhi Garden", "New Delhi"},
    {2, R"({"celebrant_name":"Kiran"})", 1, 12, "Skyline Terrace", "Bengaluru"},
    {1, R"({"bride_name":"Fatima","groom_name":"Imran"})", 2, -3, "Falaknuma Palace", "Hyderabad"},
    {3, R"({"event_name":"Northwind Product Launch"})", 3, -45, "NESCO Centre", "Mumbai"},
    {4, R"({"partner_one":"Ananya","partner_two":"Rahul"})", 3, -80, "Kumarakom Lake Resort",
     "Kottayam"},
    {1, R"({"bride_name":"Sneha","groom_name":"Vivek"})", 1, 60, "ITC Grand Chola", "Chennai"},
    {5, R"({"event_name":"Graduation Shoot"})", 3, -100, "IIT Campus", "Kanpur"},
    {2, R"({"celebrant_name":"Dadi Kamala"})", 3, -120, "Home Garden", "Jaipur"},
    {1, R"({"bride_name":"Zoya","groom_name":"Aditya"})", 4, 40, "Alila Fort", "Bishangarh"},
    {3, R"({"event_name":"Bluepeak Offsite"})", 1, 75, "Evolve Back", "Coorg"},
    {4, R"({"partner_one":"Tara","partner_two":"Nikhil"})", 2, -1, "Rambagh Palace", "Jaipur"},
    {1, R"({"bride_name":"Pooja","groom_name":"Sameer"})", 3, -140, "Chowmahalla Palace",
     "Hyderabad"},
    {5, R"({"event_name":"Maternity Session"})", 1, 8, "Studio 4", "Pune"},
    {2, R"({"celebrant_name":"Leo"})", 4, -30, "Fun City", "Chandigarh"},
    {3, R"({"event_name":"Harbor Bank Awards Night"})", 3, -50, "JW Marriott", "Kolkata"},
};

} // namespace

// Prepares the two demo logins' salts and hashes, which seedDemo copies into users, so this has to
// run first. Both logins share one password but get different salts, hence different hashes.
// PBKDF2 is slow by design; the kept results let later seeds skip it.
void Service::hashSeedPasswords()
{
    // A second caller waits here until both hashes are stored, then leaves through the check
    // below.
    std::lock_guard lock(m_hashMutex);
    // A non-zero iteration count doubles as the mark that the hashes exist.
    if (m_seedIterations)
        return;
    for (int i = 0; i < 2; ++i) {
        auto h = security::hashPassword(m_opt.demoPassword, m_opt.passwordIterations);
        m_seedSalt[i] = h.saltHex;
        m_seedHash[i] = h.hashHex;
        m_seedIterations = h.iterations;
    }
}

// Expects empty tables: the ids are fixed and the statements are plain INSERTs, so seeding over
// existing demo rows fails on a primary key. Parents go in before the rows that refer to them.
// Image files written along the way are not part of the transaction and stay on disk after a
// rollback.
void Service::seedDemo()
{
    // Runs inside the caller's transaction. Identifiers are derived from labels, so a reset gives
    // the same ids as the first seed.
    auto &db = *m_db;
    const std::string now = isoNow();
    const std::string bizA = sid("business:demo"), bizB = sid("business:other");
    const std::string userA = sid("user:demo"), userB = sid("user:other");

    // Returns the /media/ path of a logo (variant 0) or watermark, drawing the file only if it is
    // not there yet. An existing file is kept as it is, so a change in the drawing code shows only
    // after the old file is removed.
    auto brand = [&](const std::string &label, int variant) {
        const std::string token = seedToken(label);
        const fs::path dir = fs::path(m_mediaDir) / token;
        std::error_code ec;
        fs::create_directories(dir, ec);
        const std::string name = variant == 0 ? "logo.png" : "watermark.png";
        // With an error_code, exists returns false on failure instead of throwing, so a failed
        // check leads to an attempt to write.
        if (!fs::exists(dir / name, ec))
            imaging::writeBrandPng((dir / name).string(), variant);
        return "/media/" + token + "/" + name;
    };

    // The list of columns is needed because logo comes before address here, while the table has
    // them the other way round.
    const std::string businessColumns =
        "INSERT INTO businesses(id, name, slug, description, website, email, phone, logo, address, "
        "watermark, watermark_position, timezone, created_at, updated_at) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    db.exec(businessColumns, bizA, "Lumen & Co. Studio", "lumen-co-studio",
            "Wedding and event photography with a documentary eye.", "https://lumen-co.example",
            "hello@lumen-co.example", "+91 98200 11223", brand("logo:demo", 0),
            "14 Carter Road, Bandra West, Mumbai 400050", brand("watermark:demo", 1),
            "bottom-right", "Asia/Kolkata", day(-400), now);
    // Has null for logo and watermark, so the demo data also covers a business without brand
    // images.
    db.exec(businessColumns, bizB, "Northlight Photography", "northlight-photography",
            "Corporate and product photography.", "https://northlight.example",
            "studio@northlight.example", "+91 80 4100 5566", null,
            "7 Residency Road, Bengaluru 560025", null, "center", "Asia/Kolkata", day(-200), now);

    // Relies on the table's column order: 11 values for 11 columns, with salt, hash and iterations
    // in places 7 to 9.
    db.exec("INSERT INTO users VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", userA, bizA, "Aarav Mehta",
            demoEmail(), "+91", "9876543210", m_seedSalt[0], m_seedHash[0], m_seedIterations,
            day(-400), now);
    db.exec("INSERT INTO users VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", userB, bizB,
            "Maya Fernandes", otherEmail(), "+91", "9123456780", m_seedSalt[1], m_seedHash[1],
            m_seedIterations, day(-200), now);

    // The key goes into both the "user:" and the "member:" label, so one entry yields two linked
    // rows.
    struct M
    {
        const char *key, *name, *email, *role;
        bool active;
    };
    const M members[] = {{"priya", "Priya Nair", "priya@lumen-co.example", "manager", true},
                         {"rohan", "Rohan Das", "rohan@lumen-co.example", "member", true},
                         {"sara", "Sara Khan", "sara@lumen-co.example", "viewer", true},
                         {"vikram", "Vikram Rao", "vikram@lumen-co.example", "member", false}};
    // The owner's users row already exists, so only the membership is added, with the role and
    // active flag written into the statement.
    db.exec("INSERT INTO members VALUES(?, ?, ?, ?, ?, 'admin', ?, 1)", sid("member:demo"), bizA,
            userA, "Aarav Mehta", demoEmail(), day(-400));
    // Spreads the joining dates 20 days apart: -300, -280, -260 and -240.
    int n = 0;
    for (const auto &m : members) {
        const std::string uid = sid(std::string("user:") + m.key);
        // Leaves the password columns NULL, so these people appear in the team but have no
        // password to check against.
        db.exec("INSERT INTO users(id, business_id, name, email, created_at, updated_at) VALUES(?, "
                "?, ?, ?, ?, ?)",
                uid, bizA, m.name, m.email, day(-300 + n * 20), now);
        db.exec("INSERT INTO members VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                sid(std::string("member:") + m.key), bizA, uid, m.name, m.email, m.role,
                day(-300 + n * 20), m.active);
        ++n;
    }
    db.exec("INSERT INTO members VALUES(?, ?, ?, ?, ?, 'admin', ?, 1)", sid("member:other"), bizB,
            userB, "Maya Fernandes", otherEmail(), day(-200));

    // Both numbers are day offsets from now; in each entry below they are 7 days apart.
    struct I
    {
        const char *key, *email, *role, *status;
        int invited, expires;
    };
    // The "expired" entry keeps the status "pending" with an end date 5 days ago: expiry shows in
    // expires_at, not in the stored status.
    const I invitations[] = {{"pending", "neha@example.com", "member", "pending", -2, 5},
                             {"accepted", "arjun@example.com", "manager", "accepted", -20, -13},
                             {"declined", "meera@example.com", "viewer", "declined", -15, -8},
                             {"expired", "karan@example.com", "member", "pending", -12, -5},
                             {"cancelled", "tanya@example.com", "member", "cancelled", -9, -2}};
    for (const auto &i : invitations)
        db.exec("INSERT INTO invitations VALUES(?, ?, ?, ?, ?, ?, ?)",
                sid(std::string("invitation:") + i.key), bizA, i.email, i.role, day(i.invited),
                day(i.expires), i.status);
    db.exec("INSERT INTO invitations VALUES(?, ?, ?, ?, ?, ?, ?)", sid("invitation:other"), bizB,
            "lee@example.com", "member", day(-1), day(6), "pending");

    // The array order fixes the ids 1 to 4 that kProjects refers to.
    const char *statuses[] = {"scheduled", "in progress", "completed", "cancelled"};
    for (int i = 0; i < 4; ++i)
        db.exec("INSERT INTO statuses VALUES(?, ?)", i + 1, statuses[i]);

    // The ids are written out because kProjects and name_fields use them. Types that need names
    // have a names_count equal to their number of name_fields rows: two here, one for type 2. A
    // doubled quote in these texts is SQL's way of writing one apostrophe.
    db.exec("INSERT INTO event_types VALUES(1, 'Wedding', ' & ', 2, 'A wedding and its "
            "ceremonies.', 1)");
    db.exec("INSERT INTO event_types VALUES(2, 'Birthday', NULL, 1, 'A birthday party.', 1)");
    db.exec("INSERT INTO event_types VALUES(3, 'Corporate Event', NULL, 0, NULL, 0)");
    db.exec("INSERT INTO event_types VALUES(4, 'Engagement', ' & ', 2, 'An engagement or "
            "pre-wedding shoot.', 1)");
    db.exec("INSERT INTO event_types VALUES(5, 'Other', NULL, 0, NULL, 0)");
    db.exec("INSERT INTO name_fields VALUES(1, 1, 'bride_name', 'Bride''s Name', 'Enter the "
            "bride''s name', 1)");
    db.exec("INSERT INTO name_fields VALUES(2, 1, 'groom_name', 'Groom''s Name', 'Enter the "
            "groom''s name', 2)");
    db.exec("INSERT INTO name_fields VALUES(3, 2, 'celebrant_name', 'Celebrant''s Name', 'Whose "
            "birthday is it?', 1)");
    // The positions run against the ids: sorted by position, partner_two comes before partner_one.
    // Code that sorts by id instead gives a different order for this type.
    db.exec("INSERT INTO name_fields VALUES(4, 4, 'partner_one', 'First Partner', NULL, 2)");
    db.exec("INSERT INTO name_fields VALUES(5, 4, 'partner_two', 'Second Partner', NULL, 1)");

    // Projects, newest first in the list.
    int64_t seq = 0, gallerySeq = 0, imageIndex = 0;
    // Entry i is the id of kProjects row i, which the gallery calls below depend on.
    std::vector<std::string> projectIds;
    // Adds a gallery with its image rows and returns its id. The label yields both
    // "gallery:<label>" and "image:<label>:<i>", so it must be unique across calls. The two
    // counters are captured by reference and run on from one call to the next, which makes the
    // order of the calls significant.
    auto addGallery = [&](const std::string &label, const std::string &projectId,
                          const std::string &biz, const std::string &name, int type, bool published,
                          int images, const std::string &prefix) {
        const std::string gid = sid("gallery:" + label);
        ++gallerySeq;
        // Only type 1 has the watermark switched on; upload_original is false throughout. The
        // creation day cycles through 20 values: the first gallery gets -29, the 19th -11 and the
        // 20th -30.
        db.exec("INSERT INTO galleries VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", gid, projectId, biz,
                name, type, published, type == 1, false,
                day(-30 + static_cast<int>(gallerySeq % 20)), gallerySeq);
        // Only type 2 has selection settings. They differ from the table's defaults: a limit of 30
        // instead of 50, and auto_lock off instead of on.
        if (type == 2)
            db.exec("INSERT INTO photo_selections VALUES(?, 30, 0, 0, ?, ?)", gid, now, now);
        for (int i = 0; i < images; ++i) {
            char fileName[64];
            std::snprintf(fileName, sizeof fileName, "%s_%04d.jpg", prefix.c_str(), i + 1);
            // Rows start with ready 0, although the column defaults to 1, and without sizes_json
            // or total_size; no image file is written here. Positions and file names count from 1
            // while the id label counts from 0. Upload times rise by one second per image, so
            // sorting by time or by position gives the same order.
            db.exec("INSERT INTO gallery_images(id, gallery_id, business_id, file_name, "
                    "uploaded_time, position, media_token, seed_index, "
                    "ready) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0)",
                    sid("image:" + label + ":" + std::to_string(i)), gid, biz, fileName,
                    isoFromMs(nowMs() - 5 * 86400000LL + i * 1000LL), i + 1,
                    seedToken("image:" + std::to_string(imageIndex)), imageIndex);
            // Counts across all galleries: highlights takes 0 to 299, album 300 to 339, guests 340
            // to 363. Changing the size of one gallery therefore shifts the media tokens of all
            // later ones, though their ids stay the same.
            ++imageIndex;
        }
        return gid;
    };

    for (size_t i = 0; i < std::size(kProjects); ++i) {
        const auto &p = kProjects[i];
        const std::string id = sid("project:" + std::to_string(i));
        projectIds.push_back(id);
        // Throws on malformed JSON, which ends the seed; the parsed object serves both names_json
        // and the title.
        const json names = json::parse(p.names);
        // Adding 1000 to a remainder of 9000 keeps both pins at four digits. Duration runs from 4
        // to 11. Creation goes back 3 days per row, from 1 day ago for row 0 to 58 days ago for
        // row 19, while seq goes up, so the newest project has the lowest seq.
        db.exec("INSERT INTO projects(id, business_id, event_type_id, status_id, date, venue, "
                "venue_address, city, note, gallery_pin, "
                "photo_selection_pin, duration, names_json, created_at, updated_at, seq) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                id, bizA, p.type, p.status, date(p.dateOffset), p.venue,
                std::string(p.venue) + ", " + p.city, p.city,
                i % 3 == 0 ? "Client prefers candid shots." : "",
                1000 + static_cast<int>(i * 373 % 9000), 1000 + static_cast<int>(i * 611 % 9000),
                4 + static_cast<int>(i % 8), names.dump(), day(-static_cast<int>(i) * 3 - 1), now,
                ++seq);
        // The INSERT leaves title NULL; it is composed here from the event type, the names and the
        // date.
        db.exec("UPDATE projects SET title = ? WHERE id = ?",
                composeTitle(p.type, names, date(p.dateOffset)), id);
    }

    // Has to stay the first addGallery call: its first image then gets index 0, which the cover
    // image below is built from.
    const std::string highlights =
        addGallery("highlights", projectIds[0], bizA, "Wedding Highlights", 1, true, 300, "RK");
    // The id is kept for the client's selections further down.
    const std::string album =
        addGallery("album", projectIds[0], bizA, "Album Selection", 2, true, 40, "ALB");
    addGallery("guests", projectIds[0], bizA, "Guest Photos", 3, false, 24, "GST");
    addGallery("party", projectIds[1], bizA, "Party", 1, true, 6, "BDAY");
    addGallery("party-picks", projectIds[1], bizA, "Favourites", 2, false, 0, "FAV");
    // Starts at 2 because the first two projects have their galleries already. The rules overlap:
    // project 6 gets "Highlights" and "Client Picks", project 10 "Highlights" and "AI Delivery",
    // project 7 none. These galleries hold no images, and of them only "Highlights" at multiples
    // of 4 are published.
    for (size_t i = 2; i < projectIds.size(); ++i) {
        if (i % 2 == 0)
            addGallery("digital:" + std::to_string(i), projectIds[i], bizA, "Highlights", 1,
                       i % 4 == 0, 0, "IMG");
        if (i % 3 == 0)
            addGallery("selection:" + std::to_string(i), projectIds[i], bizA, "Client Picks", 2,
                       false, 0, "IMG");
        if (i % 5 == 0)
            addGallery("ai:" + std::to_string(i), projectIds[i], bizA, "AI Delivery", 3, false, 0,
                       "IMG");
    }
    // Builds the same token as image index 0, so the cover points into that image's media folder.
    db.exec("UPDATE projects SET cover_image = ? WHERE id = ?",
            "/media/" + seedToken("image:0") + "/large.jpg", projectIds[0]);

    // Picks every third image, 0 to 33, which stays inside the album's 40 and below its limit of
    // 30 selections. image_id has no foreign key, so a mismatched label here would raise no error.
    for (int i = 0; i < 12; ++i)
        db.exec("INSERT INTO selections(gallery_id, image_id, selected_at) VALUES(?, ?, ?)", album,
                sid("image:album:" + std::to_string(i * 3)), day(-2));

    // AI delivery of the wedding, with its QR code and guests.
    const std::string ai = sid("ai:wedding");
    {
        const std::string token = seedToken("qr:wedding");
        const fs::path dir = fs::path(m_mediaDir) / token;
        std::error_code ec;
        fs::create_directories(dir, ec);
        // Written on every seed, unlike the brand images, because the address inside the code
        // depends on m_origin.
        imaging::writeQrPng((dir / "qr.png").string(), m_origin + "/site/ai/register/" + ai + "/");
        // The last four figures are fixed numbers for faces, searches, scans and deliveries; they
        // are not counted from the registrations below.
        db.exec("INSERT INTO ai_services VALUES(?, ?, ?, ?, ?, ?, 1, 186, 412, 97, 38)", ai,
                projectIds[0], bizA, "/media/" + token + "/qr.png", day(-9), day(356));
    }
    // With 9 first and 7 last names, which share no factor, a pair repeats only after 63 guests,
    // so the 45 below all differ.
    const char *first[] = {"Aisha",  "Rahul", "Nisha", "Kabir", "Simran",
                           "Farhan", "Divya", "Manav", "Ira"};
    const char *last[] = {"Shah", "Iyer", "Kapoor", "Gill", "Menon", "Bose", "Joshi"};
    // Six guests register per day, from 9 days ago to 2 days ago. Every 11th, starting with the
    // first, is inactive, which makes 5 of 45. The LL suffix is needed because the number does not
    // fit in 32 bits.
    for (int i = 0; i < 45; ++i)
        db.exec("INSERT INTO ai_registrations VALUES(?, ?, ?, '91', ?, ?, ?, ?, ?)",
                sid("registration:" + std::to_string(i)), ai,
                std::string(first[i % 9]) + " " + last[i % 7],
                std::to_string(9800000000LL + i * 7919), day(-9 + i / 6), (i * 7) % 23, i % 11 != 0,
                i + 1);

    // Billing.
    struct P
    {
        // Prices are text, matching the TEXT column, so "999.00" keeps its two decimals.
        const char *key, *name, *description, *price, *cycle;
        // Go into the limits for AI sharing, photo selection and digital galleries, in that order.
        int ai, ps, dg;
        bool watermark, unlimited;
        const char *audience;
    };
    const P plans[] = {{"starter", "Starter", "For photographers starting out.", "999.00",
                        "monthly", 0, 5, 10, false, false, "Freelancers"},
                       {"professional", "Professional", "For busy studios.", "2499.00", "monthly",
                        10, -1, -1, true, false, "Studios"},
                       {"studio", "Studio Plus", "Everything, billed once a year.", "24999.50",
                        "yearly", -1, -1, -1, true, true, ""}};
    for (int i = 0; i < 3; ++i) {
        const auto &p = plans[i];
        // The literal 1 is is_active, between the audience and the dates. The last value is
        // position, which starts at 0 here.
        db.exec("INSERT INTO plans VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
                sid(std::string("plan:") + p.key), p.name, p.description, p.price, p.cycle, p.ai,
                p.ps, p.dg, p.watermark, p.unlimited, p.audience, day(-500), day(-100), i);
    }
    // business_id is unique in subscriptions, so each business can have only this one row.
    const std::string subA = sid("subscription:demo"), subB = sid("subscription:other");
    db.exec("INSERT INTO subscriptions VALUES(?, ?, ?, 'active', ?, ?, 1)", subA, bizA,
            sid("plan:professional"), day(-60), day(305));
    db.exec("INSERT INTO subscriptions VALUES(?, ?, ?, 'active', ?, ?, 1)", subB, bizB,
            sid("plan:starter"), day(-20), day(10));
    // Goes back in time, 12 days per step: i = 0 is today with invoice number 0025, i = 24 is 288
    // days ago with 0001. Invoice numbers thus rise with the date.
    for (int i = 0; i < 25; ++i) {
        // Defaults for an ordinary payment. Entries 1, 4, 7 and 10 override them so that the list
        // has one pending, one refunded, one failed and one credit entry; the credit keeps the
        // status "successful".
        std::string type = "payment", status = "successful", amount = "2499.00",
                    description = "Professional plan, monthly";
        if (i == 1)
            status = "pending";
        if (i == 4) {
            type = "refund";
            status = "refunded";
            description = "Refund of a duplicate charge";
        }
        if (i == 7)
            status = "failed";
        if (i == 10) {
            type = "credit";
            amount = "500.50";
            description = "Referral credit";
        }
        char invoice[32];
        std::snprintf(invoice, sizeof invoice, "INV-2025-%04d", 25 - i);
        const std::string when = day(-i * 12);
        // The provider id is cut from a hash of the index, so it stays the same on every seed. One
        // timestamp fills the transaction, creation and update columns.
        db.exec("INSERT INTO transactions VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                sid("transaction:" + std::to_string(i)), bizA, subA, amount, type, status,
                i % 3 == 0 ? "upi" : "card",
                "pay_" + security::sha256Hex("t" + std::to_string(i)).substr(0, 14), invoice,
                description, when, when, when);
    }
    // Two payments, 1 and 31 days ago. The newer one has the lower invoice number, the reverse of
    // the loop above.
    for (int i = 0; i < 2; ++i) {
        const std::string when = day(-i * 30 - 1);
        db.exec("INSERT INTO transactions VALUES(?, ?, ?, '999.00', 'payment', 'successful', "
                "'card', ?, ?, 'Starter plan, monthly', "
                "?, ?, ?)",
                sid("transaction:other:" + std::to_string(i)), bizB, subB,
                "pay_other" + std::to_string(i), "NL-000" + std::to_string(i + 1), when, when,
                when);
    }

    // The second business's own work.
    const std::string otherProject = sid("project:other");
    // Sets the title directly instead of composing it, and leaves duration and cover_image NULL.
    // seq carries on from the first business's 20 projects, so this one gets 21.
    db.exec("INSERT INTO projects(id, business_id, title, event_type_id, status_id, date, venue, "
            "venue_address, city, note, "
            "gallery_pin, photo_selection_pin, names_json, created_at, updated_at, seq) "
            "VALUES(?, ?, 'Northlight Launch', 3, 1, ?, 'Lalit Ashok', 'Kumara Krupa Road', "
            "'Bengaluru', '', 4321, 8765, ?, ?, ?, ?)",
            otherProject, bizB, date(14), R"({"event_name":"Northlight Launch"})", day(-5), now,
            ++seq);
    addGallery("other", otherProject, bizB, "Launch Night", 1, true, 3, "NL");
    addGallery("other-picks", otherProject, bizB, "Client Picks", 2, false, 2, "NLP");
    // Rebuilds both ids from the labels of the call above, choosing the first of that gallery's
    // two images.
    db.exec("INSERT INTO selections(gallery_id, image_id, selected_at) VALUES(?, ?, ?)",
            sid("gallery:other-picks"), sid("image:other-picks:0"), day(-1));
    (void)highlights;
}

} // namespace pivra
