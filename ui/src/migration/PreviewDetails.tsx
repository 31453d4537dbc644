// The parts of a migration preview both layouts show: its section, the
// file's path, size and hash, what the back end warns of and recommends, and the entries of a
// ZIP archive.
import type { ReactNode } from "react";
import { sourceFormatLabel } from "../api/helpers";
import type { ArchiveListing, MigrationPreview } from "./migrationTypes";
import { crcText } from "./migrationTexts";
import { formatCount } from "../kit/counts";

export interface PreviewSectionProps {
  preview: MigrationPreview;
  /** Shown beside the format caption. */
  badge?: ReactNode;
  children?: ReactNode;
}

/** The preview's section: its heading with the file's format caption, then its parts. */
export function PreviewSection({ preview, badge, children }: PreviewSectionProps) {
  return (
    <section className="migrate-section" aria-label="Preview: what this file contains">
      <div className="migrate-section__head">
        <h3>Preview: what this file contains</h3>
        <span className="migrate-format">{sourceFormatLabel(preview.source_format)}</span>
        {badge}
      </div>
      {children}
    </section>
  );
}

export function FileFacts({ preview }: { preview: MigrationPreview }) {
  return (
    <p className="migrate-facts">
      {preview.source_path} · {preview.file_size.toLocaleString()} bytes · SHA-256 <code>{preview.sha256}</code>
    </p>
  );
}

/** Warnings block the import when the file cannot be read. */
export function WarningsBlock({ preview }: { preview: MigrationPreview }) {
  if (preview.warnings.length === 0) return null;
  const blocking = !preview.readable;
  return (
    <div className={blocking ? "migrate-warnings is-blocking" : "migrate-warnings"} role={blocking ? "alert" : undefined}>
      <h4>{blocking ? "This file cannot be imported" : "Check before importing"}</h4>
      {preview.warnings.map((warning, index) => (
        <p key={index}>{warning}</p>
      ))}
    </div>
  );
}

export function Recommendations({ preview }: { preview: MigrationPreview }) {
  return (
    <>
      {preview.recommendations.map((recommendation, index) => (
        <p key={index} className="migrate-recommendation">
          {recommendation}
        </p>
      ))}
    </>
  );
}

export function ArchiveEntries({ listing, open }: { listing: ArchiveListing; open: boolean }) {
  return (
    <details className="migrate-archive" open={open}>
      <summary>Archive entries ({formatCount(listing.entry_count)})</summary>
      <table>
        <thead>
          <tr>
            <th scope="col">Entry</th>
            <th scope="col">Uncompressed bytes</th>
            <th scope="col">Method / CRC</th>
          </tr>
        </thead>
        <tbody>
          {listing.entries.map((entry, index) => (
            <tr key={index}>
              <td>{entry.name}</td>
              <td>{entry.uncompressed_size.toLocaleString()}</td>
              <td>
                {entry.method} / {crcText(entry.crc32)}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {listing.notes.map((note, index) => (
        <p key={index} className="hint">
          {note}
        </p>
      ))}
    </details>
  );
}
