// Made by app/commands/generate.py from app/commands/manifest.json; do not edit.
// One typed function per command of the back end; each calls the bridge.

import { invoke } from "./bridge";

/** Any JSON value. */
export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

// Record arguments, in the JSON forms the back end reads; typed precisely once the screens define them.
export type AgeDirection = JsonValue;
export type AttachRelative = JsonValue;
export type CitationClipboard = JsonValue;
export type CitationExtra = JsonValue;
export type CitationInput = JsonValue;
export type ExportOptions = JsonValue;
export type FactInput = JsonValue;
export type FactTypeInput = JsonValue;
export type FilterCondition = JsonValue;
export type FindReplace = JsonValue;
export type HistoricalEventInput = JsonValue;
export type LaunchPreferences = JsonValue;
export type LinkTarget = JsonValue;
export type MasterSourceInput = JsonValue;
export type MenuModel = JsonValue;
export type NameCase = JsonValue;
export type PersonInput = JsonValue;
export type Place = JsonValue;
export type Presentation = JsonValue;
export type ReferenceOptions = JsonValue;
export type RelationshipGroup = JsonValue;
export type RelationshipKey = JsonValue;
export type RepairProposal = JsonValue;
export type ReplaceKey = JsonValue;
export type Repository = JsonValue;
export type Resolution = JsonValue;
export type Scheme = JsonValue;
export type SmartFilter = JsonValue;
export type SpellArea = JsonValue;
export type SpellField = JsonValue;
export type TaskFilter = JsonValue;
export type UserPreferences = JsonValue;

/** `add_child_to_relationship` (sync): null. */
export function addChildToRelationship(args: { relationshipId: number; childId: number; nature?: string | null }): Promise<null> {
  return invoke("add_child_to_relationship", args) as Promise<null>;
}

/** `add_fact` (sync): i64. */
export function addFact(args: { input: FactInput }): Promise<number> {
  return invoke("add_fact", args) as Promise<number>;
}

/** `add_note` (sync): i64. */
export function addNote(args: { target: LinkTarget; text: string; category?: string | null; private?: boolean | null; format?: string | null }): Promise<number> {
  return invoke("add_note", args) as Promise<number>;
}

/** `ancestor_tree` (sync): AncestorNode. */
export function ancestorTree(args: { personId: number; depth?: number | null }): Promise<unknown> {
  return invoke("ancestor_tree", args) as Promise<unknown>;
}

/** `answer_update_prompt` (sync): null. */
export function answerUpdatePrompt(args: { check: boolean }): Promise<null> {
  return invoke("answer_update_prompt", args) as Promise<null>;
}

/** `answer_usage_prompt` (sync): null. */
export function answerUsagePrompt(args: { share: boolean }): Promise<null> {
  return invoke("answer_usage_prompt", args) as Promise<null>;
}

/** `archive_info` (async): ArchiveInfo. */
export function archiveInfo(args: { path: string }): Promise<unknown> {
  return invoke("archive_info", args) as Promise<unknown>;
}

/** `attach_relative` (sync): i64. */
export function attachRelative(args: { request: AttachRelative }): Promise<number> {
  return invoke("attach_relative", args) as Promise<number>;
}

/** `attachment_counts` (sync): AttachmentCounts. */
export function attachmentCounts(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("attachment_counts", args) as Promise<unknown>;
}

/** `auto_backup_now` (async): BackupRecord. */
export function autoBackupNow(): Promise<unknown> {
  return invoke("auto_backup_now", {}) as Promise<unknown>;
}

/** `auto_backup_tick` (async): BackupRecord or null. */
export function autoBackupTick(): Promise<unknown> {
  return invoke("auto_backup_tick", {}) as Promise<unknown>;
}

/** `backup_create` (async): Manifest. */
export function backupCreate(args: { outPath: string; includeMedia: boolean }): Promise<unknown> {
  return invoke("backup_create", args) as Promise<unknown>;
}

/** `backup_info` (sync): Manifest. */
export function backupInfo(args: { path: string }): Promise<unknown> {
  return invoke("backup_info", args) as Promise<unknown>;
}

/** `backup_restore` (async): Manifest. */
export function backupRestore(args: { backupPath: string; destTreePath: string; includeMedia: boolean }): Promise<unknown> {
  return invoke("backup_restore", args) as Promise<unknown>;
}

/** `backup_status` (async): BackupStatus. */
export function backupStatus(): Promise<unknown> {
  return invoke("backup_status", {}) as Promise<unknown>;
}

/** `change_log` (sync): [ChangeLogEntry]. */
export function changeLog(args: { limit: number; offset: number }): Promise<unknown> {
  return invoke("change_log", args) as Promise<unknown>;
}

/** `chart_export` (sync): null. */
export function chartExport(args: { path: string; svg: string; overwrite?: boolean | null }): Promise<null> {
  return invoke("chart_export", args) as Promise<null>;
}

/** `chart_export_png` (sync): null. */
export function chartExportPng(args: { path: string; bytes: Uint8Array; overwrite?: boolean | null }): Promise<null> {
  return invoke("chart_export_png", args) as Promise<null>;
}

/** `check_for_updates` (async): null. */
export function checkForUpdates(): Promise<null> {
  return invoke("check_for_updates", {}) as Promise<null>;
}

/** `choose_folder` (async): str or null. */
export function chooseFolder(): Promise<unknown> {
  return invoke("choose_folder", {}) as Promise<unknown>;
}

/** `choose_path` (async): str or null. */
export function choosePath(args: { kind: string; save: boolean; defaultName?: string | null }): Promise<unknown> {
  return invoke("choose_path", args) as Promise<unknown>;
}

/** `choose_tree_path` (async): str or null. */
export function chooseTreePath(args: { save: boolean; defaultName?: string | null }): Promise<unknown> {
  return invoke("choose_tree_path", args) as Promise<unknown>;
}

/** `citation_usage` (sync): [UsageRow]. */
export function citationUsage(args: { id: number }): Promise<unknown> {
  return invoke("citation_usage", args) as Promise<unknown>;
}

/** `citations_for` (sync): [Citation]. */
export function citationsFor(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("citations_for", args) as Promise<unknown>;
}

/** `clear_all_colors` (sync): null. */
export function clearAllColors(): Promise<null> {
  return invoke("clear_all_colors", {}) as Promise<null>;
}

/** `clear_recent_trees` (sync): null. */
export function clearRecentTrees(): Promise<null> {
  return invoke("clear_recent_trees", {}) as Promise<null>;
}

/** `close_all_windows` (sync): null (never fails). */
export function closeAllWindows(): Promise<unknown> {
  return invoke("close_all_windows", {}) as Promise<unknown>;
}

/** `close_tree` (sync): null. */
export function closeTree(): Promise<null> {
  return invoke("close_tree", {}) as Promise<null>;
}

/** `close_window` (sync): null. */
export function closeWindow(): Promise<null> {
  return invoke("close_window", {}) as Promise<null>;
}

/** `color_codes` (sync): [ColorCode]. */
export function colorCodes(): Promise<unknown> {
  return invoke("color_codes", {}) as Promise<unknown>;
}

/** `color_marks` (sync): [PersonColorMarks]. */
export function colorMarks(): Promise<unknown> {
  return invoke("color_marks", {}) as Promise<unknown>;
}

/** `compact_file` (sync): CompactResult. */
export function compactFile(): Promise<unknown> {
  return invoke("compact_file", {}) as Promise<unknown>;
}

/** `convert_names_apply` (sync): u64. */
export function convertNamesApply(args: { case: NameCase }): Promise<number> {
  return invoke("convert_names_apply", args) as Promise<number>;
}

/** `convert_names_preview` (inline): [NameCasePreview]. */
export function convertNamesPreview(args: { case: NameCase }): Promise<unknown> {
  return invoke("convert_names_preview", args) as Promise<unknown>;
}

/** `copy_citation_data` (sync): {data: CitationClipboard, tree_id} (keys sorted). */
export function copyCitationData(args: { id: number }): Promise<unknown> {
  return invoke("copy_citation_data", args) as Promise<unknown>;
}

/** `create_citation` (sync): i64. */
export function createCitation(args: { input: CitationInput }): Promise<number> {
  return invoke("create_citation", args) as Promise<number>;
}

/** `create_custom_template` (sync): str (template id). */
export function createCustomTemplate(args: { template: JsonValue }): Promise<unknown> {
  return invoke("create_custom_template", args) as Promise<unknown>;
}

/** `create_master_source` (sync): i64. */
export function createMasterSource(args: { input: MasterSourceInput }): Promise<number> {
  return invoke("create_master_source", args) as Promise<number>;
}

/** `create_person` (sync): i64. */
export function createPerson(args: { given: string; surname: string; sex: string; birthDate?: string | null; birthPlace?: string | null; deathDate?: string | null; deathPlace?: string | null; note?: string | null; suffix?: string | null }): Promise<number> {
  return invoke("create_person", args) as Promise<number>;
}

/** `create_person_quick` (sync): i64. */
export function createPersonQuick(args: { given: string; surname: string; sex: string }): Promise<number> {
  return invoke("create_person_quick", args) as Promise<number>;
}

/** `create_place` (sync): i64. */
export function createPlace(args: { name: string }): Promise<number> {
  return invoke("create_place", args) as Promise<number>;
}

/** `create_tag` (sync): i64. */
export function createTag(args: { name: string; color?: number | null }): Promise<number> {
  return invoke("create_tag", args) as Promise<number>;
}

/** `create_task` (sync): i64. */
export function createTask(args: { text: string; target?: LinkTarget | null; priority?: number | null; dueDate?: string | null; category?: number | null }): Promise<number> {
  return invoke("create_task", args) as Promise<number>;
}

/** `date_check` (sync): DateCheck. */
export function dateCheck(args: { text: string; monthFirst?: boolean | null; doubleCutoff?: number | null }): Promise<unknown> {
  return invoke("date_check", args) as Promise<unknown>;
}

/** `default_tree_path` (sync): str (path). */
export function defaultTreePath(args: { name: string; folder?: string | null }): Promise<unknown> {
  return invoke("default_tree_path", args) as Promise<unknown>;
}

/** `delete_citation` (sync): null. */
export function deleteCitation(args: { id: number }): Promise<null> {
  return invoke("delete_citation", args) as Promise<null>;
}

/** `delete_fact` (sync): null. */
export function deleteFact(args: { id: number }): Promise<null> {
  return invoke("delete_fact", args) as Promise<null>;
}

/** `delete_fact_type` (sync): null. */
export function deleteFactType(args: { tag: string }): Promise<null> {
  return invoke("delete_fact_type", args) as Promise<null>;
}

/** `delete_historical_event` (sync): null. */
export function deleteHistoricalEvent(args: { id: number }): Promise<null> {
  return invoke("delete_historical_event", args) as Promise<null>;
}

/** `delete_note` (sync): null. */
export function deleteNote(args: { id: number }): Promise<null> {
  return invoke("delete_note", args) as Promise<null>;
}

/** `delete_person` (sync): null. */
export function deletePerson(args: { id: number }): Promise<null> {
  return invoke("delete_person", args) as Promise<null>;
}

/** `delete_place` (sync): null. */
export function deletePlace(args: { id: number }): Promise<null> {
  return invoke("delete_place", args) as Promise<null>;
}

/** `delete_relationship` (sync): null. */
export function deleteRelationship(args: { id: number }): Promise<null> {
  return invoke("delete_relationship", args) as Promise<null>;
}

/** `delete_repository` (sync): null. */
export function deleteRepository(args: { id: number }): Promise<null> {
  return invoke("delete_repository", args) as Promise<null>;
}

/** `delete_source` (sync): null. */
export function deleteSource(args: { id: number }): Promise<null> {
  return invoke("delete_source", args) as Promise<null>;
}

/** `delete_source_template` (sync): null. */
export function deleteSourceTemplate(args: { templateId: string }): Promise<null> {
  return invoke("delete_source_template", args) as Promise<null>;
}

/** `delete_task` (sync): null. */
export function deleteTask(args: { id: number }): Promise<null> {
  return invoke("delete_task", args) as Promise<null>;
}

/** `delete_web_link` (sync): null. */
export function deleteWebLink(args: { id: number }): Promise<null> {
  return invoke("delete_web_link", args) as Promise<null>;
}

/** `descendant_tree` (sync): DescendantNode. */
export function descendantTree(args: { personId: number; depth?: number | null }): Promise<unknown> {
  return invoke("descendant_tree", args) as Promise<unknown>;
}

/** `document_paths` (sync): DocumentPaths. */
export function documentPaths(): Promise<unknown> {
  return invoke("document_paths", {}) as Promise<unknown>;
}

/** `evaluate_person_filter` (sync): PersonFilterResult. */
export function evaluatePersonFilter(args: { conditions: FilterCondition[] }): Promise<unknown> {
  return invoke("evaluate_person_filter", args) as Promise<unknown>;
}

/** `existing_persons` (sync): [i64]. */
export function existingPersons(args: { ids: number[] }): Promise<unknown> {
  return invoke("existing_persons", args) as Promise<unknown>;
}

/** `export_gedcom` (async): ExportSummary. */
export function exportGedcom(args: { path: string; version: string; options?: ExportOptions | null }): Promise<unknown> {
  return invoke("export_gedcom", args) as Promise<unknown>;
}

/** `export_path_exists` (sync): bool. */
export function exportPathExists(args: { path: string }): Promise<boolean> {
  return invoke("export_path_exists", args) as Promise<boolean>;
}

/** `fact_notes` (sync): [Note]. */
export function factNotes(args: { factId: number }): Promise<unknown> {
  return invoke("fact_notes", args) as Promise<unknown>;
}

/** `fact_type_usage` (sync): [FactTypeUsage]. */
export function factTypeUsage(): Promise<unknown> {
  return invoke("fact_type_usage", {}) as Promise<unknown>;
}

/** `family_group` (sync): FamilyGroup. */
export function familyGroup(args: { personId: number }): Promise<unknown> {
  return invoke("family_group", args) as Promise<unknown>;
}

/** `fastfield_values` (sync): [str]. */
export function fastfieldValues(args: { field: string; prefix: string; tag?: string | null; limit?: number | null }): Promise<unknown> {
  return invoke("fastfield_values", args) as Promise<unknown>;
}

/** `find_duplicates` (sync): [DuplicatePair]. */
export function findDuplicates(args: { limit?: number | null }): Promise<unknown> {
  return invoke("find_duplicates", args) as Promise<unknown>;
}

/** `find_individual_candidates` (sync): [IndividualCandidate]. */
export function findIndividualCandidates(args: { property: string }): Promise<unknown> {
  return invoke("find_individual_candidates", args) as Promise<unknown>;
}

/** `find_replace_apply` (sync): u64. */
export function findReplaceApply(args: { request: FindReplace; only?: ReplaceKey[] | null }): Promise<number> {
  return invoke("find_replace_apply", args) as Promise<number>;
}

/** `find_replace_preview` (sync): [ReplaceHit]. */
export function findReplacePreview(args: { request: FindReplace }): Promise<unknown> {
  return invoke("find_replace_preview", args) as Promise<unknown>;
}

/** `focus_window` (sync): null. */
export function focusWindow(args: { label: string }): Promise<null> {
  return invoke("focus_window", args) as Promise<null>;
}

/** `force_delete_person` (sync): null. */
export function forceDeletePerson(args: { id: number }): Promise<null> {
  return invoke("force_delete_person", args) as Promise<null>;
}

/** `format_citation` (sync): {bibliography,full,short}. */
export function formatCitation(args: { templateId: string; fieldValues: Record<string, string> }): Promise<unknown> {
  return invoke("format_citation", args) as Promise<unknown>;
}

/** `get_person` (sync): PersonDetail. */
export function getPerson(args: { id: number }): Promise<unknown> {
  return invoke("get_person", args) as Promise<unknown>;
}

/** `get_record_note` (sync): RecordNote or null. */
export function getRecordNote(args: { kind: string; id: number }): Promise<unknown> {
  return invoke("get_record_note", args) as Promise<unknown>;
}

/** `get_relationship` (sync): RelationshipDetail. */
export function getRelationship(args: { id: number }): Promise<unknown> {
  return invoke("get_relationship", args) as Promise<unknown>;
}

/** `get_source_template` (sync): SourceTemplateState. */
export function getSourceTemplate(args: { sourceId: number }): Promise<unknown> {
  return invoke("get_source_template", args) as Promise<unknown>;
}

/** `historical_events_within` (sync): [HistoricalEvent]. */
export function historicalEventsWithin(args: { from: number; to: number }): Promise<unknown> {
  return invoke("historical_events_within", args) as Promise<unknown>;
}

/** `history_depth` (sync): [u64,u64]. */
export function historyDepth(): Promise<unknown> {
  return invoke("history_depth", {}) as Promise<unknown>;
}

/** `home_person` (sync): i64 or null. */
export function homePerson(): Promise<unknown> {
  return invoke("home_person", {}) as Promise<unknown>;
}

/** `import_gedcom` (async): GedcomImportStats. */
export function importGedcom(args: { path: string; mediaOutsideFolder?: boolean | null }): Promise<unknown> {
  return invoke("import_gedcom", args) as Promise<unknown>;
}

/** `imported_publications` (sync): [ImportedPublication]. */
export function importedPublications(): Promise<unknown> {
  return invoke("imported_publications", {}) as Promise<unknown>;
}

/** `launch_preferences` (sync): LaunchPreferences. */
export function launchPreferences(): Promise<unknown> {
  return invoke("launch_preferences", {}) as Promise<unknown>;
}

/** `link_citation` (sync): null. */
export function linkCitation(args: { id: number; target: LinkTarget; certainty: number }): Promise<null> {
  return invoke("link_citation", args) as Promise<null>;
}

/** `link_spouse` (sync): i64. */
export function linkSpouse(args: { personId: number; spouseId?: number | null; status: string }): Promise<number> {
  return invoke("link_spouse", args) as Promise<number>;
}

/** `link_tag` (sync): null. */
export function linkTag(args: { tagId: number; target: LinkTarget }): Promise<null> {
  return invoke("link_tag", args) as Promise<null>;
}

/** `list_fact_types` (sync): [{class,name,tag}] (keys sorted). */
export function listFactTypes(): Promise<unknown> {
  return invoke("list_fact_types", {}) as Promise<unknown>;
}

/** `list_historical_events` (sync): [HistoricalEvent]. */
export function listHistoricalEvents(): Promise<unknown> {
  return invoke("list_historical_events", {}) as Promise<unknown>;
}

/** `list_master_sources` (sync): [MasterSource]. */
export function listMasterSources(): Promise<unknown> {
  return invoke("list_master_sources", {}) as Promise<unknown>;
}

/** `list_media` (sync): [MediaListItem]. */
export function listMedia(): Promise<unknown> {
  return invoke("list_media", {}) as Promise<unknown>;
}

/** `list_persons` (sync): [PersonSummary]. */
export function listPersons(args: { query: string; limit?: number | null; offset?: number | null; sort?: string | null; ids?: number[] | null }): Promise<unknown> {
  return invoke("list_persons", args) as Promise<unknown>;
}

/** `list_places` (sync): [Place]. */
export function listPlaces(args: { limit?: number | null }): Promise<unknown> {
  return invoke("list_places", args) as Promise<unknown>;
}

/** `list_repositories` (sync): [Repository]. */
export function listRepositories(): Promise<unknown> {
  return invoke("list_repositories", {}) as Promise<unknown>;
}

/** `list_source_templates` (sync): [template object {bibliography_format,category,fields,full_format,id,name,short_format}] (keys sorted). */
export function listSourceTemplates(): Promise<unknown> {
  return invoke("list_source_templates", {}) as Promise<unknown>;
}

/** `list_tags` (sync): [Tag]. */
export function listTags(): Promise<unknown> {
  return invoke("list_tags", {}) as Promise<unknown>;
}

/** `list_tasks` (sync): [Task]. */
export function listTasks(args: { target?: LinkTarget | null; showCompleted?: boolean | null; filter?: TaskFilter | null }): Promise<unknown> {
  return invoke("list_tasks", args) as Promise<unknown>;
}

/** `list_web_links` (sync): [WebLink]. */
export function listWebLinks(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("list_web_links", args) as Promise<unknown>;
}

/** `list_windows` (sync): [WindowInfo] (never fails). */
export function listWindows(): Promise<unknown> {
  return invoke("list_windows", {}) as Promise<unknown>;
}

/** `local_place_search` (sync): [LocalPlaceMatch]. */
export function localPlaceSearch(args: { query: string }): Promise<unknown> {
  return invoke("local_place_search", args) as Promise<unknown>;
}

/** `locate_places` (sync): i64. */
export function locatePlaces(args: { places: Place[] }): Promise<number> {
  return invoke("locate_places", args) as Promise<number>;
}

/** `manage_relationships_apply` (inline): u64. */
export function manageRelationshipsApply(args: { keys: RelationshipKey[]; relType?: string | null; status?: string | null }): Promise<number> {
  return invoke("manage_relationships_apply", args) as Promise<number>;
}

/** `manage_relationships_list` (inline): [ManagedRelationship]. */
export function manageRelationshipsList(args: { group: RelationshipGroup; relType: string; status?: string | null }): Promise<unknown> {
  return invoke("manage_relationships_list", args) as Promise<unknown>;
}

/** `mark_parent_nature_reviewed` (inline): null. */
export function markParentNatureReviewed(args: { childId: number; relationshipId: number }): Promise<null> {
  return invoke("mark_parent_nature_reviewed", args) as Promise<null>;
}

/** `media_add` (async): MediaItem. */
export function mediaAdd(args: { sourcePath: string; target?: LinkTarget | null; caption?: string | null; portrait?: boolean | null }): Promise<unknown> {
  return invoke("media_add", args) as Promise<unknown>;
}

/** `media_file` (sync): RawBytes. */
export function mediaFile(args: { id: number }): Promise<Uint8Array> {
  return invoke("media_file", args) as Promise<Uint8Array>;
}

/** `media_for` (async): [MediaItem]. */
export function mediaFor(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("media_for", args) as Promise<unknown>;
}

/** `media_link` (sync): null. */
export function mediaLink(args: { id: number; target: LinkTarget }): Promise<null> {
  return invoke("media_link", args) as Promise<null>;
}

/** `media_presentations` (sync): [Presentation]. */
export function mediaPresentations(): Promise<unknown> {
  return invoke("media_presentations", {}) as Promise<unknown>;
}

/** `media_preview` (sync): MediaPreview. */
export function mediaPreview(args: { id: number }): Promise<unknown> {
  return invoke("media_preview", args) as Promise<unknown>;
}

/** `media_remove_link` (sync): null. */
export function mediaRemoveLink(args: { mediaId: number; target: LinkTarget }): Promise<null> {
  return invoke("media_remove_link", args) as Promise<null>;
}

/** `media_repair` (sync): null. */
export function mediaRepair(args: { id: number; sourcePath: string }): Promise<null> {
  return invoke("media_repair", args) as Promise<null>;
}

/** `media_repair_batch` (sync): u64. */
export function mediaRepairBatch(args: { rows: RepairProposal[] }): Promise<number> {
  return invoke("media_repair_batch", args) as Promise<number>;
}

/** `media_repair_preview` (inline): [RepairProposal]. */
export function mediaRepairPreview(args: { folder: string }): Promise<unknown> {
  return invoke("media_repair_preview", args) as Promise<unknown>;
}

/** `media_save_presentation` (inline): null. */
export function mediaSavePresentation(args: { input: Presentation }): Promise<null> {
  return invoke("media_save_presentation", args) as Promise<null>;
}

/** `media_usage` (sync): [UsageRow]. */
export function mediaUsage(args: { id: number }): Promise<unknown> {
  return invoke("media_usage", args) as Promise<unknown>;
}

/** `merge_gedcom` (async): GedcomImportStats. */
export function mergeGedcom(args: { path: string; mediaOutsideFolder?: boolean | null }): Promise<unknown> {
  return invoke("merge_gedcom", args) as Promise<unknown>;
}

/** `merge_persons` (sync): MergeResult. */
export function mergePersons(args: { keep: number; duplicate: number }): Promise<unknown> {
  return invoke("merge_persons", args) as Promise<unknown>;
}

/** `merge_places` (sync): null. */
export function mergePlaces(args: { keep: number; duplicate: number }): Promise<null> {
  return invoke("merge_places", args) as Promise<null>;
}

/** `merge_preview` (sync): MergePreview. */
export function mergePreview(args: { keep: number; duplicate: number }): Promise<unknown> {
  return invoke("merge_preview", args) as Promise<unknown>;
}

/** `migration_create` (async): MigrationCreateResult. */
export function migrationCreate(args: { path: string; destPath: string; expectedSha256: string; mediaOutsideFolder?: boolean | null }): Promise<unknown> {
  return invoke("migration_create", args) as Promise<unknown>;
}

/** `migration_execute` (async): MigrationResult. */
export function migrationExecute(args: { path: string; mediaOutsideFolder?: boolean | null }): Promise<unknown> {
  return invoke("migration_execute", args) as Promise<unknown>;
}

/** `migration_preview` (async): MigrationPreview. */
export function migrationPreview(args: { path: string }): Promise<unknown> {
  return invoke("migration_preview", args) as Promise<unknown>;
}

/** `minimize_window` (sync): null. */
export function minimizeWindow(): Promise<null> {
  return invoke("minimize_window", {}) as Promise<null>;
}

/** `name_index_parts` (sync): [NameIndexEntry]. */
export function nameIndexParts(args: { ids: number[] }): Promise<unknown> {
  return invoke("name_index_parts", args) as Promise<unknown>;
}

/** `new_tree` (inline): TreeInfo. */
export function newTree(args: { path: string; name?: string | null }): Promise<unknown> {
  return invoke("new_tree", args) as Promise<unknown>;
}

/** `notes_for` (sync): [Note]. */
export function notesFor(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("notes_for", args) as Promise<unknown>;
}

/** `open_tree` (inline): TreeInfo. */
export function openTree(args: { path: string }): Promise<unknown> {
  return invoke("open_tree", args) as Promise<unknown>;
}

/** `open_web_link` (sync): null. */
export function openWebLink(args: { id: number }): Promise<null> {
  return invoke("open_web_link", args) as Promise<null>;
}

/** `open_web_search` (sync): null. */
export function openWebSearch(args: { url: string }): Promise<null> {
  return invoke("open_web_search", args) as Promise<null>;
}

/** `open_window` (async): str (new label). */
export function openWindow(args: { path?: string | null; sameTree?: boolean | null }): Promise<unknown> {
  return invoke("open_window", args) as Promise<unknown>;
}

/** `parent_nature_ambiguities` (sync): [ParentNatureAmbiguity]. */
export function parentNatureAmbiguities(args: { childId?: number | null }): Promise<unknown> {
  return invoke("parent_nature_ambiguities", args) as Promise<unknown>;
}

/** `paste_citation` (sync): i64. */
export function pasteCitation(args: { id: number; data?: CitationClipboard | null; expectedTreeId: string; target?: LinkTarget | null; certainty?: number | null }): Promise<number> {
  return invoke("paste_citation", args) as Promise<number>;
}

/** `person_portraits` (sync): [PersonPortrait]. */
export function personPortraits(args: { personIds: number[]; includePrivate?: boolean | null }): Promise<unknown> {
  return invoke("person_portraits", args) as Promise<unknown>;
}

/** `person_tooltip` (sync): PersonTooltip. */
export function personTooltip(args: { personId: number }): Promise<unknown> {
  return invoke("person_tooltip", args) as Promise<unknown>;
}

/** `person_usage` (sync): PersonUsage. */
export function personUsage(args: { id: number }): Promise<unknown> {
  return invoke("person_usage", args) as Promise<unknown>;
}

/** `place_authority` (sync): PlaceAuthority. */
export function placeAuthority(args: { id: number }): Promise<unknown> {
  return invoke("place_authority", args) as Promise<unknown>;
}

/** `place_check` (sync): PlaceCheck. */
export function placeCheck(args: { text: string }): Promise<unknown> {
  return invoke("place_check", args) as Promise<unknown>;
}

/** `place_merges` (sync): [PlaceMerge]. */
export function placeMerges(): Promise<unknown> {
  return invoke("place_merges", {}) as Promise<unknown>;
}

/** `place_resolution_apply` (sync): u64. */
export function placeResolutionApply(args: { rows: Resolution[] }): Promise<number> {
  return invoke("place_resolution_apply", args) as Promise<number>;
}

/** `place_resolution_preview` (sync): [Resolution]. */
export function placeResolutionPreview(): Promise<unknown> {
  return invoke("place_resolution_preview", {}) as Promise<unknown>;
}

/** `place_suggestions` (sync): [PlaceSuggestion]. */
export function placeSuggestions(args: { query: string }): Promise<unknown> {
  return invoke("place_suggestions", args) as Promise<unknown>;
}

/** `place_usage` (sync): [UsageRow]. */
export function placeUsage(args: { id: number }): Promise<unknown> {
  return invoke("place_usage", args) as Promise<unknown>;
}

/** `place_usage_scope` (sync): [PlaceScopeRow]. */
export function placeUsageScope(args: { ids: number[] }): Promise<unknown> {
  return invoke("place_usage_scope", args) as Promise<unknown>;
}

/** `preview_export` (async): ExportSummary. */
export function previewExport(args: { options: ExportOptions }): Promise<unknown> {
  return invoke("preview_export", args) as Promise<unknown>;
}

/** `recent_trees` (sync): [RecentTreeEntry]. */
export function recentTrees(): Promise<unknown> {
  return invoke("recent_trees", {}) as Promise<unknown>;
}

/** `redo` (sync): str or null. */
export function redo(): Promise<unknown> {
  return invoke("redo", {}) as Promise<unknown>;
}

/** `reference_options` (sync): ReferenceOptions. */
export function referenceOptions(): Promise<unknown> {
  return invoke("reference_options", {}) as Promise<unknown>;
}

/** `remove_child_link` (sync): null. */
export function removeChildLink(args: { childId: number; relationshipId: number }): Promise<null> {
  return invoke("remove_child_link", args) as Promise<null>;
}

/** `remove_recent_tree` (sync): null. */
export function removeRecentTree(args: { path: string }): Promise<null> {
  return invoke("remove_recent_tree", args) as Promise<null>;
}

/** `replace_repository` (sync): null. */
export function replaceRepository(args: { id: number; with: number }): Promise<null> {
  return invoke("replace_repository", args) as Promise<null>;
}

/** `replace_source` (sync): null. */
export function replaceSource(args: { id: number; with: number }): Promise<null> {
  return invoke("replace_source", args) as Promise<null>;
}

/** `report_export_csv` (sync): null. */
export function reportExportCsv(args: { path: string; csv: string; overwrite?: boolean | null }): Promise<null> {
  return invoke("report_export_csv", args) as Promise<null>;
}

/** `report_export_pdf` (sync): null. */
export function reportExportPdf(args: { path: string; bytes: Uint8Array; overwrite?: boolean | null }): Promise<null> {
  return invoke("report_export_pdf", args) as Promise<null>;
}

/** `report_snapshot` (sync): ReportSnapshot. */
export function reportSnapshot(): Promise<unknown> {
  return invoke("report_snapshot", {}) as Promise<unknown>;
}

/** `report_supplement` (sync): ReportSupplement (asked members only). */
export function reportSupplement(args: { parts: string[] }): Promise<unknown> {
  return invoke("report_supplement", args) as Promise<unknown>;
}

/** `report_ui_error` (sync): null. */
export function reportUiError(args: { message: string; stack?: string | null }): Promise<null> {
  return invoke("report_ui_error", args) as Promise<null>;
}

/** `resolve_targets` (sync): [ResolvedTarget]. */
export function resolveTargets(args: { targets: LinkTarget[] }): Promise<unknown> {
  return invoke("resolve_targets", args) as Promise<unknown>;
}

/** `reveal_path` (sync): null. */
export function revealPath(args: { path: string }): Promise<null> {
  return invoke("reveal_path", args) as Promise<null>;
}

/** `save_citation` (sync): i64. */
export function saveCitation(args: { id?: number | null; input: CitationInput; templateId?: string | null; fieldValues?: Record<string, string> | null; extra?: CitationExtra | null }): Promise<number> {
  return invoke("save_citation", args) as Promise<number>;
}

/** `save_citation_extra` (sync): null. */
export function saveCitationExtra(args: { id: number; extra: CitationExtra }): Promise<null> {
  return invoke("save_citation_extra", args) as Promise<null>;
}

/** `save_death_fact` (sync): DeathFactResult. */
export function saveDeathFact(args: { id?: number | null; input: FactInput; preserveDate?: boolean | null }): Promise<unknown> {
  return invoke("save_death_fact", args) as Promise<unknown>;
}

/** `save_fact_type` (sync): str (the tag). */
export function saveFactType(args: { tag?: string | null; input: FactTypeInput }): Promise<unknown> {
  return invoke("save_fact_type", args) as Promise<unknown>;
}

/** `save_historical_event` (sync): i64. */
export function saveHistoricalEvent(args: { id?: number | null; input: HistoricalEventInput }): Promise<number> {
  return invoke("save_historical_event", args) as Promise<number>;
}

/** `save_media` (sync): null. */
export function saveMedia(args: { id: number; caption?: string | null; description?: string | null; dateText?: string | null; private: boolean }): Promise<null> {
  return invoke("save_media", args) as Promise<null>;
}

/** `save_person` (sync): i64. */
export function savePerson(args: { id?: number | null; input: PersonInput }): Promise<number> {
  return invoke("save_person", args) as Promise<number>;
}

/** `save_place` (sync): null. */
export function savePlace(args: { input: Place }): Promise<null> {
  return invoke("save_place", args) as Promise<null>;
}

/** `save_repository` (sync): i64. */
export function saveRepository(args: { id?: number | null; input: Repository }): Promise<number> {
  return invoke("save_repository", args) as Promise<number>;
}

/** `save_source` (sync): i64. */
export function saveSource(args: { id?: number | null; input: MasterSourceInput }): Promise<number> {
  return invoke("save_source", args) as Promise<number>;
}

/** `save_source_template_values` (sync): null. */
export function saveSourceTemplateValues(args: { sourceId: number; fieldValues: Record<string, string> }): Promise<null> {
  return invoke("save_source_template_values", args) as Promise<null>;
}

/** `save_source_with_template` (sync): i64. */
export function saveSourceWithTemplate(args: { id?: number | null; input: MasterSourceInput; templateId?: string | null; fieldValues: Record<string, string> }): Promise<number> {
  return invoke("save_source_with_template", args) as Promise<number>;
}

/** `save_templated_citation` (sync): i64. */
export function saveTemplatedCitation(args: { masterSourceId: number; templateId: string; fieldValues: Record<string, string> }): Promise<number> {
  return invoke("save_templated_citation", args) as Promise<number>;
}

/** `save_tree` (sync): null. */
export function saveTree(): Promise<null> {
  return invoke("save_tree", {}) as Promise<null>;
}

/** `save_tree_as` (async): TreeInfo. */
export function saveTreeAs(args: { destPath: string }): Promise<unknown> {
  return invoke("save_tree_as", args) as Promise<unknown>;
}

/** `save_web_link` (sync): i64. */
export function saveWebLink(args: { id?: number | null; target?: LinkTarget | null; title: string; url: string }): Promise<number> {
  return invoke("save_web_link", args) as Promise<number>;
}

/** `search` (inline): SearchResult. */
export function search(args: { query: string; limit?: number | null }): Promise<unknown> {
  return invoke("search", args) as Promise<unknown>;
}

/** `set_color_code` (sync): [ColorCode]. */
export function setColorCode(args: { personId: number; scheme: Scheme; colors: string[]; includeDescendants: boolean }): Promise<unknown> {
  return invoke("set_color_code", args) as Promise<unknown>;
}

/** `set_launch_preferences` (sync): null. */
export function setLaunchPreferences(args: { preferences: LaunchPreferences }): Promise<null> {
  return invoke("set_launch_preferences", args) as Promise<null>;
}

/** `set_native_menu` (sync): bool (always false). */
export function setNativeMenu(args: { menus: MenuModel[] }): Promise<unknown> {
  return invoke("set_native_menu", args) as Promise<unknown>;
}

/** `set_parents` (sync): i64. */
export function setParents(args: { childId: number; fatherId?: number | null; motherId?: number | null; nature?: string | null }): Promise<number> {
  return invoke("set_parents", args) as Promise<number>;
}

/** `set_person_portrait` (sync): null. */
export function setPersonPortrait(args: { personId: number; mediaId?: number | null }): Promise<null> {
  return invoke("set_person_portrait", args) as Promise<null>;
}

/** `set_preferred_fact` (sync): null. */
export function setPreferredFact(args: { id: number }): Promise<null> {
  return invoke("set_preferred_fact", args) as Promise<null>;
}

/** `set_privatized` (sync): bool. */
export function setPrivatized(args: { on: boolean }): Promise<boolean> {
  return invoke("set_privatized", args) as Promise<boolean>;
}

/** `set_record_note` (sync): i64 or null. */
export function setRecordNote(args: { kind: string; id: number; text: string; private?: boolean | null; format?: string | null }): Promise<unknown> {
  return invoke("set_record_note", args) as Promise<unknown>;
}

/** `set_reference_options` (sync): null. */
export function setReferenceOptions(args: { options: ReferenceOptions }): Promise<null> {
  return invoke("set_reference_options", args) as Promise<null>;
}

/** `set_smart_filters` (sync): [SmartFilter]. */
export function setSmartFilters(args: { filters: SmartFilter[]; label: string }): Promise<unknown> {
  return invoke("set_smart_filters", args) as Promise<unknown>;
}

/** `set_source_template` (sync): null. */
export function setSourceTemplate(args: { sourceId: number; templateId?: string | null }): Promise<null> {
  return invoke("set_source_template", args) as Promise<null>;
}

/** `set_spouse_order` (sync): u64. */
export function setSpouseOrder(args: { personId: number; relationshipIds: number[] }): Promise<number> {
  return invoke("set_spouse_order", args) as Promise<number>;
}

/** `set_user_preferences` (sync): null. */
export function setUserPreferences(args: { values: UserPreferences }): Promise<null> {
  return invoke("set_user_preferences", args) as Promise<null>;
}

/** `smart_filter_colors` (sync): [SmartFilterColors]. */
export function smartFilterColors(): Promise<unknown> {
  return invoke("smart_filter_colors", {}) as Promise<unknown>;
}

/** `smart_filters` (inline): [SmartFilter]. */
export function smartFilters(): Promise<unknown> {
  return invoke("smart_filters", {}) as Promise<unknown>;
}

/** `sort_children_apply` (sync): u64. */
export function sortChildrenApply(): Promise<number> {
  return invoke("sort_children_apply", {}) as Promise<number>;
}

/** `sort_children_preview` (sync): [ChildOrderPreview]. */
export function sortChildrenPreview(): Promise<unknown> {
  return invoke("sort_children_preview", {}) as Promise<unknown>;
}

/** `source_bibliography` (sync): [BibliographyEntry]. */
export function sourceBibliography(): Promise<unknown> {
  return invoke("source_bibliography", {}) as Promise<unknown>;
}

/** `source_citations` (sync): [CitationListItem]. */
export function sourceCitations(args: { sourceId: number }): Promise<unknown> {
  return invoke("source_citations", args) as Promise<unknown>;
}

/** `source_template_categories` (sync): [str]. */
export function sourceTemplateCategories(): Promise<unknown> {
  return invoke("source_template_categories", {}) as Promise<unknown>;
}

/** `spell_check_change` (sync): string. */
export function spellCheckChange(args: { field: SpellField; id: number; start: number; end: number; word: string; replacement: string }): Promise<string> {
  return invoke("spell_check_change", args) as Promise<string>;
}

/** `spell_check_scan` (inline): [SpellHit]. */
export function spellCheckScan(args: { areas: SpellArea[]; language?: string | null }): Promise<unknown> {
  return invoke("spell_check_scan", args) as Promise<unknown>;
}

/** `spell_languages` (sync): SpellingStatus. */
export function spellLanguages(): Promise<unknown> {
  return invoke("spell_languages", {}) as Promise<unknown>;
}

/** `spell_learn` (inline): null. */
export function spellLearn(args: { word: string; language?: string | null }): Promise<null> {
  return invoke("spell_learn", args) as Promise<null>;
}

/** `spell_suggestions` (sync): [string]. */
export function spellSuggestions(args: { text: string; start: number; end: number; language?: string | null }): Promise<unknown> {
  return invoke("spell_suggestions", args) as Promise<unknown>;
}

/** `spouse_order` (sync): [SpouseOrderEntry]. */
export function spouseOrder(args: { personId: number }): Promise<unknown> {
  return invoke("spouse_order", args) as Promise<unknown>;
}

/** `startup_error` (sync): str or null. */
export function startupError(): Promise<unknown> {
  return invoke("startup_error", {}) as Promise<unknown>;
}

/** `startup_import` (sync): str or null. */
export function startupImport(): Promise<unknown> {
  return invoke("startup_import", {}) as Promise<unknown>;
}

/** `tags_for` (sync): [Tag]. */
export function tagsFor(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("tags_for", args) as Promise<unknown>;
}

/** `target_citations` (sync): [CitationListItem]. */
export function targetCitations(args: { target: LinkTarget }): Promise<unknown> {
  return invoke("target_citations", args) as Promise<unknown>;
}

/** `tools_date_difference` (sync): DateDifference. */
export function toolsDateDifference(args: { first: string; second: string; monthFirst?: boolean | null }): Promise<unknown> {
  return invoke("tools_date_difference", args) as Promise<unknown>;
}

/** `tools_date_from_age` (sync): DateFromAge. */
export function toolsDateFromAge(args: { date: string; years: number; months?: number | null; days?: number | null; direction: AgeDirection; monthFirst?: boolean | null }): Promise<unknown> {
  return invoke("tools_date_from_age", args) as Promise<unknown>;
}

/** `tools_relationship` (sync): RelationshipToolResult. */
export function toolsRelationship(args: { first: number; second: number }): Promise<unknown> {
  return invoke("tools_relationship", args) as Promise<unknown>;
}

/** `tools_soundex` (sync): SoundexResult. */
export function toolsSoundex(args: { name: string }): Promise<unknown> {
  return invoke("tools_soundex", args) as Promise<unknown>;
}

/** `track_ui_event` (sync): null. */
export function trackUiEvent(args: { name: string; props?: { [key: string]: JsonValue } | null }): Promise<null> {
  return invoke("track_ui_event", args) as Promise<null>;
}

/** `tree_browser` (async): TreeBrowserListing. */
export function treeBrowser(): Promise<unknown> {
  return invoke("tree_browser", {}) as Promise<unknown>;
}

/** `tree_file_info` (sync): TreeFileInfo. */
export function treeFileInfo(): Promise<unknown> {
  return invoke("tree_file_info", {}) as Promise<unknown>;
}

/** `tree_info` (sync): TreeInfo. */
export function treeInfo(): Promise<unknown> {
  return invoke("tree_info", {}) as Promise<unknown>;
}

/** `ui_setting_get` (sync): str or null. */
export function uiSettingGet(args: { name: string }): Promise<unknown> {
  return invoke("ui_setting_get", args) as Promise<unknown>;
}

/** `ui_setting_set` (sync): null. */
export function uiSettingSet(args: { name: string; value?: string | null }): Promise<null> {
  return invoke("ui_setting_set", args) as Promise<null>;
}

/** `undo` (inline): str or null. */
export function undo(): Promise<unknown> {
  return invoke("undo", {}) as Promise<unknown>;
}

/** `unlink_citation` (sync): null. */
export function unlinkCitation(args: { id: number; target: LinkTarget }): Promise<null> {
  return invoke("unlink_citation", args) as Promise<null>;
}

/** `unlink_tag` (sync): null. */
export function unlinkTag(args: { tagId: number; target: LinkTarget }): Promise<null> {
  return invoke("unlink_tag", args) as Promise<null>;
}

/** `unlinked_citations` (sync): [CitationListItem]. */
export function unlinkedCitations(): Promise<unknown> {
  return invoke("unlinked_citations", {}) as Promise<unknown>;
}

/** `unmerge_places` (sync): null. */
export function unmergePlaces(args: { seq: number }): Promise<null> {
  return invoke("unmerge_places", args) as Promise<null>;
}

/** `update_child_link` (sync): null. */
export function updateChildLink(args: { childId: number; relationshipId: number; fatherNature?: string | null; motherNature?: string | null; childOrder?: number | null; preferred?: boolean | null }): Promise<null> {
  return invoke("update_child_link", args) as Promise<null>;
}

/** `update_fact` (sync): null. */
export function updateFact(args: { id: number; input: FactInput; preserveDate?: boolean | null }): Promise<null> {
  return invoke("update_fact", args) as Promise<null>;
}

/** `update_note` (sync): null. */
export function updateNote(args: { id: number; text: string; private?: boolean | null; format?: string | null; category?: string | null }): Promise<null> {
  return invoke("update_note", args) as Promise<null>;
}

/** `update_progress` (sync): UpdateProgress or null. */
export function updateProgress(): Promise<unknown> {
  return invoke("update_progress", {}) as Promise<unknown>;
}

/** `update_prompt_needed` (sync): bool. */
export function updatePromptNeeded(): Promise<boolean> {
  return invoke("update_prompt_needed", {}) as Promise<boolean>;
}

/** `update_relationship` (sync): null. */
export function updateRelationship(args: { id: number; status?: string | null; nature?: string | null; order1?: number | null; order2?: number | null }): Promise<null> {
  return invoke("update_relationship", args) as Promise<null>;
}

/** `update_task` (sync): null. */
export function updateTask(args: { id: number; text?: string | null; priority?: number | null; dueDate?: string | null; complete?: boolean | null; category?: number | null; target?: LinkTarget | null; clearTarget?: boolean | null }): Promise<null> {
  return invoke("update_task", args) as Promise<null>;
}

/** `usage_prompt_needed` (sync): bool. */
export function usagePromptNeeded(): Promise<boolean> {
  return invoke("usage_prompt_needed", {}) as Promise<boolean>;
}

/** `user_preferences` (sync): UserPreferences (keys in byte order). */
export function userPreferences(): Promise<unknown> {
  return invoke("user_preferences", {}) as Promise<unknown>;
}

/** `zoom_window` (sync): null. */
export function zoomWindow(): Promise<null> {
  return invoke("zoom_window", {}) as Promise<null>;
}
