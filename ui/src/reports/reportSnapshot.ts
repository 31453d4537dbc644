// The tree's report data as `report_snapshot` answers it: every person in
// full, the couples with their facts, the citations of each fact and the
// preferred parent links, and the supplement parts merged into it. Only the
// members the report code reads are named.
import type { SnapshotName } from "./nameForms";

export interface SnapshotFactView {
  id: number;
  tag: string;
  name: string;
  date: { display?: string | null } | null;
  date_raw: string | null;
  place: string | null;
  description: string | null;
  preferred: boolean;
  private: boolean;
  /** The status of an ordinance. */
  status?: string | null;
}

interface SnapshotRelative {
  person: { id: number; sex?: string };
  relationship_id: number;
  nature: string | null;
  preferred?: boolean;
  link_private: boolean;
}

interface SnapshotNote {
  id: number;
  text: string;
  private?: boolean;
  category?: string | null;
  format?: string | null;
}

export interface SnapshotPerson {
  id: number;
  guid?: string;
  sex: string;
  private: boolean;
  names: SnapshotName[];
  facts: SnapshotFactView[];
  parents: SnapshotRelative[];
  spouses: SnapshotRelative[];
  children: SnapshotRelative[];
  notes?: SnapshotNote[];
  auto_reference: string | null;
}

export interface SnapshotCouple {
  id: number;
  person1_id: number | null;
  person2_id: number | null;
  status: string;
  nature: string;
  private: boolean;
  facts: SnapshotFactView[];
  auto_reference: string | null;
}

interface SnapshotCitation {
  fact_id: number;
  source: string | null;
  page: string | null;
  certainty: number;
}

export interface ReportSnapshot {
  people: SnapshotPerson[];
  couples: SnapshotCouple[];
  citations: SnapshotCitation[];
  preferred_parents?: { child_id: number; relationship_id: number }[];
}

/** One change of the tree's history as the `changes` supplement part lists it. */
export interface SnapshotChange {
  /** ISO, UTC. */
  timestamp: string;
  action: string;
  label: string;
  person_id: number | null;
}

interface SnapshotFactType {
  tag: string;
  name: string;
}

export interface RecordTarget {
  kind: string;
  id: number;
}

export interface RecordLink extends RecordTarget {
  citation_id?: number | null;
  private?: boolean;
  page?: string | null;
}

/** A source of the `sources` supplement part and the records linked to it. */
export interface SourceRow {
  id: number;
  title: string;
  links: RecordLink[];
  /** The bibliography entry's text, else the source's own parts. */
  bibliography?: string;
  repository?: string | null;
  category?: string | null;
}

/** A media item of the `media` supplement part and the records linked to it. */
export interface MediaRow {
  id: number;
  file_name: string;
  caption: string | null;
  private: boolean;
  links: RecordLink[];
  description?: string | null;
  date_text?: string | null;
  guid?: string;
}

/** A note of the `notes` supplement part, on any kind of record. */
export interface SupplementNote {
  id: number;
  target: { kind: string; id: number };
  category: string;
  text: string;
  private: boolean;
  format: string;
}

/** A note of a source, citation, repository or media item (`record_notes`). */
interface SupplementRecordNote {
  id: number;
  target_kind: string;
  target_id: number;
  label: string;
  text: string;
  private: boolean;
  record_private: boolean;
}

/** The snapshot merged with the supplement parts a report kind asked for. */
export interface ReportData extends ReportSnapshot {
  sources?: readonly SourceRow[];
  media?: readonly MediaRow[];
  notes?: readonly SupplementNote[];
  record_notes?: readonly SupplementRecordNote[];
  changes?: readonly SnapshotChange[];
  factTypes?: readonly SnapshotFactType[];
}
