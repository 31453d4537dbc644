import { describe, expect, it, vi } from "vitest";
import type { EditedFact, EditedRelative } from "../../../src/editors/person/editedPerson";
import type { MenuButtonItem } from "../../../src/kit/MenuButton";
import { editPanelId, factMeta } from "../../../src/people/profile/ProfileEditLists";
import { fileExtension, mediaCaption } from "../../../src/people/profile/ProfileMedia";
import { addRelativeItems, moreItems, type MoreMenuActions, type MoreMenuState } from "../../../src/people/profile/profileMenus";
import { lifeYears } from "../../../src/people/profile/ProfileFamily";

type Item = Exclude<MenuButtonItem, "separator">;
const shown = (items: MenuButtonItem[]) => items.map((item) => (item === "separator" ? "—" : `${item.label}${item.disabled ? " (off)" : ""}${item.checked ? " ✓" : ""}`));

const parent = (id: number, sex: string, relationship = 1): EditedRelative => ({
  person: { id, display_name: `P${id}`, sex, birth: null, death: null },
  relationship_id: relationship,
  preferred: true,
});

describe("the profile's Add relative menu", () => {
  it.each([
    { parents: [], off: [] as string[] },
    { parents: [parent(1, "Male")], off: ["Add father…", "Add parents…"] },
    { parents: [parent(1, "Female")], off: ["Add mother…", "Add parents…"] },
    { parents: [parent(1, "Unknown"), parent(2, "Unknown")], off: ["Add father…", "Add mother…", "Add parents…"] },
  ])("greys out the parents that cannot be added ($parents.length parents)", ({ parents, off }) => {
    const added = vi.fn();
    const items = addRelativeItems(parents, added);
    expect(items.map((item) => (item === "separator" ? "—" : item.label))).toEqual([
      "Add father…",
      "Add mother…",
      "Add parents…",
      "Add spouse…",
      "Add child…",
      "—",
      "Add unrelated person…",
    ]);
    expect((items.filter((item) => item !== "separator") as Item[]).filter((item) => item.disabled).map((item) => item.label)).toEqual(off);
    (items[6] as Item).run();
    expect(added).toHaveBeenCalledWith("unrelated");
  });
});

describe("the profile's More menu", () => {
  const base: MoreMenuState = { bookmarked: false, isHome: false, readOnly: false, partner: "Anne Boleyn", spouseCount: 2, showHistory: true, withShell: true };
  const actions: MoreMenuActions = {
    toggleBookmark: () => {},
    setHome: () => {},
    editPerson: () => {},
    editRelationship: () => {},
    spouseOrder: () => {},
    toggleHistory: () => {},
    manageHistory: () => {},
    allTasks: () => {},
    print: () => {},
    deletePerson: () => {},
  };
  it("lists every item in order with the shown partner", () => {
    expect(shown(moreItems(base, actions))).toEqual([
      "Bookmark",
      "Set as home person",
      "—",
      "Edit person…",
      "Edit relationship with Anne Boleyn…",
      "Set spouse order…",
      "—",
      "Show historical events ✓",
      "Manage historical events…",
      "All research tasks…",
      "—",
      "Print…",
      "Delete person…",
    ]);
  });
  it.each([
    { change: { partner: "" }, expect: ["Edit relationship with unnamed partner…"] },
    { change: { partner: null, spouseCount: 0 }, expect: ["Edit relationship… (off)", "Set spouse order… (off)"] },
    { change: { spouseCount: 1 }, expect: ["Set spouse order… (off)"] },
    { change: { isHome: true, bookmarked: true }, expect: ["Bookmark ✓", "Set as home person (off) ✓"] },
    { change: { readOnly: true }, expect: ["Set as home person (off)", "Delete person… (off)"] },
  ])("follows the page's state: $change", ({ change, expect: lines }) => {
    const items = shown(moreItems({ ...base, ...change }, actions));
    for (const line of lines) expect(items).toContain(line);
  });
  it("leaves out the shell's items without a shell and greys out dialogs the program lacks", () => {
    const items = shown(moreItems({ ...base, withShell: false }, { ...actions, editPerson: undefined, editRelationship: undefined }));
    expect(shown(moreItems(base, { ...actions, manageHistory: undefined }))).toContain("Manage historical events… (off)");
    expect(items).not.toContain("Manage historical events…");
    expect(items).not.toContain("All research tasks…");
    expect(items).toContain("Edit person… (off)");
    expect(items).toContain("Edit relationship with Anne Boleyn… (off)");
  });
});

describe("the profile's edit rows and media", () => {
  const fact = (id: number, tag: string, extra: Partial<EditedFact> = {}): EditedFact => ({ id, owner: { kind: "person", id: 1 }, tag, name: tag, preferred: true, ...extra });
  it.each([
    { fact: fact(1, "BIRT"), facts: [fact(1, "BIRT")], meta: [] },
    { fact: fact(1, "BIRT", { citation_count: 1, media_count: 2, note_count: 1 }), facts: [fact(1, "BIRT")], meta: ["1 source", "2 media items", "1 note"] },
    { fact: { ...fact(2, "OCCU", { preferred: false, private: true }), web_link_count: 3 }, facts: [fact(1, "OCCU"), fact(2, "OCCU", { preferred: false })], meta: ["3 web links", "alternate", "private"] },
    { fact: fact(1, "OCCU", { citation_count: 2 }), facts: [fact(1, "OCCU"), fact(2, "OCCU", { preferred: false })], meta: ["2 sources", "preferred"] },
  ])("gives a fact's meta line $meta", ({ fact: one, facts, meta }) => {
    expect(factMeta(one, facts)).toEqual(meta);
  });
  it("names edit panels with only letters, digits and dashes", () => {
    expect([editPanelId(12), editPanelId("name"), editPanelId("rel-ref:4")]).toEqual(["m-edit-panel-12", "m-edit-panel-name", "m-edit-panel-rel-ref-4"]);
  });
  it.each([
    { item: { caption: "Wedding", file_name: "a/b/wed.JPG", exists: true }, captions: true, portrait: true, text: "Wedding · portrait", ext: "JPG" },
    { item: { caption: "Wedding", file_name: "a/b/wed.jpg", exists: false }, captions: false, portrait: false, text: "wed.jpg · file missing", ext: "JPG" },
    { item: { caption: null, file_name: "C:\\scans\\census.pdf", exists: true }, captions: true, portrait: false, text: "census.pdf", ext: "PDF" },
    { item: { caption: " ", file_name: "README", exists: true }, captions: true, portrait: false, text: "README", ext: "" },
  ])("captions $item.file_name as “$text”", ({ item, captions, portrait, text, ext }) => {
    expect(mediaCaption(item, captions, portrait)).toBe(text);
    expect(fileExtension(item.file_name)).toBe(ext);
  });
});

describe("the years of the Family panel", () => {
  it("keeps the era of a year before Christ", () => {
    expect(lifeYears({ birth: "100 B.C.", death: "15 MAR 44 B.C." })).toBe("100 B.C.–44 B.C.");
    expect(lifeYears({ birth: "100 B.C." })).toBe("b. 100 B.C.");
  });
});
