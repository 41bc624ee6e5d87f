/*
 * Lays out the SQLite tables and indexes that hold a business's accounts, projects, galleries,
 * deliveries and billing, tells whether any business is stored, and empties the data again. Nearly
 * all of it hangs off a row in businesses, directly or through a project or gallery, which is why
 * that one table decides emptiness and is the last to be cleared. The tables must exist before the
 * other two methods run. Clearing removes rows but leaves tables, indexes and the schema version
 * in place, so new data can be inserted straight afterwards.
 */
#include "service.h"

namespace pivra {

// Can run at every start, because each CREATE has IF NOT EXISTS and existing tables are left
// alone. For the same reason a column added to this text does not reach a data folder that already
// has the table; that takes an ALTER TABLE step keyed on user_version. Column order matters as
// well: seedDemo fills several tables with INSERT ... VALUES and no column list, so a new or moved
// column there means changing those statements too. SQLite enforces the REFERENCES clauses only on
// connections where foreign_keys is on.
void Service::createSchema()
{
    // Version 1 of the data folder's schema.
    m_db->execScript(R"SQL(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS businesses (
  id TEXT PRIMARY KEY, name TEXT, slug TEXT, description TEXT, website TEXT, email TEXT, phone TEXT,
  address TEXT, logo TEXT, watermark TEXT, watermark_position TEXT, timezone TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL REFERENCES businesses(id), name TEXT,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE, country_code TEXT, phone_number TEXT,
  password_salt TEXT, password_hash TEXT, password_iterations INTEGER,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS members (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL REFERENCES businesses(id), user_id TEXT NOT NULL,
  user_name TEXT, email TEXT, role TEXT NOT NULL, joined_at TEXT NOT NULL, is_active INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS invitations (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL REFERENCES businesses(id), email TEXT NOT NULL,
  role TEXT NOT NULL, invited_at TEXT NOT NULL, expires_at TEXT NOT NULL, status TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS statuses (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS event_types (
  id INTEGER PRIMARY KEY, event_type_name TEXT NOT NULL, separation TEXT, names_count INTEGER,
  description TEXT, requires_names INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS name_fields (
  id INTEGER PRIMARY KEY, event_type_id INTEGER NOT NULL REFERENCES event_types(id), field_name TEXT NOT NULL,
  display_name TEXT, placeholder TEXT, position INTEGER);
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL REFERENCES businesses(id), title TEXT,
  event_type_id INTEGER REFERENCES event_types(id), status_id INTEGER REFERENCES statuses(id), date TEXT,
  venue TEXT, venue_address TEXT, city TEXT, note TEXT, cover_image TEXT, gallery_pin INTEGER,
  photo_selection_pin INTEGER, duration INTEGER, names_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS projects_business ON projects(business_id, created_at);
CREATE TABLE IF NOT EXISTS galleries (
  id TEXT PRIMARY KEY, project_id TEXT NOT NULL REFERENCES projects(id), business_id TEXT NOT NULL,
  name TEXT NOT NULL, type INTEGER NOT NULL, is_published INTEGER NOT NULL DEFAULT 0,
  enable_watermark INTEGER NOT NULL DEFAULT 0, upload_original INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS galleries_project ON galleries(project_id, seq);
CREATE TABLE IF NOT EXISTS gallery_images (
  id TEXT PRIMARY KEY, gallery_id TEXT NOT NULL REFERENCES galleries(id), business_id TEXT NOT NULL,
  file_name TEXT NOT NULL, uploaded_time TEXT NOT NULL, position INTEGER NOT NULL,
  media_token TEXT NOT NULL UNIQUE, sizes_json TEXT, total_size INTEGER,
  seed_index INTEGER, ready INTEGER NOT NULL DEFAULT 1);
CREATE INDEX IF NOT EXISTS gallery_images_order ON gallery_images(gallery_id, position);
CREATE INDEX IF NOT EXISTS gallery_images_name ON gallery_images(gallery_id, file_name);
CREATE TABLE IF NOT EXISTS photo_selections (
  gallery_id TEXT PRIMARY KEY REFERENCES galleries(id), max_selections INTEGER NOT NULL DEFAULT 50,
  is_locked INTEGER NOT NULL DEFAULT 0, auto_lock INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS selections (
  id INTEGER PRIMARY KEY AUTOINCREMENT, gallery_id TEXT NOT NULL, image_id TEXT NOT NULL,
  selected_at TEXT NOT NULL, UNIQUE(gallery_id, image_id));
CREATE TABLE IF NOT EXISTS uploads (
  temp_id TEXT PRIMARY KEY, gallery_id TEXT NOT NULL, business_id TEXT NOT NULL, file_name TEXT NOT NULL,
  state TEXT NOT NULL, expires_at INTEGER NOT NULL, size INTEGER, created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS uploads_gallery ON uploads(gallery_id);
CREATE TABLE IF NOT EXISTS ai_services (
  id TEXT PRIMARY KEY, project_id TEXT NOT NULL UNIQUE REFERENCES projects(id), business_id TEXT NOT NULL,
  qr_image TEXT, created_at TEXT NOT NULL, expired_at TEXT, is_active INTEGER NOT NULL DEFAULT 1,
  face_count INTEGER NOT NULL DEFAULT 0, total_searches INTEGER NOT NULL DEFAULT 0,
  qr_scan_count INTEGER NOT NULL DEFAULT 0, delivered_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS ai_registrations (
  id TEXT PRIMARY KEY, service_id TEXT NOT NULL REFERENCES ai_services(id), name TEXT, country_code TEXT,
  mobile_number TEXT, registered_at TEXT NOT NULL, match_count INTEGER, is_active INTEGER NOT NULL DEFAULT 1,
  seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS plans (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL, price TEXT NOT NULL,
  billing_cycle TEXT NOT NULL, ai_photo_sharing_limit INTEGER NOT NULL, photo_selection_limit INTEGER NOT NULL,
  digital_gallery_limit INTEGER NOT NULL, has_logo_watermark INTEGER NOT NULL, has_unlimited_photos INTEGER NOT NULL,
  target_audience TEXT NOT NULL, is_active INTEGER NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS subscriptions (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL UNIQUE REFERENCES businesses(id), plan_id TEXT NOT NULL REFERENCES plans(id),
  status TEXT NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, is_active INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS transactions (
  id TEXT PRIMARY KEY, business_id TEXT NOT NULL REFERENCES businesses(id), subscription_id TEXT NOT NULL,
  amount TEXT NOT NULL, type TEXT NOT NULL, status TEXT NOT NULL, payment_method TEXT NOT NULL,
  provider_transaction_id TEXT NOT NULL, invoice_number TEXT NOT NULL, description TEXT NOT NULL,
  transaction_date TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
PRAGMA user_version = 1;
)SQL");
}

// Looks at businesses alone. A folder holding only settings therefore counts as empty, which is
// also the state clearAll leaves behind.
bool Service::isEmpty()
{
    // Held until the return, so the count is read while no other holder of this mutex is at work
    // on the database.
    std::lock_guard lock(m_db->mutex());
    // COUNT(*) gives one row even for an empty table; value_or(0) covers a query that yields no
    // value, which is then treated as empty.
    return m_db->scalarInt("SELECT COUNT(*) FROM businesses").value_or(0) == 0;
}

// Each table comes before the ones it refers to: gallery_images before galleries, galleries before
// projects, projects before event_types and statuses, subscriptions before plans, and businesses
// last. With foreign keys enforced, another order would fail on the first parent row still in use.
// A new table needs a place in this list, or its rows survive a reset. No transaction is opened
// here, so the caller needs one if a failure midway must not leave half the tables cleared. Media
// files stay on disk, and AUTOINCREMENT ids in selections go on from their old value.
void Service::clearAll()
{
    // Children first; the settings (the signing secret) stay.
    static const char *tables[] = {"tokens",        "selections",     "photo_selections",
                                   "uploads",       "gallery_images", "ai_registrations",
                                   "ai_services",   "galleries",      "projects",
                                   "name_fields",   "event_types",    "statuses",
                                   "members",       "invitations",    "transactions",
                                   "subscriptions", "plans",          "users",
                                   "businesses"};
    // SQL cannot bind a table name as a parameter, so the name is joined into the statement; it
    // comes only from the fixed list above.
    for (const char *t : tables)
        m_db->exec(std::string("DELETE FROM ") + t);
}

} // namespace pivra
