// The twenty-one migration scripts and the runner that applies the missing ones.
// The scripts are frozen once shipped: documents upgraded at any time must
// end with the same tables, column order, constraints, indexes, triggers and
// data as new ones. The physical column order is the order in which the
// scripts added the columns.
#include "qvl/store/schema/migrations.hpp"

#include <fmt/format.h>

#include "qvl/store/schema/schema_return.hpp"
#include "qvl/store/schema/seeds.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Builds and upgrades the document's schema by running SQL scripts in order. migrate makes the
// schema_migrations table, then walks the list: is_applied asks whether a version is recorded, and
// apply_migration runs a missing script and records it in one transaction. Seeding follows once
// the scripts are in place. Later scripts alter, rebuild or rename tables that earlier ones made,
// so each relies on the exact result of those before it. This first script makes the base tables
// that the rest build on.
constexpr std::string_view script_1 = R"sql(
CREATE TABLE person (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  guid TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  sex TEXT NOT NULL DEFAULT 'U',
  private INTEGER NOT NULL DEFAULT 0,
  birth_display TEXT,
  birth_sort TEXT,
  death_display TEXT,
  death_sort TEXT,
  extension TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE person_name (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  person_id INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,
  kind TEXT NOT NULL DEFAULT 'primary' CHECK (kind IN ('primary','alternate')),
  given TEXT,
  surname TEXT,
  prefix TEXT,
  suffix TEXT,
  nickname TEXT,
  preferred INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_person_name_person ON person_name(person_id);
CREATE TABLE place (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  display_name TEXT,
  latitude REAL,
  longitude REAL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE UNIQUE INDEX ix_place_name ON place(name);
CREATE TABLE fact_type (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tag TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  class TEXT NOT NULL,
  category TEXT,
  sentence_format TEXT,
  custom INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE fact (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship')),
  target_id INTEGER NOT NULL,
  tag TEXT NOT NULL,
  date_text TEXT,
  date_sort1 TEXT,
  date_sort2 TEXT,
  place_id INTEGER REFERENCES place(id) ON DELETE SET NULL,
  description TEXT,
  status TEXT,
  preferred INTEGER NOT NULL DEFAULT 0,
  private INTEGER NOT NULL DEFAULT 0,
  extension TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_fact_target ON fact(target_kind, target_id);
CREATE INDEX ix_fact_tag ON fact(tag);
CREATE INDEX ix_fact_preferred ON fact(target_kind, target_id, tag, preferred);
CREATE TABLE relationship (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  person1_id INTEGER REFERENCES person(id) ON DELETE CASCADE,
  person2_id INTEGER REFERENCES person(id) ON DELETE CASCADE,
  rel_type TEXT NOT NULL DEFAULT 'couple',
  status TEXT NOT NULL DEFAULT '',
  nature TEXT NOT NULL DEFAULT '',
  order1 INTEGER NOT NULL DEFAULT 0,
  order2 INTEGER NOT NULL DEFAULT 0,
  private INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_rel_p1 ON relationship(person1_id);
CREATE INDEX ix_rel_p2 ON relationship(person2_id);
CREATE TABLE child_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  child_id INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,
  relationship_id INTEGER NOT NULL REFERENCES relationship(id) ON DELETE CASCADE,
  father_nature TEXT NOT NULL DEFAULT 'birth',
  mother_nature TEXT NOT NULL DEFAULT 'birth',
  child_order INTEGER NOT NULL DEFAULT 0,
  preferred INTEGER NOT NULL DEFAULT 0,
  private INTEGER NOT NULL DEFAULT 0,
  UNIQUE (child_id, relationship_id)
);
CREATE INDEX ix_child_child ON child_link(child_id);
CREATE INDEX ix_child_rel ON child_link(relationship_id);
CREATE TABLE repository (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  contact TEXT,
  address TEXT,
  phone TEXT,
  email TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE master_source (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  author TEXT,
  publisher_name TEXT,
  publisher_location TEXT,
  publish_date TEXT,
  repository_id INTEGER REFERENCES repository(id) ON DELETE SET NULL,
  call_number TEXT,
  comments TEXT,
  source_type INTEGER NOT NULL DEFAULT 0,
  template_data TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE citation (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  master_source_id INTEGER NOT NULL REFERENCES master_source(id) ON DELETE CASCADE,
  page_number TEXT,
  comment TEXT,
  footnote TEXT,
  abbreviated TEXT,
  include_comment INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE citation_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  citation_id INTEGER NOT NULL REFERENCES citation(id) ON DELETE CASCADE,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER NOT NULL,
  certainty INTEGER NOT NULL DEFAULT 0,
  justification TEXT,
  UNIQUE (citation_id, target_kind, target_id)
);
CREATE INDEX ix_cit_target ON citation_link(target_kind, target_id);
CREATE TABLE media_item (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  file_name TEXT NOT NULL,
  caption TEXT,
  description TEXT,
  date_text TEXT,
  private INTEGER NOT NULL DEFAULT 0,
  guid TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE media_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  media_item_id INTEGER NOT NULL REFERENCES media_item(id) ON DELETE CASCADE,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER NOT NULL,
  link_order INTEGER NOT NULL DEFAULT 0,
  private INTEGER NOT NULL DEFAULT 0,
  UNIQUE (media_item_id, target_kind, target_id)
);
CREATE INDEX ix_media_link_target ON media_link(target_kind, target_id);
CREATE TABLE note (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  text TEXT,
  private INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_note_target ON note(target_kind, target_id);
CREATE TABLE task (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER,
  category INTEGER NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL DEFAULT 0,
  due_date TEXT,
  complete INTEGER NOT NULL DEFAULT 0,
  text TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_task_target ON task(target_kind, target_id);
CREATE TABLE tag (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  color INTEGER,
  emphasize INTEGER NOT NULL DEFAULT 0,
  is_system INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE tag_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tag_id INTEGER NOT NULL REFERENCES tag(id) ON DELETE CASCADE,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER NOT NULL,
  UNIQUE (tag_id, target_kind, target_id)
);
CREATE TABLE setting (
  name TEXT PRIMARY KEY,
  value TEXT
);
CREATE TABLE change_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ts TEXT NOT NULL DEFAULT (datetime('now')),
  entity TEXT NOT NULL,
  entity_id INTEGER,
  action TEXT NOT NULL,
  detail TEXT
);
CREATE INDEX ix_change_log_entity ON change_log(entity, entity_id);
)sql";

// The full-text index is external-content: persons already present when a
// version-1 document is upgraded must be indexed, or the delete commands of
// the update and delete triggers would corrupt it. The rebuild at the end
// does that, and costs nothing on a new document.
constexpr std::string_view script_2 = R"sql(
CREATE TABLE op_history (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  ts TEXT NOT NULL DEFAULT (datetime('now')),
  kind TEXT NOT NULL,
  label TEXT NOT NULL DEFAULT '',
  affected TEXT NOT NULL DEFAULT '[]',
  before_json TEXT NOT NULL DEFAULT '{}',
  after_json TEXT NOT NULL DEFAULT '{}',
  applied INTEGER NOT NULL DEFAULT 1
);
ALTER TABLE person ADD COLUMN soundex TEXT NOT NULL DEFAULT '';
ALTER TABLE person ADD COLUMN given_initial TEXT NOT NULL DEFAULT '';
ALTER TABLE person ADD COLUMN birth_year INTEGER;
ALTER TABLE person ADD COLUMN death_year INTEGER;
CREATE INDEX ix_person_dup ON person(soundex, given_initial);
CREATE VIRTUAL TABLE person_fts USING fts5(
  display_name, birth_display, death_display,
  content='person', content_rowid='id'
);
CREATE TRIGGER person_fts_ai AFTER INSERT ON person BEGIN
  INSERT INTO person_fts(rowid, display_name, birth_display, death_display)
  VALUES (new.id, new.display_name, new.birth_display, new.death_display);
END;
CREATE TRIGGER person_fts_ad AFTER DELETE ON person BEGIN
  INSERT INTO person_fts(person_fts, rowid, display_name, birth_display, death_display)
  VALUES ('delete', old.id, old.display_name, old.birth_display, old.death_display);
END;
CREATE TRIGGER person_fts_au AFTER UPDATE ON person BEGIN
  INSERT INTO person_fts(person_fts, rowid, display_name, birth_display, death_display)
  VALUES ('delete', old.id, old.display_name, old.birth_display, old.death_display);
  INSERT INTO person_fts(rowid, display_name, birth_display, death_display)
  VALUES (new.id, new.display_name, new.birth_display, new.death_display);
END;
INSERT INTO person_fts(person_fts) VALUES ('rebuild');
)sql";

// Serves lists sorted by name without regard to case, with id settling equal names. The column
// itself compares by exact bytes, so a query must write COLLATE NOCASE too for its sort to match
// this index. NOCASE folds the 26 ASCII letters and no others: "anna" and "ANNA" are equal, but
// "é" and "É" are not.
constexpr std::string_view script_3 = R"sql(
CREATE INDEX ix_person_name_ci ON person(display_name COLLATE NOCASE, id);
)sql";

// The columns have no default, so places that already exist read NULL in all three. ADD COLUMN
// puts a column at the end of the table, which places these after updated_at and ahead of the two
// that script 15 adds. No constraint tests that the JSON columns hold valid JSON.
constexpr std::string_view script_4 = R"sql(
ALTER TABLE place ADD COLUMN hierarchy_json TEXT;
ALTER TABLE place ADD COLUMN country_code TEXT;
ALTER TABLE place ADD COLUMN alternate_names_json TEXT;
)sql";

// template_id has two meanings here. In source_template it is a unique text key; in the other
// three tables it is the integer id of a source_template row. Script 14 joins through st.id to get
// from the integer to the text key, and a query that mixes them up finds nothing useful. The
// UNIQUE pair on source_template_link stops only exact repeats: source 7 may be linked to
// templates 1 and 2 at once. Script 14 narrows this to one template per source with an index on
// master_source_id alone.
constexpr std::string_view script_5 = R"sql(
CREATE TABLE source_template (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  template_id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT 'general',
  bibliography_format TEXT NOT NULL,
  short_format TEXT,
  field_definitions TEXT NOT NULL DEFAULT '[]',
  is_builtin INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE source_template_field (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  template_id INTEGER NOT NULL REFERENCES source_template(id) ON DELETE CASCADE,
  field_key TEXT NOT NULL,
  label TEXT NOT NULL,
  field_type TEXT NOT NULL DEFAULT 'text',
  required INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  default_value TEXT,
  hint TEXT
);
CREATE TABLE source_template_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  master_source_id INTEGER NOT NULL REFERENCES master_source(id) ON DELETE CASCADE,
  template_id INTEGER NOT NULL REFERENCES source_template(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE (master_source_id, template_id)
);
CREATE TABLE templated_citation (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  master_source_id INTEGER NOT NULL REFERENCES master_source(id) ON DELETE CASCADE,
  template_id INTEGER NOT NULL REFERENCES source_template(id) ON DELETE CASCADE,
  field_values TEXT NOT NULL DEFAULT '{}',
  bibliography_text TEXT,
  short_text TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX ix_source_template_category ON source_template(category);
)sql";

// The old table name has to stay in this script, because script 18 renames the table from exactly
// this name. The primary key on key is what the upsert in metadata.cpp names as its conflict
// target; without it that statement would be refused. value is NOT NULL, so an absent fact is a
// missing row and not a row with NULL.
constexpr std::string_view script_6 = R"sql(
CREATE TABLE IF NOT EXISTS vtlo_metadata (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// A link names its owner by target_kind and target_id together. target_id can point into several
// tables, so it has no foreign key, and SQLite neither checks that the owner exists nor removes
// the link when the owner is deleted. The CHECK admits three kinds at this point; scripts 14 and
// 17 rebuild the table to admit more. IF NOT EXISTS leaves a table that is already there as it is,
// whatever its columns.
constexpr std::string_view script_7 = R"sql(
CREATE TABLE IF NOT EXISTS web_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact')),
  target_id INTEGER NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL,
  link_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS ix_web_link_target ON web_link(target_kind, target_id);
)sql";

// Holds notes for the four kinds of record that the note table's CHECK does not admit. Unlike
// note, which may hold many rows for one target, the UNIQUE pair allows one row per record, so a
// writer must update the row that exists instead of adding a second. That constraint also brings
// its own index on the pair, so looking up a record's note needs no separate one.
constexpr std::string_view script_8 = R"sql(
CREATE TABLE IF NOT EXISTS record_note (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('master_source','citation','repository','media_item')),
  target_id INTEGER NOT NULL,
  text TEXT NOT NULL,
  private INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE (target_kind, target_id)
);
)sql";

// SQLite cannot change a CHECK in place, so admitting master_source and citation takes a rebuild:
// make a new table, copy the rows with their ids, drop the old table and rename the new one.
// Dropping the old table also drops its index, which is why ix_media_link_target is created again
// and why its name is free by then. A savepoint is used because apply_migration already has a
// transaction open, where BEGIN would fail. RELEASE only folds the work into that transaction; the
// commit still comes later.
constexpr std::string_view script_9 = R"sql(
SAVEPOINT record_media;
CREATE TABLE media_link_v9 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  media_item_id INTEGER NOT NULL REFERENCES media_item(id) ON DELETE CASCADE,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact','master_source','citation')),
  target_id INTEGER NOT NULL,
  link_order INTEGER NOT NULL DEFAULT 0,
  private INTEGER NOT NULL DEFAULT 0,
  UNIQUE (media_item_id, target_kind, target_id)
);
INSERT INTO media_link_v9 (id, media_item_id, target_kind, target_id, link_order, private)
  SELECT id, media_item_id, target_kind, target_id, link_order, private FROM media_link ORDER BY id;
DROP TABLE media_link;
ALTER TABLE media_link_v9 RENAME TO media_link;
CREATE INDEX ix_media_link_target ON media_link(target_kind, target_id);
RELEASE record_media;
)sql";

// The primary key is the pair, so person 4 and relationship 4 have separate rows and each target
// has at most one number. The table does not keep numbers distinct: two targets may hold the same
// one unless the code that writes them prevents it.
constexpr std::string_view script_10 = R"sql(
CREATE TABLE IF NOT EXISTS auto_reference (
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship')),
  target_id INTEGER NOT NULL,
  number INTEGER NOT NULL,
  PRIMARY KEY (target_kind, target_id)
);
)sql";

// Copies edits into change_log without help from the calling code. entity_id is the first element
// of the affected array: '[12,40]' gives 12, and the default '[]' gives NULL, which the column
// allows. Text that is not valid JSON makes json_extract fail, and the write to op_history with
// it. An UPDATE naming applied fires the second trigger even if the value stays the same, so the
// WHEN clause is needed to log real changes only: 1 to 0 is logged as 'undo', 0 to 1 as 'redo'.
// History rows from before this script are not copied.
constexpr std::string_view script_11 = R"sql(
CREATE TRIGGER IF NOT EXISTS change_log_edit_insert AFTER INSERT ON op_history BEGIN
  INSERT INTO change_log (entity, entity_id, action, detail)
  VALUES ('edit', json_extract(NEW.affected, '$[0]'), NEW.kind, NEW.label);
END;
CREATE TRIGGER IF NOT EXISTS change_log_edit_undo AFTER UPDATE OF applied ON op_history
WHEN OLD.applied <> NEW.applied BEGIN
  INSERT INTO change_log (entity, entity_id, action, detail)
  VALUES ('edit', json_extract(NEW.affected, '$[0]'),
          CASE NEW.applied WHEN 0 THEN 'undo' ELSE 'redo' END, NEW.label);
END;
CREATE INDEX IF NOT EXISTS ix_change_log_ts ON change_log(entity, id);
)sql";

// A NULL end_year marks an event without a span, and the CHECK lets it through: 1803 with NULL is
// accepted, 1803 with 1802 is refused. Queries over a range of years must handle that NULL
// themselves, since comparing with it is never true. The id has no AUTOINCREMENT, so deleting the
// row with the highest id frees that id for the next insert. Nothing makes names unique; the
// version record is what keeps the starting events from being inserted twice.
constexpr std::string_view script_12 = R"sql(
CREATE TABLE IF NOT EXISTS historical_event (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  start_year INTEGER NOT NULL,
  end_year INTEGER,
  place TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  hidden INTEGER NOT NULL DEFAULT 0,
  CHECK (end_year IS NULL OR end_year >= start_year)
);
CREATE INDEX IF NOT EXISTS ix_historical_event_year ON historical_event(start_year, end_year);
INSERT INTO historical_event (name, start_year, end_year, place, description) VALUES
  ('French Revolution', 1789, 1799, 'France', 'The monarchy is overthrown and France becomes a republic.'),
  ('Louisiana Purchase', 1803, NULL, 'United States', 'The United States buys the Louisiana territory from France, doubling its size.'),
  ('War of 1812', 1812, 1815, 'North America', 'War between the United States and the United Kingdom and its colonies.'),
  ('Battle of Waterloo', 1815, NULL, 'Belgium', 'Final defeat of Napoleon; the Napoleonic Wars end.'),
  ('First intercity passenger railway', 1830, NULL, 'England', 'The Liverpool and Manchester Railway opens.'),
  ('Great Famine in Ireland', 1845, 1852, 'Ireland', 'Potato blight causes mass starvation and emigration.'),
  ('Revolutions of 1848', 1848, 1849, 'Europe', 'Uprisings spread across many European states.'),
  ('California Gold Rush', 1848, 1855, 'California, United States', 'Hundreds of thousands move west in search of gold.'),
  ('American Civil War', 1861, 1865, 'United States', 'War between the Union and the Confederate states.'),
  ('Slavery abolished in the United States', 1865, NULL, 'United States', 'The Thirteenth Amendment is ratified.'),
  ('First transcontinental railroad completed', 1869, NULL, 'United States', 'Rail travel becomes possible from coast to coast.'),
  ('Telephone patented', 1876, NULL, 'United States', 'The first telephone patent is granted.'),
  ('Ellis Island immigration station', 1892, 1954, 'New York, United States', 'The main entry point for immigrants to the United States.'),
  ('First powered airplane flight', 1903, NULL, 'North Carolina, United States', 'The Wright brothers make the first controlled powered flight.'),
  ('Sinking of the Titanic', 1912, NULL, 'North Atlantic Ocean', 'The liner sinks on its first voyage; more than 1,500 people die.'),
  ('First World War', 1914, 1918, 'Worldwide', 'Global war centred on Europe.'),
  ('Influenza pandemic', 1918, 1920, 'Worldwide', 'An influenza pandemic kills tens of millions of people.'),
  ('Great Depression', 1929, 1939, 'Worldwide', 'Worldwide economic depression following the 1929 stock market crash.'),
  ('Second World War', 1939, 1945, 'Worldwide', 'The deadliest war in history.'),
  ('Partition of India', 1947, NULL, 'South Asia', 'British India is divided into India and Pakistan.'),
  ('Korean War', 1950, 1953, 'Korea', 'War between North and South Korea and their allies.'),
  ('First artificial satellite', 1957, NULL, 'Worldwide', 'Sputnik 1 is launched into orbit.'),
  ('First crewed Moon landing', 1969, NULL, 'Moon', 'Apollo 11 astronauts walk on the Moon.'),
  ('Fall of the Berlin Wall', 1989, NULL, 'Germany', 'The border between East and West Berlin opens.'),
  ('World Wide Web opens to the public', 1991, NULL, 'Worldwide', 'The web becomes publicly available.');
)sql";

// The partial index allows one portrait per person, so code that changes a portrait must clear the
// old flag before it sets the new one. The update picks each person's first image link by
// link_order, then id. With 'will.pdf' at order 0 and 'A.JPG' and 'b.jpeg' at order 1, the first
// is no image and the lower id of the other two wins. Four-letter extensions need the separate
// test on the last five characters. A person without images adds a NULL to the IN list, which
// selects no row.
constexpr std::string_view script_13 = R"sql(
ALTER TABLE media_link ADD COLUMN portrait INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS ux_media_link_portrait ON media_link(target_id)
  WHERE target_kind = 'person' AND portrait = 1;
UPDATE media_link SET portrait = 1 WHERE id IN (
  SELECT (
    SELECT ml.id FROM media_link ml JOIN media_item mi ON mi.id = ml.media_item_id
    WHERE ml.target_kind = 'person' AND ml.target_id = p.id
      AND (substr(lower(mi.file_name), -4) IN ('.jpg', '.png', '.gif', '.bmp')
           OR substr(lower(mi.file_name), -5) IN ('.jpeg', '.webp'))
    ORDER BY ml.link_order, ml.id LIMIT 1)
  FROM person p);
)sql";

// Template values and legacy template data. JSON is tested with json_valid
// before any other JSON function touches it, inside CASE so that nothing is
// evaluated on invalid text.
constexpr std::string_view script_14 = R"sql(
ALTER TABLE source_template_link ADD COLUMN field_values TEXT NOT NULL DEFAULT '{}';
ALTER TABLE source_template_field ADD COLUMN citation_specific INTEGER NOT NULL DEFAULT 0;
UPDATE source_template_field SET citation_specific = 1
  WHERE field_type IN ('page', 'url') OR field_key IN ('page', 'detail', 'text', 'url');
ALTER TABLE citation ADD COLUMN template_values TEXT NOT NULL DEFAULT '{}';
ALTER TABLE citation ADD COLUMN template_generated TEXT;
ALTER TABLE source_template ADD COLUMN full_format TEXT;

CREATE TABLE source_template_legacy (
  id INTEGER PRIMARY KEY,
  master_source_id INTEGER NOT NULL,
  origin TEXT NOT NULL,
  payload TEXT NOT NULL
);
INSERT INTO source_template_legacy (master_source_id, origin, payload)
  SELECT c.master_source_id, s.name, s.value
  FROM setting s JOIN citation c ON c.id = CAST(substr(s.name, 19) AS INTEGER)
  WHERE substr(s.name, 1, 18) = 'citation-template:' AND s.name = 'citation-template:' || c.id
    AND s.value IS NOT NULL
  ORDER BY c.id;
INSERT INTO source_template_legacy (master_source_id, origin, payload)
  SELECT tc.master_source_id, 'templated_citation:' || tc.id,
         json_object('template_id', st.template_id, 'field_values', json(tc.field_values))
  FROM templated_citation tc LEFT JOIN source_template st ON st.id = tc.template_id
  WHERE CASE WHEN json_valid(tc.field_values) THEN json_type(tc.field_values) = 'object' ELSE 0 END
  ORDER BY tc.id;
INSERT INTO source_template_legacy (master_source_id, origin, payload)
  SELECT l.master_source_id, 'source_template_link:' || l.id, json_object('template_id', st.template_id)
  FROM source_template_link l LEFT JOIN source_template st ON st.id = l.template_id
  ORDER BY l.id;

UPDATE citation SET template_values = COALESCE((
  SELECT CASE WHEN json_valid(s.value) THEN
           CASE WHEN json_type(s.value, '$.field_values') = 'object' THEN json_extract(s.value, '$.field_values') END
         END
  FROM setting s WHERE s.name = 'citation-template:' || citation.id), '{}');

CREATE TABLE source_template_conflict (
  id INTEGER PRIMARY KEY,
  master_source_id INTEGER NOT NULL,
  message TEXT NOT NULL,
  resolved INTEGER NOT NULL DEFAULT 0
);
INSERT INTO source_template_conflict (master_source_id, message)
  SELECT master_source_id,
         'Legacy citations disagree about the source template; all original assignments and values are retained.'
  FROM source_template_legacy
  GROUP BY master_source_id
  HAVING COUNT(DISTINCT CASE WHEN json_valid(payload) THEN json_extract(payload, '$.template_id') END) > 1
      OR SUM(CASE WHEN json_valid(payload) THEN 0 ELSE 1 END) > 0
  ORDER BY master_source_id;

DELETE FROM source_template_link;
INSERT INTO source_template_link (master_source_id, template_id)
  SELECT chosen.master_source_id, (SELECT MIN(st.id) FROM source_template st WHERE st.template_id = chosen.tid)
  FROM (SELECT master_source_id,
               MIN(CASE WHEN json_valid(payload) THEN json_extract(payload, '$.template_id') END) AS tid
        FROM source_template_legacy
        WHERE master_source_id NOT IN (SELECT master_source_id FROM source_template_conflict)
        GROUP BY master_source_id) AS chosen
  WHERE EXISTS (SELECT 1 FROM source_template st WHERE st.template_id = chosen.tid)
  ORDER BY chosen.master_source_id;
CREATE UNIQUE INDEX ix_one_template_per_source ON source_template_link(master_source_id);

INSERT INTO citation (master_source_id, page_number, comment, footnote, abbreviated, include_comment, template_values)
  SELECT master_source_id, json_extract(field_values, '$.page'), json_extract(field_values, '$.text'),
         bibliography_text, short_text, 0, field_values
  FROM templated_citation
  WHERE CASE WHEN json_valid(field_values) THEN json_type(field_values) = 'object' ELSE 0 END
  ORDER BY id;

INSERT INTO source_template_conflict (master_source_id, message)
  SELECT DISTINCT l.master_source_id,
         'A legacy template is unavailable; the original payload is retained for review.'
  FROM source_template_legacy l
  WHERE CASE WHEN json_valid(l.payload) THEN
          json_extract(l.payload, '$.template_id') IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM source_template st
                          WHERE st.template_id = json_extract(l.payload, '$.template_id'))
        ELSE 0 END
  ORDER BY l.master_source_id;

CREATE TEMP TABLE legacy_source_field (master_source_id INTEGER, key TEXT, value);
INSERT INTO legacy_source_field (master_source_id, key, value)
  SELECT l.master_source_id, j.key, j.value
  FROM source_template_legacy l,
       json_each(CASE WHEN json_valid(l.payload) THEN
                   CASE WHEN json_type(l.payload, '$.field_values') = 'object'
                        THEN json_extract(l.payload, '$.field_values') ELSE '{}' END
                 ELSE '{}' END) AS j
  WHERE j.key NOT IN ('page', 'detail', 'text', 'url')
    AND j.key NOT IN (SELECT f.field_key FROM source_template_field f
                      JOIN source_template st ON st.id = f.template_id
                      WHERE st.template_id = json_extract(l.payload, '$.template_id')
                        AND f.field_type IN ('page', 'url'))
  ORDER BY l.id, j.id;
CREATE TEMP TABLE legacy_agreed_field AS
  SELECT master_source_id, key, MIN(value) AS value FROM legacy_source_field
  GROUP BY master_source_id, key HAVING COUNT(DISTINCT value) = 1;

UPDATE source_template_link SET field_values = COALESCE((
  SELECT json_group_object(a.key, a.value) FROM legacy_agreed_field a
  WHERE a.master_source_id = source_template_link.master_source_id
    AND a.key NOT IN ('title', 'author', 'publisher', 'publisher_location', 'publisher_place',
                      'published_date', 'repository')), '{}');

INSERT INTO source_template_conflict (master_source_id, message)
  SELECT master_source_id,
         'Legacy citations disagree about shared field "' || key || '"; original values are retained for review.'
  FROM legacy_source_field
  GROUP BY master_source_id, key HAVING COUNT(DISTINCT value) > 1
  ORDER BY master_source_id, key;

UPDATE master_source SET
  author = COALESCE(NULLIF(trim(author, ' '), ''),
    (SELECT value FROM legacy_agreed_field a WHERE a.master_source_id = master_source.id AND a.key = 'author')),
  publisher_name = COALESCE(NULLIF(trim(publisher_name, ' '), ''),
    (SELECT value FROM legacy_agreed_field a WHERE a.master_source_id = master_source.id AND a.key = 'publisher')),
  publisher_location = COALESCE(NULLIF(trim(publisher_location, ' '), ''),
    (SELECT CASE WHEN COUNT(DISTINCT value) = 1 THEN MIN(value) END FROM legacy_source_field f
     WHERE f.master_source_id = master_source.id AND f.key IN ('publisher_location', 'publisher_place'))),
  publish_date = COALESCE(NULLIF(trim(publish_date, ' '), ''),
    (SELECT value FROM legacy_agreed_field a WHERE a.master_source_id = master_source.id AND a.key = 'published_date'));

UPDATE master_source SET title =
  (SELECT value FROM legacy_agreed_field a WHERE a.master_source_id = master_source.id AND a.key = 'title')
  WHERE trim(title, ' ') = ''
    AND (SELECT value FROM legacy_agreed_field a
         WHERE a.master_source_id = master_source.id AND a.key = 'title') IS NOT NULL;

INSERT INTO repository (name)
  SELECT DISTINCT a.value FROM legacy_agreed_field a
  WHERE a.key = 'repository' AND trim(a.value, ' ') <> ''
    AND NOT EXISTS (SELECT 1 FROM repository r WHERE r.name = a.value)
  ORDER BY a.value;
UPDATE master_source SET repository_id =
  (SELECT MIN(r.id) FROM repository r JOIN legacy_agreed_field a ON r.name = a.value
   WHERE a.master_source_id = master_source.id AND a.key = 'repository')
  WHERE repository_id IS NULL;

DROP TABLE legacy_agreed_field;
DROP TABLE legacy_source_field;

UPDATE citation SET template_generated = (
  SELECT CASE WHEN json_valid(s.value) THEN
           CASE WHEN json_type(s.value, '$.field_values') = 'object' THEN
             json_object('template_id', json_extract(s.value, '$.template_id'),
                         'footnote', citation.footnote, 'abbreviated', citation.abbreviated)
           END
         END
  FROM setting s WHERE s.name = 'citation-template:' || citation.id);

INSERT INTO setting (name, value)
  SELECT 'citation-extra:' || c.id, json_object('reference_note', c.footnote)
  FROM citation c
  WHERE c.template_generated IS NULL AND trim(COALESCE(c.footnote, '')) <> ''
  ORDER BY c.id
  ON CONFLICT (name) DO UPDATE SET value = json_set(setting.value, '$.reference_note', json_extract(excluded.value, '$.reference_note'))
  WHERE CASE WHEN json_valid(setting.value) THEN
          json_type(setting.value) = 'object' AND json_type(setting.value, '$.reference_note') IS NULL
        ELSE 0 END;

INSERT INTO source_template_conflict (master_source_id, message)
  SELECT master_source_id, 'Invalid legacy template field JSON is preserved in the staging table for review.'
  FROM templated_citation
  WHERE CASE WHEN json_valid(field_values) THEN json_type(field_values) <> 'object' ELSE 1 END
  ORDER BY id;

ALTER TABLE web_link RENAME TO web_link_v14;
CREATE TABLE web_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact','master_source','repository')),
  target_id INTEGER NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL,
  link_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT INTO web_link (id, target_kind, target_id, title, url, link_order, created_at, updated_at)
  SELECT id, target_kind, target_id, title, url, link_order, created_at, updated_at FROM web_link_v14 ORDER BY id;
DROP TABLE web_link_v14;
CREATE INDEX ix_web_link_target ON web_link(target_kind, target_id);

CREATE TRIGGER cleanup_gedcom_person AFTER DELETE ON person BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:person:' || old.id;
END;
CREATE TRIGGER cleanup_gedcom_relationship AFTER DELETE ON relationship BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:relationship:' || old.id;
END;
CREATE TRIGGER cleanup_gedcom_fact AFTER DELETE ON fact BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:fact:' || old.id;
END;
CREATE TRIGGER cleanup_gedcom_master_source AFTER DELETE ON master_source BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:master_source:' || old.id;
END;
CREATE TRIGGER cleanup_gedcom_repository AFTER DELETE ON repository BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:repository:' || old.id;
END;
CREATE TRIGGER cleanup_gedcom_media_item AFTER DELETE ON media_item BEGIN
  DELETE FROM setting WHERE name = 'gedcom-extra:media_item:' || old.id;
END;
)sql";

// SQLite accepts a NOT NULL column on an existing table only with a default that is not NULL. Old
// media items therefore read '[]' and the object with five zeros, so readers of these two columns
// get JSON text for old rows as well as new ones. standardized_name has no default and is NULL for
// places that were there before.
constexpr std::string_view script_15 = R"sql(
ALTER TABLE place ADD COLUMN standardized_name TEXT;
ALTER TABLE place ADD COLUMN locality_verified INTEGER NOT NULL DEFAULT 0;
ALTER TABLE media_item ADD COLUMN categories_json TEXT NOT NULL DEFAULT '[]';
ALTER TABLE media_item ADD COLUMN edits_json TEXT NOT NULL
  DEFAULT '{"rotation":0,"left":0,"top":0,"right":0,"bottom":0}';
)sql";

// Notes written before this version read as 'plain', so their text is not taken for markup. The
// default also satisfies the CHECK, which the rows already present must do. Both note tables take
// the same two values and should stay in step. Admitting a third format would need a table rebuild
// like the one in script 9, because the CHECK cannot be altered in place.
constexpr std::string_view script_16 = R"sql(
ALTER TABLE note ADD COLUMN format TEXT NOT NULL DEFAULT 'plain' CHECK (format IN ('plain','markup'));
ALTER TABLE record_note ADD COLUMN format TEXT NOT NULL DEFAULT 'plain' CHECK (format IN ('plain','markup'));
)sql";

// The rebuilt tables carry over their id high-water mark: the edit history
// still names deleted rows by id, so those ids must never be handed out again.
constexpr std::string_view script_17 = R"sql(
ALTER TABLE task RENAME TO task_v16;
CREATE TABLE task (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT CHECK (target_kind IN ('person','relationship','fact','master_source','citation','repository','media_item','place')),
  target_id INTEGER,
  category INTEGER NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL DEFAULT 0,
  due_date TEXT,
  complete INTEGER NOT NULL DEFAULT 0,
  text TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT INTO task (id, target_kind, target_id, category, priority, due_date, complete, text, created_at, updated_at)
  SELECT id, target_kind, target_id, category, priority, due_date, complete, text, created_at, updated_at
  FROM task_v16 ORDER BY id;
INSERT INTO sqlite_sequence (name, seq)
  SELECT 'task', seq FROM sqlite_sequence WHERE name = 'task_v16'
    AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'task');
UPDATE sqlite_sequence
  SET seq = MAX(seq, COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'task_v16'), 0))
  WHERE name = 'task';
DROP TABLE task_v16;
CREATE INDEX ix_task_target ON task(target_kind, target_id);

ALTER TABLE web_link RENAME TO web_link_v16;
CREATE TABLE web_link (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  target_kind TEXT NOT NULL CHECK (target_kind IN ('person','relationship','fact','master_source','citation','repository','media_item','place')),
  target_id INTEGER NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL,
  link_order INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT INTO web_link (id, target_kind, target_id, title, url, link_order, created_at, updated_at)
  SELECT id, target_kind, target_id, title, url, link_order, created_at, updated_at FROM web_link_v16 ORDER BY id;
INSERT INTO sqlite_sequence (name, seq)
  SELECT 'web_link', seq FROM sqlite_sequence WHERE name = 'web_link_v16'
    AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'web_link');
UPDATE sqlite_sequence
  SET seq = MAX(seq, COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'web_link_v16'), 0))
  WHERE name = 'web_link';
DROP TABLE web_link_v16;
CREATE INDEX ix_web_link_target ON web_link(target_kind, target_id);
)sql";

// Renaming keeps the rows and the primary key, so the metadata of an upgraded document carries
// over and the upsert's conflict target still works. The statement has no guard: it fails if the
// old table is missing or the new name is taken. It therefore depends on script 6 having run, and
// on the version record to keep it from running a second time.
constexpr std::string_view script_18 = R"sql(
ALTER TABLE vtlo_metadata RENAME TO qvl_metadata;
)sql";

// Relationships that already exist get NULL, and so do new ones that give no value. A CHECK fails
// only when its result is false, and NULL IN (1, 2) is NULL, so the column takes 1, 2 or NULL and
// refuses 0 or 3. Readers must be ready for the NULL.
constexpr std::string_view script_19 = R"sql(
ALTER TABLE relationship ADD COLUMN husb_slot INTEGER CHECK (husb_slot IN (1, 2));
)sql";

// Lands after portrait, the column from script 13, as the last one of media_link. It must not be
// moved into the table that script 9 builds, or new documents would differ from upgraded ones in
// column order. Because the text sits in the link's own row it goes when the link is deleted, and
// needs no trigger like the cleanup_gedcom ones of script 14, which clear rows in setting.
constexpr std::string_view script_20 = R"sql(
ALTER TABLE media_link ADD COLUMN gedcom_extra TEXT;
)sql";

// The order here is the order of running, and the version is the key under which a script is
// recorded. A new script goes at the end with a number of its own. If a number were used twice,
// the second script would be skipped without an error, because is_applied would find the record
// left by the first. Changing the text of an entry does nothing for documents that have its
// version recorded.
constexpr Migration migrations[] = {
    {1, script_1},   {2, script_2},   {3, script_3},   {4, script_4},   {5, script_5},
    {6, script_6},   {7, script_7},   {8, script_8},   {9, script_9},   {10, script_10},
    {11, script_11}, {12, script_12}, {13, script_13}, {14, script_14}, {15, script_15},
    {16, script_16}, {17, script_17}, {18, script_18}, {19, script_19}, {20, script_20},
};

// The result has two layers: whether the query worked, and whether the version is recorded.
// Callers must test both, since an if on the returned object itself only tells that the query
// worked. version is the primary key, so the count is 0 or 1.
[[nodiscard]] std::expected<bool, StoreError> is_applied(TreeDocument& doc, std::uint64_t version) {
  auto stmt = doc.cached("SELECT COUNT(*) FROM schema_migrations WHERE version = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  // SQLite integers are signed 64-bit, hence the cast from the unsigned version.
  if (auto bound = (*stmt)->bind(static_cast<std::int64_t>(version)); !bound) return std::unexpected(bound.error());
  auto row = (*stmt)->step();
  if (!row) return std::unexpected(row.error());
  // COUNT(*) gives one row even for an empty table, so no row at all is an error here and must not
  // be read as "not applied", which would run the script again.
  if (!*row) return std::unexpected(StoreError::no_rows());
  auto count = (*stmt)->row().get_i64(0);
  if (!count) return std::unexpected(count.error());
  return *count != 0;
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. It
// lists the scripts whether or not a document has them.
std::span<const Migration> migration_list() { return migrations; }

// Runs one script and records its version as a unit, so a document does not end up with the
// changes but no record, or the reverse. It does not ask whether the version is already applied;
// migrate does that before calling. Scripts run inside the transaction opened here, so they must
// not contain BEGIN or COMMIT of their own.
std::expected<void, StoreError> apply_migration(TreeDocument& doc, const Migration& migration) {
  auto transaction = Transaction::begin(doc);
  if (!transaction) return std::unexpected(transaction.error());
  // An error in any statement of the script leaves before the version is recorded and before
  // commit.
  if (auto done = doc.execute_batch(migration.script); !done) return done;
  // Version 14 is stored under the name "migration_14"; is_applied looks at the number alone.
  const std::string name = fmt::format("migration_{}", migration.version);
  const SqlParam params[] = {static_cast<std::int64_t>(migration.version), name};
  // applied_at is left to the table's default, the current time in UTC. The primary key refuses a
  // second record of the same version.
  if (auto recorded = execute_cached(doc, "INSERT INTO schema_migrations(version, name) VALUES(?1, ?2)", params);
      !recorded) {
    return std::unexpected(recorded.error());
  }
  // A failed commit is passed on as a failure of the migration, so migrate stops there.
  return transaction->commit();
}

// Can be called again on the same document: recorded scripts are passed over, while the steps
// before and after the loop run each time. Every script has its own transaction, so if script 14
// fails, 1 to 13 stay applied and recorded, and the next call goes on from 14.
std::expected<void, StoreError> migrate(TreeDocument& doc) {
  // This table cannot come from one of the scripts, because the loop reads it before the first
  // script runs. IF NOT EXISTS keeps the records of a document that has them.
  if (auto made = doc.execute_batch(
          "CREATE TABLE IF NOT EXISTS schema_migrations ("
          "version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL DEFAULT (datetime('now')))");
      !made) {
    return made;
  }
  // Placed between making the record table and reading it: the loop sees the document as this call
  // leaves it, and an error here stops before any script runs.
  if (auto returned = return_to_schema_20(doc); !returned) return returned;
  for (const Migration& migration : migrations) {
    auto applied = is_applied(doc, migration.version);
    if (!applied) return std::unexpected(applied.error());
    // Each version is asked for by itself instead of comparing with the highest one recorded. A
    // document with records for 1, 2 and 4 still gets script 3, though after 4 was applied.
    if (*applied) continue;
    if (auto done = apply_migration(doc, migration); !done) return done;
  }
  // Seeding waits for the loop because the tables it fills come from the scripts. It runs on every
  // call, even when no script was missing, so both seed functions must cope with a document that
  // is already seeded. An error here does not undo the scripts, which are committed by now.
  if (auto seeded = seed_fact_types(doc); !seeded) return seeded;
  return seed_source_templates(doc);
}

}  // namespace qvl::store
