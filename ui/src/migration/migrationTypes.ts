// The answers of the migration commands, as the Migration workspace reads
// them. Only the members the workspace shows are named.
import type { MigrationSource } from "../api/helpers";
import type { TreeInfo } from "../api/windowTree";

/** The five kinds of records a migration counts. */
export interface RecordCounts {
  individuals: number;
  families: number;
  sources: number;
  media: number;
  notes: number;
}

/** What `migration_preview` found in a file, before anything is written. */
export interface MigrationPreview {
  source_path: string;
  source_format: MigrationSource;
  readable: boolean;
  records: RecordCounts | null;
  file_size: number;
  sha256: string;
  warnings: string[];
  recommendations: string[];
}

/** One file of a ZIP archive, as `archive_info` lists it. */
interface ArchiveEntry {
  name: string;
  uncompressed_size: number;
  method: number | string;
  crc32: number;
}

export interface ArchiveListing {
  entry_count: number;
  entries: ArchiveEntry[];
  notes: string[];
}

/** The answer of `migration_create`: what was imported into the new tree. */
export interface MigrationResult {
  report: {
    message: string;
    import: (RecordCounts & { errors: string[] }) | null;
  };
  validation: string;
  tree: TreeInfo;
}
