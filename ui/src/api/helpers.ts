// Small readings of back-end values that many screens share: file kinds by
// extension, sex codes, the label of a migration source and the years of a
// historical event.

/** Files a migration can start from, with the dot. */
const MIGRATION_EXTENSIONS = [".ged", ".gedcom", ".ftm", ".ftmb"] as const;

/** Pictures a portrait can be made from, without the dot. */
const PORTRAIT_EXTENSIONS = ["jpg", "jpeg", "png", "gif", "bmp", "webp"] as const;

export function isPortraitImage(fileName: string): boolean {
  const lower = fileName.toLowerCase();
  return PORTRAIT_EXTENSIONS.some((extension) => lower.endsWith("." + extension));
}

export function isMigrationSource(fileName: string): boolean {
  const lower = fileName.toLowerCase();
  return MIGRATION_EXTENSIONS.some((extension) => lower.endsWith(extension));
}

/** The one-letter code of a sex value: "M", "F", "O", else "U". */
export function sexCode(sex: string | null | undefined): "M" | "F" | "O" | "U" {
  switch (sex) {
    case "Male":
      return "M";
    case "Female":
      return "F";
    case "Other":
      return "O";
    default:
      return "U";
  }
}

/** A migration source as `migration_preview` describes it. */
export interface MigrationSource {
  kind: string;
  version?: string | null;
}

export function sourceFormatLabel(source: MigrationSource): string {
  switch (source.kind) {
    case "gedcom":
      return "GEDCOM " + (source.version ?? "");
    case "ftm_tree":
      return "Family Tree Maker tree file";
    case "archive":
      return "ZIP archive";
    default:
      return source.kind.replaceAll("_", " ");
  }
}

/** A historical event's years: "1914–1918", or the start year alone. */
export function historicalYears(event: { start_year: number; end_year?: number | null }): string {
  const { start_year: start, end_year: end } = event;
  return end !== null && end !== undefined && end !== start ? `${start}–${end}` : String(start);
}
