import { beforeAll, describe, expect, it } from "vitest";
import { defaultBook, normalizeBook, parseSavedBooks, withSavedBook, type Book, type BookItem } from "../../../src/books/book";
import { bookDefinition, NO_ASSETS, NO_VISIBLE_ITEMS, noBuiltItems } from "../../../src/books/bookDocument";
import { parseMarkup, plainMarkup } from "../../../src/books/bookMarkup";
import { bookSupplementParts, leftOutLines, withheldItems, WITHHELD_PRIVATE, WITHHELD_STORY_DRAFT } from "../../../src/books/bookPrivacy";
import { composeBook } from "../../../src/books/composeBook";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import type { ReportData } from "../../../src/reports/reportSnapshot";
import { fact, snapshotOf } from "../reports/snapshotFixture";
import { pdfText, serveFontFiles } from "../pdf/pdfFiles";

const NOW = new Date("2026-03-05T14:07:09Z");
const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

beforeAll(() => serveFontFiles());

// Ann died long ago; Bob is alive (no death, born recently); Cid is private.
const DATA: ReportData = {
  ...snapshotOf([
    { id: 1, given: "Ann", surname: "Hale", facts: [fact("BIRT", "1850"), fact("DEAT", "1920")] },
    { id: 2, given: "Bob", surname: "Hale", facts: [fact("BIRT", "1990")] },
    { id: 3, given: "Cid", surname: "Hale", facts: [fact("BIRT", "1851"), fact("DEAT", "1900")], private: true },
  ]),
  media: [
    { id: 7, file_name: "media/ann.png", caption: "Ann", private: false, links: [] },
    { id: 8, file_name: "media/secret.pdf", caption: null, private: true, links: [] },
  ],
};

const item = (extra: Partial<BookItem> & Pick<BookItem, "type">): BookItem => ({ id: `i-${Math.random()}`, title: "T", private: false, ...extra }) as BookItem;

function book(items: BookItem[], options: Partial<Book["options"]> = {}): Book {
  return { id: "book-1", name: "Hale family", options: { ...defaultReportOptions(2026), ...options }, items };
}

describe("reading stored books", () => {
  it("keeps books with a name and items, drops what cannot be an item, and makes missing ids", () => {
    const stored = JSON.stringify([
      { name: "A", items: [{ type: "text", title: "Intro", text: "Hi" }, { type: "text", title: "No text" }, { type: "blank" }, { type: "toc", title: "C", private: "yes" }] },
      { name: 5, items: [] },
      { name: "no items" },
      { id: "book-x", name: "B", items: [{ id: "s", type: "story", title: "S", rootId: 1, sections: [{ title: "t".repeat(600), text: "x".repeat(25_000) }, "junk"] }] },
      { name: "C", items: [{ type: "media", title: "M", mediaId: 0 }, { type: "media", title: "M", mediaId: 3.6, caption: "c".repeat(3_000) }, { type: "report", title: "R", definition: { name: "r", kind: "nope" } }] },
    ]);
    const books = parseSavedBooks(stored, 2026);
    expect(books.map((entry) => entry.name)).toEqual(["A", "B", "C"]);
    const [a, b, c] = books;
    expect(a!.id).toMatch(/^book-\d+-[0-9a-z]{1,7}$/);
    expect(a!.items.map((entry) => entry.type)).toEqual(["text", "toc"]);
    expect(a!.items[1]!.private).toBe(false);
    expect(a!.items[0]!.id).toMatch(/^item-\d+-/);
    const story = b!.items[0] as Extract<BookItem, { type: "story" }>;
    expect(b!.id).toBe("book-x");
    expect(story.sections).toHaveLength(1);
    expect([story.sections[0]!.title.length, story.sections[0]!.text.length]).toEqual([500, 20_000]);
    expect(c!.items).toHaveLength(1);
    expect(c!.items[0]).toMatchObject({ type: "media", mediaId: 4 });
    expect((c!.items[0] as { caption: string }).caption).toHaveLength(2_000);
    expect(parseSavedBooks("{not json")).toEqual([]);
  });

  it("holds decoration and preparer to their limits", () => {
    const read = normalizeBook({
      name: "D",
      items: [],
      decoration: { border: "wavy", backgroundMediaId: -3.2, backgroundOpacity: 0.9 },
      preparer: { name: "n".repeat(600), address: 7, phone: "p".repeat(300), email: "e", show: 0 },
    })!;
    expect(read.decoration).toEqual({ border: "none", backgroundMediaId: 0, backgroundOpacity: 0.5 });
    expect(read.preparer).toMatchObject({ address: "", email: "e", show: true });
    expect([read.preparer!.name.length, read.preparer!.phone.length]).toEqual([500, 200]);
    expect(normalizeBook({ name: "E", items: [], preparer: { show: false } })!.preparer!.show).toBe(false);
    expect(normalizeBook({ name: "F", items: [], decoration: { border: "corners", backgroundMediaId: 7.4, backgroundOpacity: 0.01 } })!.decoration).toEqual({
      border: "corners",
      backgroundMediaId: 7,
      backgroundOpacity: 0.05,
    });
  });

  it("round-trips a saved book and replaces its entry at the end", () => {
    const first = defaultBook(2026);
    expect(first.items.map((entry) => [entry.type, entry.title])).toEqual([
      ["title", "Family book"],
      ["toc", "Contents"],
    ]);
    expect(first.options.printTime).toBe(false);
    const other = { ...defaultBook(2026), id: "other" };
    const edited: Book = {
      ...first,
      name: "  ",
      items: [...first.items, item({ type: "story", rootId: 1, sections: [{ title: "Life", text: "Born." }], builtWith: { includePrivate: false, privatizeLiving: true } })],
      decoration: { border: "double", backgroundMediaId: 7, backgroundOpacity: 0.2 },
      preparer: { name: "Me", address: "1 Road\nTown", phone: "", email: "me@example.org", show: true },
    };
    const list = withSavedBook(withSavedBook([], first), other);
    const saved = withSavedBook(list, edited);
    expect(saved.map((entry) => entry.id)).toEqual(["other", first.id]);
    expect(saved[1]!.name).toBe("Family book");
    expect(parseSavedBooks(JSON.stringify(saved), 2026)).toEqual(saved);
  });
});

describe("book markup", () => {
  it.each([
    ["plain *italic* and **bold** and ***both***", "plain italic and bold and both", [["plain ", false, false], ["italic", false, true], [" and ", false, false], ["bold", true, false], [" and ", false, false], ["both", true, true]]],
    ["**bold *and italic* here**", "bold and italic here", [["bold ", true, false], ["and italic", true, true], [" here", true, false]]],
    ["*it **bi** it*", "it bi it", [["it ", false, true], ["bi", true, true], [" it", false, true]]],
    ["2 * 3 = 6", "2 * 3 = 6", [["2 * 3 = 6", false, false]]],
  ])("%s", (text, plain, runs) => {
    expect(plainMarkup(text)).toBe(plain);
    const [line] = parseMarkup(text);
    expect(line!.kind === "line" && line!.runs.map((run) => [run.text, run.bold, run.italics])).toEqual(runs);
  });

  it("reads headings, bullets and empty lines", () => {
    expect(parseMarkup("# One\n### Three\n#### Four\n- a\n* b\n\nx").map((line) => (line.kind === "heading" ? `h${line.level}` : line.kind))).toEqual([
      "h1",
      "h3",
      "line",
      "bullet",
      "bullet",
      "empty",
      "line",
    ]);
  });
});

describe("privacy", () => {
  it("withholds private items, hidden story persons, less strict drafts and hidden media, with their reasons", () => {
    const items = [
      item({ type: "text", title: "Secret", text: "x", private: true }),
      item({ type: "story", title: "Cid", rootId: 3, sections: [] }),
      item({ type: "story", title: "Ann old", rootId: 1, sections: [] }),
      item({ type: "story", title: "Ann new", rootId: 1, sections: [], builtWith: { includePrivate: false, privatizeLiving: true } }),
      item({ type: "media", title: "", mediaId: 8, caption: "" }),
      item({ type: "media", title: "Gone", mediaId: 99, caption: "" }),
      item({ type: "media", title: "Ann", mediaId: 7, caption: "" }),
    ];
    const withheld = withheldItems(book(items, { privatizeLiving: true }), DATA);
    expect(withheld.map((entry) => [entry.item.title, entry.reason])).toEqual([
      ["Secret", WITHHELD_PRIVATE],
      ["Cid", "its person is hidden by the privacy options"],
      ["Ann old", WITHHELD_STORY_DRAFT],
      ["", "the file is private or linked to hidden people"],
      ["Gone", "the file is no longer in the tree"],
    ]);
    expect(leftOutLines(withheld)[0]).toBe("Cid: its person is hidden by the privacy options");
    expect(leftOutLines(withheld)[2]).toBe("Picture or PDF: the file is private or linked to hidden people");
    expect(withheldItems(book(items, { includePrivate: true }), DATA).map((entry) => entry.item.title)).toEqual(["Gone"]);
  });

  it("names the supplement parts of the book's items", () => {
    expect(bookSupplementParts(book([item({ type: "text", text: "" })]))).toEqual([]);
    expect(bookSupplementParts(book([item({ type: "media", mediaId: 7, caption: "" })]))).toEqual(["media", "sources"]);
  });

  it("a book whose only item is private prints that it has no visible items and lists nothing left out", () => {
    const only = book([item({ type: "text", title: "Secret", text: "x", private: true })]);
    expect(leftOutLines(withheldItems(only, DATA))).toEqual([]);
    const { definition } = bookDefinition(only, DATA, NOW, noBuiltItems(), NO_ASSETS);
    expect(JSON.stringify(definition.content)).toContain(NO_VISIBLE_ITEMS);
    expect(JSON.stringify(definition.content)).not.toContain("Secret");
  });

  it("masks a living person's name in the book name and says where", () => {
    const named = { ...book([item({ type: "text", title: "Bob's page", text: "About Bob Hale." })], { privatizeLiving: true }), name: "Book of Bob Hale" };
    const { definition, title, masked } = bookDefinition(named, DATA, NOW, noBuiltItems(), NO_ASSETS);
    expect(title).toBe("Book of Living");
    expect(definition.info.title).toBe("Book of Living");
    expect(masked).toEqual([
      { place: "Book name", names: ["Bob Hale"] },
      { place: "Item 1 text", names: ["Bob Hale"] },
    ]);
    expect(JSON.stringify(definition.content)).not.toContain("Bob Hale");
  });
});

describe("composing", () => {
  it("prints the contents with the pages the second layout found", async () => {
    const items = [
      item({ id: "title", type: "title", title: "The Hales", text: "Prepared with Quorvel" }),
      item({ id: "toc", type: "toc", title: "Contents" }),
      item({ id: "one", type: "text", title: "Beginnings", text: Array.from({ length: 120 }, (_, n) => `Line ${n}`).join("\n") }),
      item({ id: "two", type: "blank", title: "Notes page" }),
      item({ id: "three", type: "report", title: "", definition: { id: "r", name: "List", kind: "individuals", rootId: null, options: defaultReportOptions(2026) } }),
      item({ id: "private", type: "text", title: "Hidden page", text: "x", private: true }),
    ];
    const composed = await composeBook(book(items), DATA, NOW, []);
    const pages = await pdfText(composed.bytes);
    const pageOf = (text: string) => pages.findIndex((page) => page.includes(text)) + 1;
    const beginnings = pageOf("Line 0");
    expect(pageOf("Line 119")).toBeGreaterThan(beginnings);
    const contents = pages[pageOf("Contents") - 1]!;
    const entry = (heading: string) => new RegExp(`${heading}\\s+(\\d+)`).exec(contents)?.[1];
    expect(entry("The Hales")).toBe("1");
    expect(entry("Beginnings")).toBe(String(beginnings));
    expect(contents).not.toContain("Notes page");
    expect(pages[pageOf("Line 119")]!.trim()).toMatch(/^Hale family\s+Page \d+ of \d+/);
    expect(Number(entry("Index of Individuals"))).toBe(pages.length);
    expect(contents).not.toContain("Hidden page");
    expect(pages.at(-1)).toMatch(/Ann\s+1850\s+1920/);
    expect(pages.join("")).not.toContain("Cid");
  }, 30_000);

  it("lays a saved report out for the book's page: each calendar month on a page of its own", async () => {
    const options = { ...defaultReportOptions(2026), orientation: "landscape" as const, calendarYear: 1900 };
    const calendar = item({ id: "cal", type: "report", title: "Birthdays", definition: { id: "c", name: "Calendar", kind: "calendar", rootId: null, options } });
    const composed = await composeBook({ ...book([calendar]), options: { ...book([calendar]).options, orientation: "landscape", footer: "The Hale family book, printed for the reunion" } }, DATA, NOW, []);
    const pages = await pdfText(composed.bytes);
    // Month n fills page n alone: none runs on to the next page.
    MONTHS.forEach((month, index) => expect(pages[index], month).toContain(`${month} 1900`));
    expect(pages.slice(12).join("")).not.toMatch(/Sunday|Monday/);
  }, 30_000);
});
