// The CSV form of a report document: each block's rows, then an empty line.
// Line breaks inside a value become "; " so every record stays one line; an
// indented row starts with an empty field.
import type { ReportBlock, ReportDocument } from "./reportDocument";
import { cellText, plainText, type TextValue } from "./richText";

type CsvRow = string[];

const blanks = (...parts: (string | undefined)[]) => parts.filter((part) => part !== undefined && part !== "").join(" ");
const stars = (count: number | undefined) => "★".repeat(Math.max(0, Math.floor(count ?? 0)));
const rich = (value: TextValue | null | undefined) => plainText(value);

function blockRows(block: ReportBlock): CsvRow[] {
  switch (block.type) {
    case "table":
      return [
        ...(block.heading ? [[block.heading]] : []),
        block.columns.map((column) => column.label.replace(/:$/, "")),
        ...block.rows.flatMap((row) => [
          row.group ? [cellText(row.cells[0] ?? "", "; ")] : row.cells.map((cell) => cellText(cell, "; ")),
          ...(row.details ?? []).map((detail) => ["", blanks(detail.label, detail.text)]),
        ]),
      ];
    case "outline":
      return block.lines.map((line) => [line.prefix, rich(line.text)]);
    case "groups":
      return block.groups.flatMap((group) => [
        [group.heading],
        ...group.lines.map((line) => ["", line.label, line.stars ? stars(line.stars) : (line.text ?? "")]),
      ]);
    case "heading":
      return [[blanks(rich(block.text), rich(block.sub))]];
    case "sectionBar":
      return [[block.text, block.count ?? ""]];
    case "labelGrid":
      return [...block.rows.map((row) => [row.label, rich(row.value)]), ...(block.photo?.caption ? [["", block.photo.caption]] : [])];
    case "factGrid": {
      const header = block.header ?? {};
      const withDescription = (row: CsvRow, description: string) => (block.description ? [...row, description] : row);
      return [
        withDescription([header.fact ?? "Fact", header.date ?? "Date", "Age", header.place ?? "Place"], header.description ?? "Description"),
        ...block.rows.flatMap((row) => [
          withDescription([rich(row.fact), rich(row.date), rich(row.age), rich(row.place)], rich(row.description)),
          ...(row.notes ?? []).map((note, index) => {
            const noteStars = stars(row.noteStars?.[index]);
            return noteStars ? ["", rich(note), noteStars] : ["", rich(note)];
          }),
        ]),
      ];
    }
    case "form":
      return block.sections.flatMap((section): CsvRow[] => {
        if (section.kind === "bar") return [[section.text, section.hint ?? ""]];
        if (section.kind === "label") return [[section.label]];
        return [
          [blanks(section.number, section.sex), section.role, rich(section.name)],
          ...section.rows.map((row) => ["", row.label, rich(row.value) || (row.date ?? ""), row.place ?? ""]),
        ];
      });
    case "narrative":
      return block.items.flatMap((item): CsvRow[] => {
        switch (item.kind) {
          case "generation":
            return [[item.text]];
          case "entry":
            return [[item.number ?? "", blanks(rich(item.text), item.photo?.caption)]];
          case "paragraph":
            return [["", rich(item.text)]];
          case "label":
            return [["", item.text]];
          case "childList":
            return [
              ["", rich(item.intro)],
              ...item.children.map((child) => [
                `${child.marker ?? ""}${child.number ?? ""}`,
                child.roman ? `${child.roman}.` : "",
                blanks(rich(child.name), rich(child.text)),
              ]),
            ];
        }
      });
    case "outlineTree":
      return block.lines.map((line) => [
        ".".repeat(line.depth * 2) + (line.spouse ? "+" : (line.number ?? "")),
        blanks(rich(line.name), line.span, line.facts),
      ]);
    case "endnotes":
      return [[block.title ?? "Sources"], ...block.notes.map((note) => [String(note.number), rich(note.text)])];
    case "nameIndex":
      return [
        [block.title ?? "Index of Names"],
        ...block.groups.flatMap((group) => group.entries.map((entry) => [group.heading, blanks(entry.name, entry.span), entry.pages ?? ""])),
      ];
    case "calendarMonth":
      return [[block.title], ...[...block.entries].sort((a, b) => a.day - b.day).map((entry) => [String(entry.day), entry.text])];
    case "photoGrid":
      return [[rich(block.heading)], ...block.items.map((item) => [item.caption ?? "", item.date ?? ""])];
  }
}

function csvField(value: string): string {
  const flat = value.replace(/\r\n|\r|\n/g, "; ");
  return /[",\n]/.test(flat) ? `"${flat.replace(/"/g, '""')}"` : flat;
}

/** The document as CSV text: per block its rows and an empty line. */
export function reportCsv(document: Pick<ReportDocument, "blocks">): string {
  const lines: string[] = [];
  for (const block of document.blocks) {
    for (const row of blockRows(block)) lines.push(row.map(csvField).join(","));
    lines.push("");
  }
  return lines.join("\n");
}
