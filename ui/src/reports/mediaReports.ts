// The media reports: the usage list of every visible item, the photo album
// of the primary person and the sheet of one item with what it is linked
// to. Only links the report may show are listed or counted.
import { formatDate } from "../kit/dates";
import { dateAndPlace, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, compareText, prepareReportDataset, type ReportPerson } from "./reportDataset";
import type { ReportBlock, ReportPicture, TableRow } from "./reportDocument";
import { ReportRecordLabels, visibleMedia } from "./reportRecordLabel";
import type { ReportOptions } from "./reportOptions";
import type { MediaRow, RecordLink, ReportData, SnapshotFactView } from "./reportSnapshot";
import { bandTable, groupRow, type ColumnSpec } from "./reportTables";
import { bold, italic, muted, type ReportCell } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const IMAGE_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff"]);

const extensionOf = (fileName: string) => /\.([^./\\]+)$/.exec(fileName)?.[1]?.toLowerCase() ?? "";
const isImageFile = (fileName: string) => IMAGE_EXTENSIONS.has(extensionOf(fileName));

export const mediaTitle = (item: Pick<MediaRow, "caption" | "file_name">) => (item.caption ?? "").trim() || item.file_name;

/** A long file name kept to 48 characters around "…". */
function shortFileName(fileName: string): string {
  return fileName.length <= 48 ? fileName : `${fileName.slice(0, 24)}…${fileName.slice(-23)}`;
}

const pictureOf = (item: MediaRow): ReportPicture => ({ id: item.id, guid: item.guid ?? "" });
const dateOf = (item: MediaRow) => ((item.date_text ?? "").trim() === "" ? "" : formatDate(item.date_text!.trim()));

type MediaInput = Pick<BuildInput, "data" | "dataset" | "options">;

interface MediaContext {
  labels: ReportRecordLabels;
  media: MediaRow[];
  /** The links of an item the report may show, with their labels. */
  linksOf: (item: MediaRow) => { link: RecordLink; label: string }[];
}

function mediaContext(input: MediaInput): MediaContext {
  const { data, dataset, options } = input;
  const labels = new ReportRecordLabels(dataset, { sources: data.sources ?? [], media: data.media ?? [] });
  const media = visibleMedia(labels, data.media ?? [], dataset, options.privatizeLiving);
  const linksOf = (item: MediaRow) =>
    item.links
      .filter((link) => dataset.includePrivate || !link.private)
      .flatMap((link) => {
        const label = labels.label(link);
        return label === null ? [] : [{ link, label }];
      });
  return { labels, media, linksOf };
}

/** The media items a report with these options may show (the Media Item Report's choice of item). */
export function reportVisibleMedia(data: ReportData, rootId: number | null, options: ReportOptions, thisYear: number): MediaRow[] {
  const choices = { includePrivate: options.includePrivate, privatizeLiving: options.privatizeLiving, scope: options.scope, nameFilter: options.nameFilter };
  const dataset = prepareReportDataset(data, rootId, choices, thisYear);
  return mediaContext({ data, dataset, options }).media;
}

export function buildMediaUsage(input: BuildInput): BuiltContent {
  const { kindId, options } = input;
  const { media, linksOf } = mediaContext(input);
  const row = (item: MediaRow): TableRow => {
    const description = (item.description ?? "").trim();
    const title: ReportCell = description ? { text: [bold(mediaTitle(item))], sub: description } : { text: [bold(mediaTitle(item))] };
    const links = linksOf(item).map(({ label }) => label);
    return {
      cells: [isImageFile(item.file_name) ? { picture: pictureOf(item) } : "", title, links.join("\n"), dateOf(item), { text: [muted(shortFileName(item.file_name))] }],
    };
  };
  const byTitle = (a: MediaRow, b: MediaRow) => compareText(mediaTitle(a), mediaTitle(b)) || a.id - b.id;
  const linked = media.filter((item) => linksOf(item).length > 0).sort(byTitle);
  const unlinked = media.filter((item) => linksOf(item).length === 0).sort(byTitle);
  const rows = [...linked.map(row), ...(unlinked.length > 0 ? [groupRow("Unlinked media", unlinked.length), ...unlinked.map(row)] : [])];
  const specs: ColumnSpec[] = [
    ["Image", "54pt"],
    ["Media item", "30%"],
    ["Linked to", "30%"],
    ["Date", "12%"],
    ["File", "1fr"],
  ];
  return { blocks: [bandTable(kindId, options, specs, rows, "solid")] };
}

export function buildPhotoAlbum(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const person = rootId === null ? undefined : dataset.people.get(rootId);
  if (!person || person.masked || person.hidden) return { blocks: [] };
  const { media, linksOf } = mediaContext(input);
  const photos = media.filter(
    (item) => isImageFile(item.file_name) && linksOf(item).some(({ link }) => link.kind === "person" && link.id === person.id),
  );
  const event = (prefix: string, fact: SnapshotFactView | undefined) => {
    const text = fact ? dateAndPlace(factDateDisplay(fact), fact.place) : "";
    return text ? `${prefix}${text}` : "";
  };
  const marriage = dataset
    .couplesOf(person.id)
    .map((couple) => preferredFact(couple.facts, "MARR"))
    .find((fact) => fact !== undefined && ((fact.date_raw ?? "").trim() !== "" || (fact.place ?? "").trim() !== ""));
  const strip = [event("b. ", preferredFact(person.facts, "BIRT")), event("m. ", marriage), event("d. ", preferredFact(person.facts, "DEAT"))]
    .filter((part) => part !== "")
    .join("  ·  ");
  const block: ReportBlock = {
    type: "photoGrid",
    personId: person.id,
    perRow: Number(options.albumPerRow),
    heading: [person.name, " ", muted(reportLifeSpan(person))],
    items: photos.map((item) => {
      const caption = (item.caption ?? "").trim();
      const date = dateOf(item);
      return { picture: pictureOf(item), ...(caption ? { caption } : {}), ...(date ? { date } : {}) };
    }),
  };
  if (strip) block.strip = strip;
  return { blocks: [block] };
}

const LINK_KINDS: Record<string, string> = {
  person: "Person",
  fact: "Fact",
  relationship: "Relationship",
  citation: "Source citation",
  master_source: "Source",
  repository: "Repository",
  place: "Place",
  media_item: "Media",
};

const linkKindName = (kind: string) => LINK_KINDS[kind] ?? kind.replaceAll("_", " ").replace(/^./, (first) => first.toUpperCase());

export function buildMediaItem(input: BuildInput): BuiltContent {
  const { kindId, options } = input;
  const { media, linksOf } = mediaContext(input);
  const item = options.mediaId === 0 ? media[0] : media.find((candidate) => candidate.id === options.mediaId);
  if (!item) return { blocks: [] };
  const title = mediaTitle(item);
  const blocks: ReportBlock[] = [
    isImageFile(item.file_name)
      ? { type: "photoGrid", heading: title, perRow: 2, items: [{ picture: pictureOf(item) }] }
      : { type: "heading", level: 2, text: title },
  ];
  const facts: [string, string][] = [
    ["Caption", (item.caption ?? "").trim()],
    ["Date", dateOf(item)],
    ["Description", (item.description ?? "").trim()],
    ["File", item.file_name],
    ["Type", extensionOf(item.file_name).toUpperCase()],
  ];
  blocks.push({ type: "labelGrid", compact: true, labelWidth: 18, rows: facts.filter(([, value]) => value !== "").map(([label, value]) => ({ label, value })) });
  const links = linksOf(item);
  blocks.push({ type: "sectionBar", text: "Used by", count: String(links.length) });
  if (links.length === 0) blocks.push({ type: "narrative", items: [{ kind: "paragraph", text: [italic("Not linked to any record", { muted: true })] }] });
  else {
    const specs: ColumnSpec[] = [
      ["Linked to", "75%"],
      ["Kind", "25%"],
    ];
    blocks.push(bandTable(kindId, options, specs, links.map(({ link, label }) => ({ cells: [label, linkKindName(link.kind)] }))));
  }
  return { blocks };
}

const PHOTO_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "bmp", "webp"]);

/** The visible media linked to the person, in stored order. */
export function personMedia(input: MediaInput, person: ReportPerson): MediaRow[] {
  const { media, linksOf } = mediaContext(input);
  return media.filter((item) => linksOf(item).some(({ link }) => link.kind === "person" && link.id === person.id));
}

/** The first photo among the visible media linked to the person, with its caption. */
export function personPhoto(input: MediaInput, person: ReportPerson): ReportPicture | null {
  const item = personMedia(input, person).find((candidate) => PHOTO_EXTENSIONS.has(extensionOf(candidate.file_name)));
  if (!item) return null;
  const caption = (item.caption ?? "").trim();
  return caption ? { ...pictureOf(item), caption } : pictureOf(item);
}

/** The date display of an item's date text ("" without one). */
export const mediaDate = (item: MediaRow) => dateOf(item);
