// The schema that the twenty migrations leave behind, every upgrade path to
// it, the data-moving migrations on legacy rows, and the seeding.
#include "qvl/store/schema/migrations.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <vector>

#include "qvl/store/people/surname_particles.hpp"
#include "qvl/store/schema/schema_return.hpp"
#include "qvl/store/schema/seeds.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "db/tree_document_fixture.hpp"

namespace qvl::store {
namespace {

using test_support::exec;
using test_support::rows;
using test_support::scalar;

// Opens without running the migrations and then builds the schema up to the given version. Tests
// add rows in the old form to it and call migrate() themselves.
TreeDocument memory_at_version(std::uint64_t version) {
  auto doc = TreeDocument::open_raw(":memory:", OpenMode::ReadWriteCreate);
  EXPECT_TRUE(doc.has_value());
  test_support::build_at_version(*doc, version);
  return std::move(*doc);
}

// open_connection() runs the migrations and the seeding, so this tree is at version 20 and holds
// the built-in rows.
TreeDocument current_memory_tree() {
  auto doc = open_connection(":memory:");
  EXPECT_TRUE(doc.has_value()) << doc.error().text();
  return std::move(*doc);
}

// The tables of a version-20 document with their columns in physical order,
// the indexes and the triggers: the file format as it is written down, not
// as the scripts happen to leave it.
const std::map<std::string, std::string> expected_tables = {
    {"auto_reference", "target_kind,target_id,number"},
    {"change_log", "id,ts,entity,entity_id,action,detail"},
    {"child_link", "id,child_id,relationship_id,father_nature,mother_nature,child_order,preferred,private"},
    {"citation",
     "id,master_source_id,page_number,comment,footnote,abbreviated,include_comment,created_at,updated_at,"
     "template_values,template_generated"},
    {"citation_link", "id,citation_id,target_kind,target_id,certainty,justification"},
    {"fact",
     "id,target_kind,target_id,tag,date_text,date_sort1,date_sort2,place_id,description,status,preferred,private,"
     "extension,created_at,updated_at"},
    {"fact_type", "id,tag,name,class,category,sentence_format,custom"},
    {"historical_event", "id,name,start_year,end_year,place,description,hidden"},
    {"master_source",
     "id,title,author,publisher_name,publisher_location,publish_date,repository_id,call_number,comments,"
     "source_type,template_data,created_at,updated_at"},
    {"media_item",
     "id,file_name,caption,description,date_text,private,guid,created_at,updated_at,categories_json,edits_json"},
    {"media_link", "id,media_item_id,target_kind,target_id,link_order,private,portrait,gedcom_extra"},
    {"note", "id,target_kind,target_id,category,text,private,created_at,updated_at,format"},
    {"op_history", "seq,ts,kind,label,affected,before_json,after_json,applied"},
    {"person",
     "id,guid,display_name,sex,private,birth_display,birth_sort,death_display,death_sort,extension,created_at,"
     "updated_at,soundex,given_initial,birth_year,death_year"},
    {"person_name", "id,person_id,kind,given,surname,prefix,suffix,nickname,preferred"},
    {"place",
     "id,name,display_name,latitude,longitude,created_at,updated_at,hierarchy_json,country_code,"
     "alternate_names_json,standardized_name,locality_verified"},
    {"qvl_metadata", "key,value"},
    {"record_note", "id,target_kind,target_id,text,private,created_at,updated_at,format"},
    {"relationship",
     "id,person1_id,person2_id,rel_type,status,nature,order1,order2,private,created_at,updated_at,husb_slot"},
    {"repository", "id,name,contact,address,phone,email,created_at,updated_at"},
    {"schema_migrations", "version,name,applied_at"},
    {"setting", "name,value"},
    {"source_template",
     "id,template_id,name,category,bibliography_format,short_format,field_definitions,is_builtin,created_at,"
     "updated_at,full_format"},
    {"source_template_conflict", "id,master_source_id,message,resolved"},
    {"source_template_field",
     "id,template_id,field_key,label,field_type,required,sort_order,default_value,hint,citation_specific"},
    {"source_template_legacy", "id,master_source_id,origin,payload"},
    {"source_template_link", "id,master_source_id,template_id,created_at,field_values"},
    {"tag", "id,name,color,emphasize,is_system"},
    {"tag_link", "id,tag_id,target_kind,target_id"},
    {"task", "id,target_kind,target_id,category,priority,due_date,complete,text,created_at,updated_at"},
    {"templated_citation",
     "id,master_source_id,template_id,field_values,bibliography_text,short_text,created_at,updated_at"},
    {"web_link", "id,target_kind,target_id,title,url,link_order,created_at,updated_at"},
};

// Named indexes: table, unique flag, partial flag and columns.
const std::map<std::string, std::string> expected_indexes = {
    {"ix_change_log_entity", "change_log|0|0|entity,entity_id"},
    {"ix_change_log_ts", "change_log|0|0|entity,id"},
    {"ix_child_child", "child_link|0|0|child_id"},
    {"ix_child_rel", "child_link|0|0|relationship_id"},
    {"ix_cit_target", "citation_link|0|0|target_kind,target_id"},
    {"ix_fact_preferred", "fact|0|0|target_kind,target_id,tag,preferred"},
    {"ix_fact_tag", "fact|0|0|tag"},
    {"ix_fact_target", "fact|0|0|target_kind,target_id"},
    {"ix_historical_event_year", "historical_event|0|0|start_year,end_year"},
    {"ix_media_link_target", "media_link|0|0|target_kind,target_id"},
    {"ix_note_target", "note|0|0|target_kind,target_id"},
    {"ix_one_template_per_source", "source_template_link|1|0|master_source_id"},
    {"ix_person_dup", "person|0|0|soundex,given_initial"},
    {"ix_person_name_ci", "person|0|0|display_name,id"},
    {"ix_person_name_person", "person_name|0|0|person_id"},
    {"ix_place_name", "place|1|0|name"},
    {"ix_rel_p1", "relationship|0|0|person1_id"},
    {"ix_rel_p2", "relationship|0|0|person2_id"},
    {"ix_source_template_category", "source_template|0|0|category"},
    {"ix_task_target", "task|0|0|target_kind,target_id"},
    {"ix_web_link_target", "web_link|0|0|target_kind,target_id"},
    {"ux_media_link_portrait", "media_link|1|1|target_id"},
};

// Trigger name to the table it watches. The bodies are not compared here; what they do is covered
// by the tests on deletes and on the search index.
const std::map<std::string, std::string> expected_triggers = {
    {"change_log_edit_insert", "op_history"},
    {"change_log_edit_undo", "op_history"},
    {"cleanup_gedcom_fact", "fact"},
    {"cleanup_gedcom_master_source", "master_source"},
    {"cleanup_gedcom_media_item", "media_item"},
    {"cleanup_gedcom_person", "person"},
    {"cleanup_gedcom_relationship", "relationship"},
    {"cleanup_gedcom_repository", "repository"},
    {"person_fts_ad", "person"},
    {"person_fts_ai", "person"},
    {"person_fts_au", "person"},
};

// What sqlite_master lists, in the same text form as the expected maps, so that a difference is
// reported by name.
struct Inventory {
  std::map<std::string, std::string> tables, indexes, triggers;
  std::vector<std::string> others;  // views and anything unexpected
};

Inventory inventory(TreeDocument& doc) {
  Inventory found;
  auto stmt = prepare_statement(doc, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
  EXPECT_TRUE(stmt.has_value());
  // An error ends the loop like the last row does. Objects that were not reached are then missing
  // from the maps, and the comparison with the expected ones fails.
  while (stmt->step().value_or(false)) {
    const std::string type = stmt->row().get_text(0).value();
    const std::string name = stmt->row().get_text(1).value();
    const std::string table = stmt->row().get_text(2).value();
    // SQLite's own objects and the full-text index's shadow tables.
    if (name.starts_with("sqlite_") || (type == "table" && name.starts_with("person_fts"))) {
      // Triggers named person_fts... do not come here, as the condition asks for the type as well;
      // they must be listed. Of the tables with that prefix only the virtual one is kept, since
      // the shadow tables are FTS5's own business.
      if (name == "person_fts") found.tables[name] = "virtual";
      continue;
    }
    if (type == "table") {
      // The inner query sorts by cid so that the columns are joined in physical order, which is
      // part of the format being checked.
      found.tables[name] = rows(
          doc, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('" + name + "') ORDER BY cid)");
    } else if (type == "index") {
      // Gives "table|unique|partial|columns", so the portrait index becomes
      // "media_link|1|1|target_id". The flags come from the list of the table's indexes, the
      // columns from the index itself in key order.
      found.indexes[name] = table + "|" +
                            scalar(doc, "SELECT \"unique\" || '|' || partial FROM pragma_index_list('" + table +
                                            "') WHERE name = '" + name + "'") +
                            "|" +
                            rows(doc, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info('" +
                                          name + "') ORDER BY seqno)");
    } else if (type == "trigger") {
      found.triggers[name] = table;
    } else {
      // A view, for instance, would land here. The expected schema has none, so a single entry is
      // a failure.
      found.others.push_back(type + " " + name);
    }
  }
  return found;
}

// The document holds exactly the tables, indexes and triggers of version 20.
void expect_the_schema_of_version_20(TreeDocument& doc) {
  Inventory found = inventory(doc);
  // The search table is added to a copy, not to the shared map, because every_row() selects the
  // columns named in that map and "virtual" is not one.
  auto tables = expected_tables;
  tables["person_fts"] = "virtual";
  EXPECT_EQ(found.tables, tables);
  EXPECT_EQ(found.indexes, expected_indexes);
  EXPECT_EQ(found.triggers, expected_triggers);
  EXPECT_TRUE(found.others.empty());
  // The column list does not show which table the index takes its content from, nor does the index
  // list show the condition of a partial index. SQLite keeps the statement as it was written, so
  // even the line breaks must agree.
  EXPECT_EQ(scalar(doc, "SELECT sql FROM sqlite_master WHERE name = 'person_fts'"),
            "CREATE VIRTUAL TABLE person_fts USING fts5(\n  display_name, birth_display, death_display,\n"
            "  content='person', content_rowid='id'\n)");
  EXPECT_EQ(scalar(doc, "SELECT sql FROM sqlite_master WHERE name = 'ux_media_link_portrait'"),
            "CREATE UNIQUE INDEX ux_media_link_portrait ON media_link(target_id)\n"
            "  WHERE target_kind = 'person' AND portrait = 1");
}

TEST(SchemaTest, NewTreeHasExactlyTheTablesIndexesAndTriggersOfVersion20) {
  TreeDocument doc = current_memory_tree();
  expect_the_schema_of_version_20(doc);
}

TEST(SchemaTest, ConstraintsAcceptAndRefuseAsDefined) {
  TreeDocument doc = current_memory_tree();
  // One valid row of each kind that the cases refer to, so that a refusal comes from the
  // constraint in question and not from a missing parent row.
  exec(doc,
       "INSERT INTO person (id, guid) VALUES (1, 'a'), (2, 'b');"
       "INSERT INTO relationship (id, person1_id, person2_id) VALUES (1, 1, 2);"
       "INSERT INTO child_link (child_id, relationship_id) VALUES (2, 1);"
       "INSERT INTO master_source (id, title) VALUES (1, 'Register');"
       "INSERT INTO source_template (id, template_id, name, bibliography_format) VALUES (100, 'mine', 'Mine', 'x');"
       "INSERT INTO source_template_link (master_source_id, template_id) VALUES (1, 100);"
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'media/a.jpg', 'g');"
       "INSERT INTO media_link (media_item_id, target_kind, target_id, portrait) VALUES (1, 'person', 1, 1);"
       "INSERT INTO record_note (target_kind, target_id, text) VALUES ('citation', 1, 'n');"
       "INSERT INTO place (name) VALUES ('Lund');"
       "INSERT INTO auto_reference VALUES ('person', 1, 1);");
  // Each statement with whether it must succeed. Several come in pairs that mark a border: an
  // event may end in the year it starts but not before, 'LUND' may stand beside 'Lund' but a
  // second 'Lund' may not, and a relationship may have a portrait beside person 1's while person 1
  // may not have two.
  const std::pair<const char*, bool> cases[] = {
      {"INSERT INTO person (display_name) VALUES ('no guid')", false},
      {"INSERT INTO person (guid) VALUES ('a')", false},
      {"UPDATE relationship SET husb_slot = 3", false},
      {"UPDATE relationship SET husb_slot = 0", false},
      {"UPDATE relationship SET husb_slot = NULL", true},
      {"UPDATE relationship SET husb_slot = 2", true},
      {"INSERT INTO child_link (child_id, relationship_id) VALUES (2, 1)", false},
      {"INSERT INTO fact (target_kind, target_id, tag) VALUES ('citation', 1, 'BIRT')", false},
      {"INSERT INTO fact (target_kind, target_id, tag) VALUES ('relationship', 1, 'MARR')", true},
      {"INSERT INTO tag (name) VALUES ('t'); INSERT INTO tag_link (tag_id, target_kind, target_id) "
       "VALUES (1, 'master_source', 1)",
       false},
      {"INSERT INTO note (target_kind, target_id, format) VALUES ('person', 1, 'html')", false},
      {"INSERT INTO note (target_kind, target_id) VALUES ('person', 1), ('person', 1)", true},
      {"INSERT INTO record_note (target_kind, target_id, text) VALUES ('citation', 1, 'again')", false},
      {"INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'place', 1)", false},
      {"INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'repository', 1)", false},
      {"INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'master_source', 1)", true},
      {"INSERT INTO media_item (id, file_name, guid) VALUES (2, 'b', 'g');"
       "INSERT INTO media_link (media_item_id, target_kind, target_id, portrait) VALUES (2, 'person', 1, 1)",
       false},
      {"INSERT INTO media_link (media_item_id, target_kind, target_id, portrait) VALUES (1, 'relationship', 1, 1)",
       true},
      {"INSERT INTO task (target_kind, target_id, text) VALUES (NULL, NULL, 'loose')", true},
      {"INSERT INTO task (target_kind, target_id, text) VALUES ('place', 1, 'visit')", true},
      {"INSERT INTO web_link (target_kind, target_id, url) VALUES ('place', 1, 'https://x')", true},
      {"INSERT INTO historical_event (name, start_year, end_year) VALUES ('x', 1900, 1899)", false},
      {"INSERT INTO historical_event (name, start_year, end_year) VALUES ('x', 1900, 1900)", true},
      {"INSERT INTO place (name) VALUES ('Lund')", false},
      {"INSERT INTO place (name) VALUES ('LUND')", true},
      {"INSERT INTO auto_reference VALUES ('person', 1, 2)", false},
      {"INSERT INTO source_template (id, template_id, name, bibliography_format) VALUES (101, 'other', 'O', 'x');"
       "INSERT INTO source_template_link (master_source_id, template_id) VALUES (1, 101)",
       false},
  };
  for (const auto& [sql, accepted] : cases) {
    // Each case starts from the same rows. The rollback also removes the first half of a batch
    // whose second statement was refused, such as the tag whose link fails.
    exec(doc, "SAVEPOINT probe");
    EXPECT_EQ(doc.execute_batch(sql).has_value(), accepted) << sql;
    exec(doc, "ROLLBACK TO probe; RELEASE probe");
  }
  // Item 1 was inserted without these two columns, so this reads their defaults: edits that change
  // nothing, and an empty category list.
  EXPECT_EQ(scalar(doc, "SELECT edits_json || ' ' || categories_json FROM media_item WHERE id = 1"),
            "{\"rotation\":0,\"left\":0,\"top\":0,\"right\":0,\"bottom\":0} []");
  // Person 1 was given an id and a guid alone. The empty fields between the bars are empty
  // strings; a single NULL would have made the whole result NULL.
  EXPECT_EQ(scalar(doc,
                   "SELECT display_name || '|' || sex || '|' || soundex || '|' || given_initial FROM person "
                   "WHERE id = 1"),
            "|U||");
}

TEST(SchemaTest, DeletesCascadeAndCleanUpKeptGedcomLines) {
  TreeDocument doc = current_memory_tree();
  // Builds a small family with everything that can hang on it and deletes at the end. Person 1
  // takes relationship 7 along, and that in turn the child link of person 3, who stays.
  exec(doc,
       "INSERT INTO person (id, guid, display_name) VALUES (1, 'a', 'Anna'), (2, 'b', 'Bo'), (3, 'c', 'Cai');"
       "INSERT INTO person_name (person_id, given) VALUES (1, 'Anna');"
       "INSERT INTO relationship (id, person1_id, person2_id) VALUES (7, 1, 2);"
       "INSERT INTO child_link (child_id, relationship_id) VALUES (3, 7);"
       "INSERT INTO place (id, name) VALUES (1, 'Lund');"
       "INSERT INTO fact (id, target_kind, target_id, tag, place_id) VALUES (1, 'person', 1, 'BIRT', 1);"
       "INSERT INTO note (target_kind, target_id, text) VALUES ('person', 1, 'kept');"
       "INSERT INTO setting VALUES ('gedcom-extra:person:1', 'x'), ('gedcom-extra:relationship:7', 'x'),"
       " ('gedcom-extra:person:2', 'x'), ('gedcom-extra:media_item:1', 'x');"
       "INSERT INTO repository (id, name) VALUES (1, 'Archive');"
       "INSERT INTO master_source (id, title, repository_id) VALUES (1, 'Register', 1);"
       "INSERT INTO citation (id, master_source_id) VALUES (1, 1);"
       "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES (1, 'person', 1);"
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'm', 'g');"
       "INSERT INTO media_link (media_item_id, target_kind, target_id, portrait) VALUES (1, 'person', 2, 1);"
       "DELETE FROM person WHERE id = 1; DELETE FROM place; DELETE FROM repository; DELETE FROM media_item;");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM person_name"), "0");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM relationship"), "0");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM child_link"), "0");
  // Four kept entries, of which three go: person 1 and media item 1 were deleted directly,
  // relationship 7 by the cascade. SQLite fires delete triggers for cascaded rows as well, and the
  // cleanup depends on that.
  EXPECT_EQ(scalar(doc, "SELECT group_concat(name) FROM setting WHERE name LIKE 'gedcom-extra:%'"),
            "gedcom-extra:person:2");
  // The fact itself outlives both its person and its place. Its target is a kind and a number, not
  // a foreign key, so deleting the person does not reach it; the place is a foreign key and is set
  // to NULL.
  EXPECT_EQ(scalar(doc, "SELECT COALESCE(place_id, 'NULL') FROM fact"), "NULL");
  // The same holds for the note: rows attached by kind and number are not removed by the schema.
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM note"), "1");
  EXPECT_EQ(scalar(doc, "SELECT COALESCE(repository_id, 'NULL') FROM master_source"), "NULL");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM media_link"), "0");
  // "no row" is what the helper gives for an empty result. The search index takes its content from
  // the person table, so it has to be told about the delete by a trigger.
  EXPECT_EQ(scalar(doc, "SELECT rowid FROM person_fts WHERE person_fts MATCH 'Anna'"), "no row");
  // Goes over two levels: the source removes its citation, and the citation its link.
  exec(doc, "DELETE FROM master_source");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM citation_link"), "0");
}

// Table signatures that tell apart documents whose schema differs in column
// order, types, defaults, keys or constraint text.
std::string schema_signature(TreeDocument& doc) {
  return rows(doc,
              "SELECT m.type, m.name, m.tbl_name, "
              " CASE WHEN m.type = 'table' THEN (SELECT group_concat(c.name || ' ' || c.type || ' ' || c.\"notnull\" "
              "   || ' ' || COALESCE(c.dflt_value, '-') || ' ' || c.pk, ', ') FROM pragma_table_xinfo(m.name) c) END "
              "FROM sqlite_master m WHERE m.name NOT LIKE 'sqlite_%' ORDER BY m.type, m.name");
}

TEST(MigrationTest, EveryEarlierVersionUpgradesToTheSameSchemaKeepingItsRows) {
  TreeDocument fresh = current_memory_tree();
  // The reference comes from a new tree and not from a literal, so an upgraded document and one
  // made today are held to the same schema whatever that is.
  const std::string target = schema_signature(fresh);
  // Nineteen starting points, 1 to 19, each with a document of its own.
  for (std::uint64_t version = 1; version < 20; ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    TreeDocument doc = memory_at_version(version);
    // These rows go in at each starting version, version 1 included, so they may use only columns
    // that exist from the first script on.
    exec(doc,
         "INSERT INTO person (id, guid, display_name, birth_display) VALUES (5, 'g5', 'Anna Lund', '1850');"
         "INSERT INTO place (id, name) VALUES (3, 'Lund');"
         "INSERT INTO fact (target_kind, target_id, tag, place_id) VALUES ('person', 5, 'BIRT', 3);"
         "INSERT INTO task (id, text) VALUES (4, 'look up');");
    ASSERT_TRUE(migrate(doc).has_value());
    EXPECT_EQ(schema_signature(doc), target);
    EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM schema_migrations"), "20");
    // The id matters as much as the match: the index refers to persons by rowid, so a migration
    // that renumbered them would return another number or none.
    EXPECT_EQ(scalar(doc, "SELECT rowid FROM person_fts WHERE person_fts MATCH 'Anna'"), "5");
    EXPECT_EQ(scalar(doc, "SELECT place_id FROM fact WHERE target_id = 5"), "3");
    EXPECT_EQ(scalar(doc, "SELECT text FROM task WHERE id = 4"), "look up");
    // The index stays sound through later edits of the upgraded rows.
    exec(doc, "UPDATE person SET display_name = 'Berit Lund' WHERE id = 5");
    EXPECT_EQ(scalar(doc, "SELECT rowid FROM person_fts WHERE person_fts MATCH 'Berit'"), "5");
    // The old words have to be taken out of the index with the old values when a person is
    // renamed. If they were not, Anna would still be found although the row now says Berit.
    EXPECT_EQ(scalar(doc, "SELECT rowid FROM person_fts WHERE person_fts MATCH 'Anna'"), "no row");
    // Written as an insert but stores nothing: FTS5 takes the value as a command, checks the index
    // and makes the statement fail if it is inconsistent.
    exec(doc, "INSERT INTO person_fts(person_fts) VALUES ('integrity-check')");
  }
}

TEST(MigrationTest, MigrateTwiceRunsNothingTheSecondTime) {
  TreeDocument doc = current_memory_tree();
  const std::string applied = rows(doc, "SELECT version, applied_at FROM schema_migrations");
  // SQLite's count of the rows inserted, updated or deleted on this connection. It stands still
  // only if the second run, seeding included, writes no row at all.
  const std::int64_t before = sqlite3_total_changes64(doc.handle());
  ASSERT_TRUE(migrate(doc).has_value());
  EXPECT_EQ(sqlite3_total_changes64(doc.handle()), before);
  // The counter does not see statements that merely alter the schema, so the recorded versions and
  // their times are compared too. A script that had run again would have left a new time.
  EXPECT_EQ(rows(doc, "SELECT version, applied_at FROM schema_migrations"), applied);
}

TEST(MigrationTest, AMissingVersionRunsEvenWhenHigherOnesAreRecorded) {
  TreeDocument doc = current_memory_tree();
  // The index is dropped together with the record of version 3, the script that creates it. The
  // document then looks as if that one script had been left out while 4 to 20 ran.
  exec(doc, "DELETE FROM schema_migrations WHERE version = 3; DROP INDEX ix_person_name_ci");
  // Succeeds because each version is looked up by itself. A run that began after the highest
  // recorded version would find 20 and do nothing.
  ASSERT_TRUE(migrate(doc).has_value());
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_person_name_ci'"), "1");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM schema_migrations"), "20");
}

TEST(MigrationTest, AFailingScriptLeavesNoTraceAndStopsTheRun) {
  TreeDocument doc = memory_at_version(18);
  // A column the script means to add is already there: script 19 fails.
  exec(doc, "ALTER TABLE relationship ADD COLUMN husb_slot INTEGER");
  // Script 19 meets the column added above and stops. Version 20 must then not be tried, as each
  // script may build on the one before.
  auto result = migrate(doc);
  ASSERT_FALSE(result.has_value());
  // SQLite's own message, passed on without an addition.
  EXPECT_EQ(result.error().text(), "duplicate column name: husb_slot");
  // True only when no transaction is open, so the failed script's one has been ended and the
  // connection can be used again.
  EXPECT_TRUE(doc.is_autocommit());
  // Neither 19, which failed, nor 20, which was not reached, is recorded. A later run would begin
  // again at 19.
  EXPECT_EQ(scalar(doc, "SELECT MAX(version) FROM schema_migrations"), "18");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM fact_type"), "0");  // seeding did not run
}

TEST(MigrationTest, Version9KeepsMediaLinksAndWidensTheirTargets) {
  TreeDocument doc = memory_at_version(8);
  // The id 42 and the order 3 are unlike what a newly inserted row would get, so a migration that
  // copied the link without them would be noticed. Media item 1 is there for the link to point to.
  exec(doc,
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'a.jpg', 'g');"
       "INSERT INTO media_link (id, media_item_id, target_kind, target_id, link_order) VALUES (42, 1, 'fact', 9, 3);");
  ASSERT_TRUE(migrate(doc).has_value());
  EXPECT_EQ(rows(doc, "SELECT id, media_item_id, target_kind, target_id, link_order FROM media_link"), "42|1|fact|9|3");
  // A citation is one of the target kinds that the wider constraint lets in.
  exec(doc, "INSERT INTO media_link (media_item_id, target_kind, target_id) VALUES (1, 'citation', 1)");
}

TEST(MigrationTest, Version13ChoosesTheFirstPictureAsPortrait) {
  TreeDocument doc = memory_at_version(12);
  // Person 1 has two pictures, and link 2 comes first because its order is 0, although link 1 has
  // the lower id. Person 2 has a PDF only, which is no picture, and link 4 is a picture but
  // belongs to a relationship.
  exec(doc,
       "INSERT INTO person (id, guid) VALUES (1, 'a'), (2, 'b');"
       "INSERT INTO relationship (id, person1_id, person2_id) VALUES (1, 1, 2);"
       "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'media/SCAN.PNG', 'g'), (2, 'media/photo.jpeg', 'g'),"
       " (3, 'media/letter.pdf', 'g'), (4, 'media/wedding.jpg', 'g');"
       "INSERT INTO media_link (id, media_item_id, target_kind, target_id, link_order) VALUES"
       " (1, 1, 'person', 1, 1), (2, 2, 'person', 1, 0), (3, 3, 'person', 2, 0), (4, 4, 'relationship', 1, 0);");
  ASSERT_TRUE(migrate(doc).has_value());
  // One portrait in all: link 2. Person 2 and the relationship go without.
  EXPECT_EQ(rows(doc, "SELECT id, portrait FROM media_link ORDER BY id"), "1|0\n2|1\n3|0\n4|0");
}

TEST(MigrationTest, Version17KeepsTheIdHighWaterMark) {
  TreeDocument doc = memory_at_version(16);
  // Deleting row 9 leaves 1 as the highest id in both tables, while SQLite's sequence still
  // remembers 9. That memory is what a rebuilt table loses unless it is carried over.
  exec(doc,
       "INSERT INTO task (id, text) VALUES (1, 'a'), (9, 'b'); DELETE FROM task WHERE id = 9;"
       "INSERT INTO web_link (id, target_kind, target_id, url) VALUES (1, 'person', 1, 'u'), (9, 'person', 1, 'v');"
       "DELETE FROM web_link WHERE id = 9;");
  ASSERT_TRUE(migrate(doc).has_value());
  exec(doc,
       "INSERT INTO task (text) VALUES ('c'); INSERT INTO web_link (target_kind, target_id, url) VALUES "
       "('place', 1, 'w')");
  // Ten, one past the remembered 9. With the mark lost the new row would have got 2, and 9 could
  // later be given out again to a different task.
  EXPECT_EQ(scalar(doc, "SELECT MAX(id) FROM task"), "10");
  EXPECT_EQ(scalar(doc, "SELECT MAX(id) FROM web_link"), "10");
  // No sequence entry under an interim _v16 name may stay behind once the tables have been
  // rebuilt.
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM sqlite_sequence WHERE name LIKE '%_v16'"), "0");
}

// Three sources with different troubles. The citations of source 1 agree on a template, those of
// source 2 name two, and source 3 has one that names a missing template besides two older
// templated rows. What can be decided is moved to the new columns; what cannot is recorded as a
// conflict with its original kept.
TEST(MigrationTest, Version14MovesLegacyTemplateData) {
  TreeDocument doc = memory_at_version(13);
  exec(doc, R"sql(
    INSERT INTO source_template (id, template_id, name, bibliography_format) VALUES
      (1, 'parish-register', 'Parish register', '{parish}'), (2, 'census', 'Census', '{year}');
    INSERT INTO source_template_field (template_id, field_key, label, field_type) VALUES
      (1, 'folio', 'Folio', 'page'), (1, 'parish', 'Parish', 'text'), (1, 'detail', 'Detail', 'text');
    INSERT INTO master_source (id, title, author) VALUES (1, '  ', '  '), (2, 'Two templates', NULL),
      (3, 'Lost template', NULL);
    INSERT INTO citation (id, master_source_id, footnote) VALUES (1, 1, 'generated'), (2, 1, NULL), (3, 2, NULL),
      (4, 2, NULL), (5, 3, NULL), (6, 3, 'See p. 4'), (7, 3, 'Note two'), (8, 3, 'Note three');
    INSERT INTO setting (name, value) VALUES
      ('citation-template:1', '{"template_id":"parish-register","field_values":{"page":"12","folio":"3","parish":"Lund","volume":"I","title":"Lund register","author":"Rev. A","repository":"Lund Archive"}}'),
      ('citation-template:2', '{"template_id":"parish-register","field_values":{"parish":"Lund","volume":"II","title":"Lund register"}}'),
      ('citation-template:3', '{"template_id":"parish-register","field_values":{}}'),
      ('citation-template:4', '{"template_id":"census","field_values":{}}'),
      ('citation-template:5', '{"template_id":"gone","field_values":{}}'),
      ('citation-extra:7', '{"x":1}'),
      ('citation-extra:8', 'not json');
    INSERT INTO templated_citation (id, master_source_id, template_id, field_values, bibliography_text, short_text)
      VALUES (1, 3, 2, '{"page":"7","text":"quoted"}', 'Census 1900', 'C1900'), (2, 3, 2, '{broken', NULL, NULL);
  )sql");
  ASSERT_TRUE(migrate(doc).has_value());

  // Ordered by id, so this also fixes the order of the steps: disagreeing templates, then the
  // missing one, then fields, then unreadable JSON. Volume is the one field of source 1 reported,
  // since page, folio, author and repository occur in citation 1 alone and the rest are equal.
  EXPECT_EQ(rows(doc, "SELECT master_source_id, message FROM source_template_conflict ORDER BY id"),
            "2|Legacy citations disagree about the source template; all original assignments and values are "
            "retained.\n"
            "3|Legacy citations disagree about the source template; all original assignments and values are "
            "retained.\n"
            "3|A legacy template is unavailable; the original payload is retained for review.\n"
            "1|Legacy citations disagree about shared field \"volume\"; original values are retained for review.\n"
            "3|Invalid legacy template field JSON is preserved in the staging table for review.");
  // Sources 2 and 3 name two templates each (3: a missing one and census), so
  // only source 1 gets a link.
  EXPECT_EQ(rows(doc, "SELECT master_source_id, template_id, field_values FROM source_template_link"),
            "1|1|{\"parish\":\"Lund\"}");
  // Title and author of source 1 were blanks, which count as empty and are filled from the
  // citation's values. The repository was a mere name there; it becomes a row of its own, and the
  // source points to it.
  EXPECT_EQ(rows(doc, "SELECT title, author, COALESCE(repository_id, 'NULL') FROM master_source WHERE id = 1"),
            "Lund register|Rev. A|1");
  EXPECT_EQ(rows(doc, "SELECT id, name FROM repository"), "1|Lund Archive");
  // The citation keeps its full set of values, also those that were copied to the source or its
  // repository, and in the original order.
  EXPECT_EQ(scalar(doc, "SELECT template_values FROM citation WHERE id = 1"),
            "{\"page\":\"12\",\"folio\":\"3\",\"parish\":\"Lund\",\"volume\":\"I\",\"title\":\"Lund register\","
            "\"author\":\"Rev. A\",\"repository\":\"Lund Archive\"}");
  // A citation without template data gets an empty object, not NULL.
  EXPECT_EQ(scalar(doc, "SELECT template_values FROM citation WHERE id = 6"), "{}");
  // The footnote of a templated citation is kept here as generated text, together with the
  // template it came from. Citation 1 therefore has no reference_note among the settings below.
  EXPECT_EQ(scalar(doc, "SELECT template_generated FROM citation WHERE id = 1"),
            "{\"template_id\":\"parish-register\",\"footnote\":\"generated\",\"abbreviated\":null}");
  // Ids above 8 are the citations made by the migration. The first templated row becomes one: page
  // goes to the page number, text to the comment, and the two finished texts to footnote and
  // abbreviated. The broken second row yields none.
  EXPECT_EQ(rows(doc,
                 "SELECT master_source_id, page_number, comment, footnote, abbreviated, template_values "
                 "FROM citation WHERE id > 8"),
            "3|7|quoted|Census 1900|C1900|{\"page\":\"7\",\"text\":\"quoted\"}");
  // A footnote outside a template is kept as a reference_note. Citation 6 gets a new entry, 7 has
  // the note added to what it had, 8 is left alone because its value cannot be parsed, and 9 is
  // the citation made from the templated row.
  EXPECT_EQ(rows(doc, "SELECT name, value FROM setting WHERE name LIKE 'citation-extra:%' ORDER BY name"),
            "citation-extra:6|{\"reference_note\":\"See p. 4\"}\n"
            "citation-extra:7|{\"x\":1,\"reference_note\":\"Note two\"}\n"
            "citation-extra:8|not json\n"
            "citation-extra:9|{\"reference_note\":\"Census 1900\"}");
  // One entry for each original assignment that could be read, in the order it was processed,
  // source 1 included although nothing was wrong with its template. The broken templated row is
  // absent and stays where it was.
  EXPECT_EQ(rows(doc, "SELECT master_source_id, origin FROM source_template_legacy ORDER BY id"),
            "1|citation-template:1\n1|citation-template:2\n2|citation-template:3\n2|citation-template:4\n"
            "3|citation-template:5\n3|templated_citation:1");
  // The working tables of the migration are gone; left behind, they would last as long as the
  // connection.
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) FROM sqlite_temp_master"), "0");
  // Folio is of type page and becomes specific to the citation. Detail and parish are both of type
  // text, yet only detail does as well, so the key counts and not just the type.
  EXPECT_EQ(scalar(doc,
                   "SELECT group_concat(field_key || '=' || citation_specific) FROM source_template_field "
                   "WHERE template_id = 1"),
            "folio=1,parish=0,detail=1");
}

// A tree that an earlier build of this program took to version 21 or 22:
// made at 20, then given what that build's scripts added and recorded.
void take_to_own_later_version(const std::string& path, std::int64_t version) {
  // The tree is opened in the normal way first, so the later scripts start from a complete version
  // 20.
  auto doc = open_tree_file(path);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  for (std::int64_t later = 21; later <= version; ++later) {
    // The script text is taken from the library and not copied here, so the tree built for the
    // test has the very schema that the way back is meant to recognize.
    exec(*doc, std::string(own_later_schema_script(later)));
    // The name belongs to the evidence: the test on foreign versions below renames one of these
    // records and expects a refusal.
    exec(*doc, "INSERT INTO schema_migrations(version, name) VALUES (" + std::to_string(later) + ", 'migration_" +
                   std::to_string(later) + "')");
    // Filled in after script 21, which adds the column, and before script 22 runs. The ids are
    // those of the names in the test below; in a tree without them the updates match nothing. The
    // empty prefix of name 30 stands for a name without a particle.
    if (later == 21)
      exec(*doc,
           "UPDATE person_name SET surname_prefix = 'de' WHERE id IN (10, 11);"
           "UPDATE person_name SET surname_prefix = 'van der' WHERE id = 20;"
           "UPDATE person_name SET surname_prefix = '' WHERE id = 30");
  }
  // The scripts do not set the number in the file header, and that number is what the checks
  // before opening compare with 20.
  exec(*doc, "PRAGMA user_version = " + std::to_string(version));
  // Closes the document here, so the callers find a complete file that no connection of this
  // helper still holds.
  ASSERT_TRUE(checkpoint_and_close(std::move(*doc)).has_value());
}

// Every row of every table, each with the columns of the format, and the
// settings but those named; the time of the last open left out.
std::string every_row(TreeDocument& doc, const std::string& settings_left_out) {
  // Selects the columns of version 20 by name and not with a star, so an extra column of a later
  // version could not make two equal trees look different.
  std::string out;
  for (const auto& [table, columns] : expected_tables) {
    if (table == "schema_migrations") continue;
    std::string where;
    // The caller names the settings that are meant to change and checks them itself; the others
    // must stay as they are.
    if (table == "setting") where = " WHERE name NOT IN (" + settings_left_out + ")";
    if (table == "qvl_metadata") where = " WHERE key <> 'modified_at'";
    // Sorted by the first two columns, so that the text does not depend on the order in which
    // SQLite happens to find the rows.
    out += table + ":\n" + rows(doc, "SELECT " + columns + " FROM " + table + where + " ORDER BY 1, 2") + "\n";
  }
  return out;
}

// The parameter is the later version that the tree is taken to before it is opened again.
class SchemaReturnTest : public testing::TestWithParam<std::int64_t> {};

TEST_P(SchemaReturnTest, ALaterTreeOfOursComesBackToVersion20WithNothingLost) {
  test_support::TempDir dir;
  const std::string path = dir.file("later.qvl");
  // Persons 1 and 2 receive their particles in these entries. Person 3 is not listed: its name has
  // none, so its entry has to stay exactly '{}'.
  const std::string moved = "'gedcom-extra:person:1', 'gedcom-extra:person:2'";
  std::string before;
  {
    auto made = create_tree(path, "Later");
    ASSERT_TRUE(made.has_value()) << made.error().text();
    // Person 1 has two names and no kept lines, so an entry has to be made. Person 2 already has
    // lines for name 20 and an unrelated _UID, so the particle has to be added without losing
    // either. Person 3 has nothing to move.
    exec(*made,
         "INSERT INTO person (id, guid, display_name) VALUES (1, 'a', 'Maria de MEDICIS'), "
         "(2, 'b', 'Jan van der Berg'), (3, 'c', 'Anna Lund');"
         "INSERT INTO person_name (id, person_id, kind, given, surname, preferred) VALUES "
         "(10, 1, 'primary', 'Maria', 'de MEDICIS', 1), (11, 1, 'alternate', 'Marie', 'de Medicis', 0), "
         "(20, 2, 'primary', 'Jan', 'van der Berg', 1), (30, 3, 'primary', 'Anna', 'Lund', 1);"
         "INSERT INTO fact (target_kind, target_id, tag, date_text) VALUES ('person', 1, 'BIRT', '1575');"
         "INSERT INTO setting (name, value) VALUES ('ui:view.last', '{\"person\":1}'), "
         "('gedcom-extra:person:2', '{\"nested_unknown\":[{\"children\":[],\"identity\":20,\"nested\":[],"
         "\"occurrence\":0,\"tag\":\"NAME\",\"value\":\"Jan /van der Berg/\"}],\"unknown\":[{\"children\":[],"
         "\"level\":1,\"tag\":\"_UID\",\"value\":\"X1\",\"xref\":null}]}'), ('gedcom-extra:person:3', '{}')");
    // Taken while the tree is still at version 20; the state after the way back is compared with
    // this one.
    before = every_row(*made, moved);
    ASSERT_TRUE(checkpoint_and_close(std::move(*made)).has_value());
  }
  const std::int64_t version = GetParam();
  take_to_own_later_version(path, version);

  ASSERT_TRUE(check_tree_file(path).has_value()) << "a tree of ours, not a newer program's";
  // The first open does the work. The second finds an ordinary version 20 and must leave the same
  // result, so that a particle is not added twice.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open == 0 ? "brought back" : "opened again");
    auto doc = open_tree_file(path);
    ASSERT_TRUE(doc.has_value()) << doc.error().text();
    EXPECT_EQ(scalar(*doc, "PRAGMA user_version"), "20");
    // Records 21 and 22 are removed as well. If one stayed, the migrations would take the tree for
    // a newer program's and refuse it.
    EXPECT_EQ(scalar(*doc, "SELECT group_concat(version, ',') FROM schema_migrations"),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    expect_the_schema_of_version_20(*doc);
    // The particles are where the format keeps a name's own GEDCOM lines.
    auto particles = kept_surname_particles(*doc);
    ASSERT_TRUE(particles.has_value());
    // By name id. Names 10 and 11 of the same person each keep their own, and name 30 is missing
    // because its prefix was empty.
    EXPECT_EQ(*particles, (SurnameParticles{{10, "de"}, {11, "de"}, {20, "van der"}}));
    // The particle goes in as a level 2 SPFX line under the NAME entry whose identity is 20. The
    // _UID line beside it is unchanged.
    EXPECT_EQ(scalar(*doc, "SELECT value FROM setting WHERE name = 'gedcom-extra:person:2'"),
              "{\"nested_unknown\":[{\"children\":[{\"children\":[],\"level\":2,\"tag\":\"SPFX\",\"value\":\"van "
              "der\",\"xref\":null}],\"identity\":20,\"nested\":[],\"occurrence\":0,\"tag\":\"NAME\",\"value\":\"Jan "
              "/van der Berg/\"}],\"unknown\":[{\"children\":[],\"level\":1,\"tag\":\"_UID\",\"value\":\"X1\","
              "\"xref\":null}]}");
    // Every other row as it was.
    EXPECT_EQ(every_row(*doc, moved), before);
    EXPECT_EQ(scalar(*doc, "PRAGMA integrity_check"), "ok");
  }
}

// Both versions, as a tree at 22 has the triggers of its script on top of the column that 21
// added.
INSTANTIATE_TEST_SUITE_P(OwnLaterVersions, SchemaReturnTest, testing::Values(21, 22));

TEST(SchemaReturnTest, ALaterVersionThatIsNotOursKeepsTheNewerVersionRefusal) {
  test_support::TempDir dir;
  const struct {
    // Names the case in the trace and also the file, so each case has a tree of its own in the
    // shared folder.
    const char* what;
    std::int64_t version;
    // Each change leaves a tree that claims a later version but differs in one point from what the
    // known scripts produce: something missing, something more, another trigger body or another
    // recorded name. The last goes one version further than the known ones.
    const char* change;  // after the later build's scripts
  } cases[] = {
      {"a 21 without the column", 20, "PRAGMA user_version = 21"},
      {"a 21 with a table more", 21, "CREATE TABLE other (x)"},
      {"a 21 with another column more", 21, "ALTER TABLE fact ADD COLUMN note TEXT"},
      {"a 22 without one of its triggers", 22, "DROP TRIGGER person_name_version_name_insert"},
      {"a 22 with another trigger body", 22,
       "DROP TRIGGER person_name_version_person_delete; CREATE TRIGGER person_name_version_person_delete AFTER "
       "DELETE ON person BEGIN SELECT 1; END"},
      {"a 22 not recorded as ours", 22, "UPDATE schema_migrations SET name = 'names' WHERE version = 22"},
      {"a 23", 22,
       "INSERT INTO schema_migrations(version, name) VALUES (23, 'migration_23'); PRAGMA user_version = 23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file(std::string(c.what) + ".qvl");
    {
      auto made = create_tree(path, "Newer");
      ASSERT_TRUE(made.has_value()) << made.error().text();
      ASSERT_TRUE(checkpoint_and_close(std::move(*made)).has_value());
    }
    // The first case skips this and gets just the higher number, with none of what version 21
    // would have added.
    if (c.version > 20) take_to_own_later_version(path, c.version);
    test_support::exec_file(path, c.change);
    std::string version;
    {
      // Opened raw and read-only, so that asking for the number neither runs a check nor changes
      // the file. It is 21, 22 or 23 depending on the case, and the message has to quote it.
      auto raw = TreeDocument::open_raw(path, OpenMode::ReadOnly);
      ASSERT_TRUE(raw.has_value());
      version = scalar(*raw, "PRAGMA user_version");
    }
    const std::string refusal = "'" + path + "' was created by a newer version of Quorvel (schema version " + version +
                                " > 20). Please update Quorvel.";
    // The check alone must refuse, with the full message. The open after it goes through the same
    // refusal.
    auto checked = check_tree_file(path);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().text(), refusal);
    EXPECT_FALSE(open_tree_file(path).has_value());
    // Opened without the checks, the migrations refuse what they recorded.
    if (c.version > 20) {
      // This way in skips the check of the file, so the refusal comes from the recorded versions
      // above 20. The first case is left out because its records end at 20.
      auto opened = open_connection(path);
      ASSERT_FALSE(opened.has_value());
      EXPECT_NE(opened.error().text().find("was created by a newer version"), std::string::npos);
    }
  }
}

TEST(SeedingTest, NewTreeHoldsTheBuiltInRows) {
  TreeDocument doc = current_memory_tree();
  // Count and sum in one text: 65 types, none of them marked as custom.
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) || '/' || SUM(custom) FROM fact_type"), "65/0");
  EXPECT_EQ(rows(doc, "SELECT tag, name, class, category, sentence_format FROM fact_type WHERE tag = 'BIRT'"),
            "BIRT|Birth|person_event|vital|[person] was born< on [date]>< in [place]>.");
  EXPECT_EQ(scalar(doc, "SELECT COUNT(*) || '/' || SUM(hidden) FROM historical_event"), "25/0");
  // The ids are compared too, so the events have to be inserted in a fixed order. An event without
  // a span has no end year, which is NULL here and not a copy of the start.
  EXPECT_EQ(rows(doc,
                 "SELECT id, name, start_year, COALESCE(end_year, 'NULL'), place FROM historical_event "
                 "WHERE id IN (1, 2, 25) ORDER BY id"),
            "1|French Revolution|1789|1799|France\n2|Louisiana Purchase|1803|NULL|United States\n"
            "25|World Wide Web opens to the public|1991|NULL|Worldwide");
  // All 14 templates have an empty list in field_definitions, since their fields are rows in
  // source_template_field.
  EXPECT_EQ(scalar(doc,
                   "SELECT COUNT(*) FROM source_template WHERE is_builtin = 1 AND field_definitions = '[]' "
                   "AND full_format IS NULL"),
            "14");
  EXPECT_EQ(rows(doc, "SELECT template_id, name, category FROM source_template ORDER BY id LIMIT 1"),
            "birth-certificate|Birth Certificate|vital-records");
  // Each template's fields are numbered 0, 1, 2, ... in order.
  EXPECT_EQ(scalar(doc,
                   "SELECT COUNT(*) FROM source_template t WHERE (SELECT group_concat(sort_order) FROM "
                   "(SELECT sort_order FROM source_template_field f WHERE f.template_id = t.id ORDER BY id)) IS "
                   "NOT (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
                   "(SELECT COUNT(*) FROM source_template_field f WHERE f.template_id = t.id)) "
                   "SELECT group_concat(i) FROM n)"),
            "0");
  // The comparison above also counts a template without any field, because its NULL differs from
  // the generated "0". This line states the starting number by itself.
  EXPECT_EQ(scalar(doc, "SELECT MIN(sort_order) FROM source_template_field"), "0");
}

TEST(SeedingTest, ReopenRestoresDeletedBuiltInsAndKeepsUserChanges) {
  test_support::TempDir dir;
  const std::string path = dir.file("seeded.qvl");
  {
    auto doc = create_tree(path, "S");
    ASSERT_TRUE(doc.has_value());
    // Five changes a user could make: a built-in type deleted, another renamed, a template
    // replaced by the user's own under the same key, the fields of the last built-in removed, and
    // the first remaining built-in deleted. The is_builtin condition keeps the user's new row out
    // of the last two.
    exec(*doc,
         "DELETE FROM fact_type WHERE tag = 'BIRT';"
         "UPDATE fact_type SET name = 'Christening' WHERE tag = 'CHR';"
         "DELETE FROM source_template WHERE template_id = 'birth-certificate';"
         "INSERT INTO source_template (template_id, name, bibliography_format) VALUES ('birth-certificate', 'Mine', "
         "'x');"
         "DELETE FROM source_template_field WHERE template_id = (SELECT MAX(id) FROM source_template WHERE is_builtin "
         "= 1);"
         "DELETE FROM source_template WHERE id = (SELECT MIN(id) FROM source_template WHERE is_builtin = 1);");
  }
  // The open is what seeds again; the document above was closed at the end of its block.
  auto doc = open_tree_file(path);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  EXPECT_EQ(scalar(*doc, "SELECT name FROM fact_type WHERE tag = 'BIRT'"), "Birth");
  // The row is still there under its tag, so seeding leaves the changed name alone.
  EXPECT_EQ(scalar(*doc, "SELECT name FROM fact_type WHERE tag = 'CHR'"), "Christening");
  // The key is taken by the user's template, so the built-in of that key is not put back beside it
  // or over it.
  EXPECT_EQ(rows(*doc, "SELECT name, is_builtin FROM source_template WHERE template_id = 'birth-certificate'"),
            "Mine|0");
  // Of the 14, two were deleted. One comes back, the other is kept out by the user's template with
  // its key, which leaves 13.
  EXPECT_EQ(scalar(*doc, "SELECT COUNT(*) FROM source_template WHERE is_builtin = 1"), "13");
  // A built-in whose fields were removed keeps its row as it is.
  EXPECT_EQ(scalar(*doc,
                   "SELECT COUNT(*) FROM source_template t WHERE is_builtin = 1 AND NOT EXISTS "
                   "(SELECT 1 FROM source_template_field f WHERE f.template_id = t.id)"),
            "1");
}

}  // namespace
}  // namespace qvl::store
