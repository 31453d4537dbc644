// The wording of the Plan page and the tree browser: sizes, times, the
// backup sentences and health, the automatic backup settings, the tree's
// summary sentence and a person's years.

import { formatCount } from "../kit/counts";

export interface BackupRecord {
  time: number;
  ok: boolean;
  kind: string;
  reason: string;
  path: string;
  error: string;
  pruned: number;
}

export interface BackupStatus {
  prefs: { enabled: boolean; on_close: boolean; interval_minutes: number; after_edits: number; keep: number };
  folder: string;
  last: BackupRecord | null;
  last_success: BackupRecord | null;
  auto_backups: string[];
  unverified_backups: { path: string; reason: string }[];
}

export type BackupHealth = "danger" | "success" | "warning";

const plural = (count: number, one: string, many = `${one}s`) => `${formatCount(count)} ${count === 1 ? one : many}`;

export function byteSize(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return "—";
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1_048_576) return `${formatCount(Math.round(bytes / 1024))} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

const dateTime = (date: Date) => new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(date);

export function timeFromSeconds(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds) || seconds <= 0) return "—";
  return dateTime(new Date(seconds * 1000));
}

/** A stored timestamp text, read as UTC unless it carries an offset. */
export function parseTimestamp(text: string): Date | null {
  const iso = text.trim().replace(" ", "T");
  const withZone = /(?:Z|[+-]\d{2}:?\d{2})$/i.test(iso) ? iso : `${iso}Z`;
  const date = new Date(withZone);
  return Number.isNaN(date.getTime()) ? null : date;
}

export function timeFromText(text: string | null | undefined): string {
  if (!text) return "—";
  const date = parseTimestamp(text);
  return date ? dateTime(date) : text;
}

export function shortDate(text: string | null | undefined): string {
  if (!text) return "—";
  const date = parseTimestamp(text);
  return date ? new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric" }).format(date) : text;
}

export function backupRecordText(record: BackupRecord | null | undefined): string {
  if (!record) return "No backup yet";
  const label = record.kind === "auto" ? "Automatic backup" : "Backup";
  const time = timeFromSeconds(record.time);
  if (record.ok) return `${label} ${time}${record.error ? ` (${record.error})` : ""}`;
  return `${label} failed ${time}${record.error ? `: ${record.error}` : ""}`;
}

/** What the status bar says after an automatic backup: that it was saved, else why it failed. */
export function autoBackupStatusText(record: BackupRecord): string {
  return record.ok ? "Automatic backup saved" : backupRecordText(record);
}

export function unverifiedText(unverified: BackupStatus["unverified_backups"]): string {
  const count = unverified.length;
  if (count === 0) return "";
  const first = unverified[0]!.reason.replace(/\.$/, "");
  const reason = first ? ` ${first[0]!.toUpperCase()}${first.slice(1)}.` : "";
  const kept = count === 1 ? " could not be verified and was kept; it will be checked again." : " could not be verified and were kept; they will be checked again.";
  return `${plural(count, "automatic backup")}${kept}${reason}`;
}

export function autoBackupsCount(verified: number, unverified: number): string {
  if (unverified === 0) return plural(verified, "automatic backup");
  return `${plural(verified + unverified, "automatic backup")} (${verified} verified, ${unverified} not yet verified)`;
}

const WEEK_SECONDS = 168 * 3600;

export function backupHealth(status: Pick<BackupStatus, "last" | "last_success">, nowSeconds = Date.now() / 1000): BackupHealth {
  if (status.last && !status.last.ok) return "danger";
  if (status.last_success && nowSeconds - status.last_success.time <= WEEK_SECONDS) return "success";
  return "warning";
}

export function autoBackupSettings(prefs: BackupStatus["prefs"]): string {
  if (!prefs.enabled) return "Automatic backups are off (Tools → Options… → General).";
  const parts = [
    prefs.on_close ? "when the tree is closed" : "",
    prefs.interval_minutes ? `every ${prefs.interval_minutes} minutes` : "",
    prefs.after_edits ? `after ${prefs.after_edits} changes` : "",
  ].filter((part) => part !== "");
  return `Automatic backups: ${parts.join(", ")}; keeping ${prefs.keep}.`;
}

/** "a, b and c" */
function joined(parts: readonly string[]): string {
  if (parts.length <= 1) return parts.join("");
  return `${parts.slice(0, -1).join(", ")} and ${parts.at(-1)}`;
}

export interface TreeStats {
  persons: number;
  marriages: number;
  facts: number;
  master_sources: number;
  citations: number;
  places: number;
  media: number;
}

export function treeSummary(stats: TreeStats): string {
  if (stats.persons === 0) return "No one has been added to this tree yet.";
  const main = joined([plural(stats.persons, "person", "people"), plural(stats.marriages, "marriage"), plural(stats.facts, "fact")]);
  const evidence = [plural(stats.master_sources, "source"), plural(stats.citations, "citation")];
  if (stats.places) evidence.push(plural(stats.places, "place"));
  if (stats.media) evidence.push(plural(stats.media, "media item"));
  return `${main}, with ${joined(evidence)}.`;
}

export function backupPhrase(status: BackupStatus | null, health: BackupHealth): string {
  if (status?.last && !status.last.ok) return "the last backup failed";
  if (status?.last_success) return `last backed up ${shortDate(new Date(status.last_success.time * 1000).toISOString())}`;
  return health === "success" ? "backed up" : "never backed up";
}
