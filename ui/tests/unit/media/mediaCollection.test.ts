// The collection's rules: kinds by extension, the filters and their order,
// grouping, slideshow timing and the crop fields' percentages.
import { describe, expect, it } from "vitest";
import {
  categoriesOf,
  countText,
  cropFraction,
  filterMedia,
  gridRows,
  groupMedia,
  kindOf,
  missingText,
  NO_FILTERS,
  noPreviewText,
  slideSeconds,
  slidesOf,
  wrapSlide,
  type LibraryItem,
  type Presentation,
} from "../../../src/media/workspace/mediaCollection";
import { cropEditsError, NO_EDITS } from "../../../src/persons/portraitThumbnails";

const item = (id: number, file_name: string, more: Partial<LibraryItem> = {}): LibraryItem => ({
  id,
  guid: `g${id}`,
  file_name,
  caption: null,
  description: null,
  date_text: null,
  private: false,
  exists: true,
  size: 2048,
  uses: 1,
  edits: null,
  ...more,
});

const ITEMS = [
  item(1, "media/wedding.JPG", { caption: "Wedding day", uses: 0 }),
  item(2, "media/scan.tiff"),
  item(3, "/old/letters/letter.pdf", { exists: false }),
  item(4, "media/voice.mp3"),
];
const PRESENTATIONS = new Map<number, Presentation>([
  [1, { id: 1, categories: ["Family", "Events"], edits: NO_EDITS }],
  [2, { id: 2, categories: ["Family"], edits: NO_EDITS }],
]);
const ids = (items: LibraryItem[]) => items.map((each) => each.id);

describe("the media collection", () => {
  it.each([
    ["a.JPEG", "Photos"],
    ["b.tif", "Photos"],
    ["c.heic", "Photos"],
    ["d.wav", "Audio"],
    ["e.mp4", "Video"],
    ["f.docx", "Documents"],
    ["no-extension", "Documents"],
    ["folder.v2/readme", "Documents"],
  ])("calls %s a file of %s", (name, kind) => expect(kindOf(name)).toBe(kind));

  it.each([
    [{ type: "Unlinked" as const }, [1]],
    [{ type: "Photos" as const }, [1, 2]],
    [{ type: "Documents" as const }, [3]],
    [{ missingOnly: true }, [3]],
    [{ missingOnly: true, type: "Photos" as const }, []],
    [{ category: "Family" }, [1, 2]],
    [{ category: "Events", type: "Photos" as const }, [1]],
    [{ find: "WEDDING" }, [1]],
    [{ find: "letters/" }, [3]],
    [{ find: "day media/wed" }, [1]],
  ])("filters by %j", (change, expected) => {
    expect(ids(filterMedia(ITEMS, PRESENTATIONS, { ...NO_FILTERS, ...change }))).toEqual(expected);
  });

  it("groups by type, category and usage, sorted by name", () => {
    const named = (grouping: Parameters<typeof groupMedia>[1]) => groupMedia(ITEMS, grouping, PRESENTATIONS).map((group) => [group.name, ids(group.items)]);
    expect(named("Type")).toEqual([
      ["Audio", [4]],
      ["Documents", [3]],
      ["Photos", [1, 2]],
    ]);
    expect(named("Category")).toEqual([
      ["Family", [2]],
      ["Family, Events", [1]],
      ["Uncategorized", [3, 4]],
    ]);
    expect(named("Usage")).toEqual([
      ["Linked", [2, 3, 4]],
      ["Unlinked", [1]],
    ]);
    expect(named("None")).toEqual([["All media", [1, 2, 3, 4]]]);
  });

  it("lays groups out in rows of whole tiles, each group after its heading", () => {
    const rows = gridRows(groupMedia(ITEMS, "Type", PRESENTATIONS), 1, true).map((row) => (row.kind === "head" ? `${row.name} ${row.count}` : ids(row.items).join(",")));
    expect(rows).toEqual(["Audio 1", "4", "Documents 1", "3", "Photos 2", "1", "2"]);
    expect(gridRows(groupMedia(ITEMS, "None", PRESENTATIONS), 3, false).map((row) => row.kind === "tiles" && ids(row.items))).toEqual([[1, 2, 3], [4]]);
  });

  it("shows only present photos that can be drawn as slides", () => {
    expect(ids(slidesOf(ITEMS))).toEqual([1]);
  });

  it.each([
    ["0", 5],
    ["", 5],
    ["abc", 5],
    ["-3", 5],
    ["90", 60],
    ["1", 1],
    ["12", 12],
  ])("reads %j seconds per slide as %d", (text, seconds) => expect(slideSeconds(text)).toBe(seconds));

  it("wraps the slides at both ends", () => {
    expect([wrapSlide(0, -1, 3), wrapSlide(2, 1, 3), wrapSlide(1, 1, 3), wrapSlide(0, 1, 0)]).toEqual([2, 0, 2, 0]);
  });

  it("words the count, missing and no-preview lines", () => {
    expect([countText(1, 1, false), countText(2, 9, true), missingText(1), missingText(3)]).toEqual(["1 item", "2 items of 9", "1 file is missing.", "3 files are missing."]);
    expect([noPreviewText("media/scan.tiff"), noPreviewText("media/README")]).toEqual(["No preview for TIFF files", "No preview"]);
  });

  it("splits categories into trimmed lines and checks crop margins", () => {
    expect(categoriesOf("  Family \n\n Weddings\n \n")).toEqual(["Family", "Weddings"]);
    expect(cropFraction("25")).toBe(0.25);
    expect(cropEditsError({ ...NO_EDITS, left: cropFraction("60"), right: cropFraction("40") })).toMatch(/^Each crop must be 0–99%/);
    expect(cropEditsError({ ...NO_EDITS, top: cropFraction("x") })).not.toBeNull();
    expect(cropEditsError({ ...NO_EDITS, rotation: 270, top: 0.5, bottom: 0.49 })).toBeNull();
  });
});
