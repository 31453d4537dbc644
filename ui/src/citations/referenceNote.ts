// How a citation reads as a reference note: the free-form note built from
// the source and the citation, the guidance step that adds how and where the
// record was consulted, the displayed note and short label of a citation,
// and the reminders shown before saving.
import { MONTH_NAMES } from "../kit/dates";

export interface MasterSource {
  id: number;
  title: string;
  author: string | null;
  publisher_name: string | null;
  publisher_location: string | null;
  publish_date: string | null;
  repository_id: number | null;
  call_number: string | null;
  comments: string | null;
}

export interface Repository {
  id: number;
  name: string;
  contact?: string | null;
  address: string | null;
  phone: string | null;
  email: string | null;
}

export type Consulted = "" | "original" | "image" | "index" | "transcription";

// A type rather than an interface so it passes as JSON to the commands.
export type CitationGuidance = {
  consulted: Consulted;
  website: string;
  accessed: string;
  original: string;
};

export const EMPTY_GUIDANCE: CitationGuidance = { consulted: "", website: "", accessed: "", original: "" };

export const CONSULTED_VERSIONS: readonly { value: Exclude<Consulted, "">; label: string }[] = [
  { value: "original", label: "Original record or published work" },
  { value: "image", label: "Digital image of a record" },
  { value: "index", label: "Database entry or index" },
  { value: "transcription", label: "Transcription or abstract" },
];

const CONSULTED_PHRASES: Readonly<Record<string, string>> = {
  image: "digital image",
  index: "database entry or index",
  transcription: "transcription or abstract",
};

/** The citation's own part of a note. */
export interface CitationDetail {
  page: string | null;
  text: string | null;
  includeText: boolean;
  webAddress: string | null;
  includeWeb: boolean;
  guidance: CitationGuidance | null;
}

export const NO_CITATION_DETAIL: CitationDetail = { page: null, text: null, includeText: false, webAddress: null, includeWeb: false, guidance: null };

const clean = (text: string | null | undefined) => (text ?? "").trim();

/** Appends "." unless the text already ends a sentence. */
function finish(text: string): string {
  return text === "" || /[.!?]$/.test(text) ? text : `${text}.`;
}

function joined(parts: readonly (string | null | undefined)[], separator: string): string {
  return parts.map(clean).filter(Boolean).join(separator);
}

export function hasGuidance(guidance: CitationGuidance | null | undefined): guidance is CitationGuidance {
  return Boolean(guidance && (guidance.consulted || guidance.website.trim() || guidance.accessed.trim() || guidance.original.trim()));
}

/** 2024-03-05 reads "5 March 2024"; any other text is used trimmed. */
export function accessDateText(text: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.trim());
  const month = match ? MONTH_NAMES[Number(match[2]) - 1] : undefined;
  if (!match || !month) return text.trim();
  return `${Number(match[3])} ${month} ${match[1]}`;
}

export function freeFormNote(source: MasterSource, detail: CitationDetail, repositoryName: string | null): string {
  const publication = joined([joined([source.publisher_location, source.publisher_name], ": "), source.publish_date], ", ");
  const guided = hasGuidance(detail.guidance);
  const parts = [
    source.author,
    source.title,
    publication ? `(${publication})` : null,
    ...(guided ? [detail.page, repositoryName] : [repositoryName, detail.page]),
    clean(source.call_number) ? `call no. ${clean(source.call_number)}` : null,
    detail.includeText ? detail.text : null,
    !guided && detail.includeWeb ? detail.webAddress : null,
  ];
  const note = finish(joined(parts, ", "));
  return guided ? guidanceStep(note, detail) : note;
}

/** Adds the consulted version, website, link, access date and original reference to a note. */
export function guidanceStep(note: string, detail: CitationDetail): string {
  const guidance = detail.guidance;
  if (!hasGuidance(guidance)) return note;
  const lower = note.toLowerCase();
  const link = detail.includeWeb ? clean(detail.webAddress) : "";
  const access = link && clean(guidance.accessed) ? `accessed ${accessDateText(guidance.accessed)}` : "";
  let linkPart = "";
  if (link && !note.includes(link)) linkPart = `(${link}${access ? ` : ${access}` : ""})`;
  else if (access && !note.includes(access)) linkPart = `(${access})`;
  const phrase = CONSULTED_PHRASES[guidance.consulted] ?? "";
  const website = clean(guidance.website);
  const middle = joined([phrase && !lower.includes(phrase) ? phrase : "", website && !lower.includes(website.toLowerCase()) ? website : "", linkPart], ", ");
  const citing = clean(guidance.original) ? `citing ${clean(guidance.original)}` : "";
  return finish(joined([note.replace(/\.$/, ""), middle, citing], "; "));
}

export interface ListedCitation {
  id: number;
  master_source_title?: string | null;
  page_number?: string | null;
  comment?: string | null;
  include_comment?: boolean;
  web_address?: string | null;
  include_web?: boolean;
  reference_note?: string | null;
  guidance?: CitationGuidance | null;
  footnote?: string | null;
  abbreviated?: string | null;
  certainty?: number | null;
}

/** The first non-empty of detail, text, source title, "Source citation #id". */
export function citationLabel(citation: ListedCitation): string {
  return clean(citation.page_number) || clean(citation.comment) || clean(citation.master_source_title) || `Source citation #${citation.id}`;
}

function detailOf(citation: ListedCitation): CitationDetail {
  return {
    page: citation.page_number ?? null,
    text: citation.comment ?? null,
    includeText: Boolean(citation.include_comment),
    webAddress: citation.web_address ?? null,
    includeWeb: Boolean(citation.include_web),
    guidance: citation.guidance ?? null,
  };
}

/** The note a citation has without the user's own wording: its template note with guidance, else the free-form note. */
export function generatedNote(citation: ListedCitation, source: MasterSource | null, repositoryName: string | null): string {
  if (clean(citation.footnote)) return guidanceStep(clean(citation.footnote), detailOf(citation));
  return source ? freeFormNote(source, detailOf(citation), repositoryName) : "";
}

/** The note a citation shows: its own wording, else the generated one, else its short label. */
export function displayedNote(citation: ListedCitation, source: MasterSource | null, repositoryName: string | null): string {
  return clean(citation.reference_note) || generatedNote(citation, source, repositoryName) || citationLabel(citation);
}

export const CERTAINTY_LABELS = ["Not rated", "Questionable", "Secondary evidence", "Direct and primary evidence"] as const;

export function certaintyLabel(level: number | null | undefined): string {
  return CERTAINTY_LABELS[level ?? 0] ?? CERTAINTY_LABELS[0];
}

/** Filled stars of a rating: none for "Not rated", else level + 1, at most 4. */
export function filledStars(level: number | null | undefined): number {
  const value = level ?? 0;
  return value <= 0 ? 0 : Math.min(value + 1, 4);
}

export interface ReminderInput {
  source: MasterSource | null;
  repositoryName: string | null;
  page: string;
  webAddress: string;
  guidance: CitationGuidance;
}

export function reviewReminders(input: ReminderInput): string[] {
  const { source, guidance } = input;
  if (!source) return ["Choose or add a source to begin."];
  const web = clean(input.webAddress);
  const reminders: string[] = [];
  if (!clean(source.author)) reminders.push("Add the author or creating agency if known.");
  if (!clean(source.publish_date)) reminders.push("Check the source date; include the record date in the specific record field if needed.");
  if (!clean(input.page)) reminders.push("Identify the person or entry and its page, image, or record number.");
  if (!clean(input.repositoryName) && !clean(guidance.website) && !web) reminders.push("Record the archive, library, website, or current holder.");
  if (web && !clean(guidance.accessed)) reminders.push("Add the date you consulted this online source.");
  if (web && !clean(guidance.website)) reminders.push("Add the website name so the source remains recognizable if the URL changes.");
  if (guidance.consulted === "image" && !clean(guidance.original))
    reminders.push("Check the original record reference: jurisdiction, collection, volume, and page.");
  return reminders;
}

export const REMINDERS_DONE = "The basic details are present. Check names, dates, and record references against the source.";
