import { describe, expect, it } from "vitest";
import {
  GUIDED_INCOMPLETE_TEXT,
  mergedFieldValues,
  missingRequiredFields,
  NOT_READY_TEXT,
  saveBlocker,
  saveCitationArgs,
  type CitationDraft,
  type SourceTemplate,
} from "../../../src/citations/citationSave";
import {
  accessDateText,
  citationLabel,
  displayedNote,
  EMPTY_GUIDANCE,
  filledStars,
  freeFormNote,
  guidanceStep,
  NO_CITATION_DETAIL,
  reviewReminders,
  type MasterSource,
} from "../../../src/citations/referenceNote";

const source: MasterSource = {
  id: 4,
  title: "Parish register of Marylebone",
  author: "Church of England",
  publisher_name: "Parish Press",
  publisher_location: "London",
  publish_date: "1815",
  repository_id: 2,
  call_number: "P89/MRY1",
  comments: null,
};
const field = (key: string, required: boolean, citation_specific = false, fallback: string | null = null) => ({
  key, label: key.toUpperCase(), field_type: "text", required, citation_specific, default: fallback, hint: null,
});
const template: SourceTemplate = {
  id: "census",
  name: "Census",
  category: "census",
  fields: [field("district", true), field("page", true, true), field("url", false, true), field("schedule", true, true, "1")],
  bibliography_format: "{title}",
  full_format: "{title}, {district}, page {page}",
  short_format: null,
};
const draft = (extra: Partial<CitationDraft> = {}): CitationDraft => ({
  id: null, sourceId: 4, page: "entry 48", text: "", includeText: false, webAddress: "", includeWeb: true, override: null,
  guidance: EMPTY_GUIDANCE, citationValues: {}, target: { kind: "fact", id: 7 }, ...extra,
});

describe("reference note", () => {
  it("joins author, title, publication, repository, detail and call number", () => {
    expect(freeFormNote(source, { ...NO_CITATION_DETAIL, page: "p. 12" }, "LMA")).toBe(
      "Church of England, Parish register of Marylebone, (London: Parish Press, 1815), LMA, p. 12, call no. P89/MRY1.",
    );
    expect(freeFormNote({ ...source, author: null, publisher_name: null, publisher_location: null, call_number: null }, NO_CITATION_DETAIL, null)).toBe(
      "Parish register of Marylebone, (1815).",
    );
  });

  it("adds the consulted version, link and original reference once each", () => {
    const guidance = { consulted: "image" as const, website: "Ancestry", accessed: "2024-03-05", original: "LMA P89/MRY1/012" };
    const detail = { ...NO_CITATION_DETAIL, webAddress: "https://example.org/r/1", includeWeb: true, guidance };
    expect(guidanceStep("Register, entry 48.", detail)).toBe(
      "Register, entry 48; digital image, Ancestry, (https://example.org/r/1 : accessed 5 March 2024); citing LMA P89/MRY1/012.",
    );
    // The link is in the template's note already: only the access date is added.
    expect(guidanceStep("Register, https://example.org/r/1, Digital Image at Ancestry!", detail)).toBe(
      "Register, https://example.org/r/1, Digital Image at Ancestry!; (accessed 5 March 2024); citing LMA P89/MRY1/012.",
    );
    expect(guidanceStep("Register.", { ...detail, guidance: { ...guidance, consulted: "original", website: "", original: "" } })).toBe(
      "Register; (https://example.org/r/1 : accessed 5 March 2024).",
    );
    expect(accessDateText(" 5 Mar 2024 ")).toBe("5 Mar 2024");
  });

  it("shows a citation's own wording first, then its template note, then the free form", () => {
    const citation = { id: 9, page_number: "p. 3", footnote: "Census, Kent, page 3." };
    expect(displayedNote({ ...citation, reference_note: "My words." }, source, null)).toBe("My words.");
    expect(displayedNote(citation, source, null)).toBe("Census, Kent, page 3.");
    expect(displayedNote({ id: 9, page_number: "p. 3" }, source, null)).toContain("p. 3, call no.");
    expect(citationLabel({ id: 9, page_number: " ", comment: "", master_source_title: "" })).toBe("Source citation #9");
    expect([0, 1, 2, 3].map(filledStars)).toEqual([0, 2, 3, 4]);
  });

  it("reminds of what is missing, in order", () => {
    expect(reviewReminders({ source: null, repositoryName: null, page: "", webAddress: "", guidance: EMPTY_GUIDANCE })).toEqual(["Choose or add a source to begin."]);
    expect(
      reviewReminders({ source: { ...source, author: null }, repositoryName: null, page: "", webAddress: "https://x.org", guidance: { ...EMPTY_GUIDANCE, consulted: "image" } }),
    ).toEqual([
      "Add the author or creating agency if known.",
      "Identify the person or entry and its page, image, or record number.",
      "Add the date you consulted this online source.",
      "Add the website name so the source remains recognizable if the URL changes.",
      "Check the original record reference: jurisdiction, collection, volume, and page.",
    ]);
    expect(reviewReminders({ source, repositoryName: "LMA", page: "p. 1", webAddress: "", guidance: EMPTY_GUIDANCE })).toEqual([]);
  });
});

describe("citation editor save rules", () => {
  it("merges citation values, shared source values and the source record", () => {
    const merged = mergedFieldValues({
      template,
      citationValues: { page: "old", schedule: "7", district: "typed before" },
      sourceValues: { district: "Kent", schedule: "2", title: "ignored" },
      source,
      repositoryName: "LMA",
      page: "12",
      text: "",
      webAddress: "https://x.org",
    });
    expect(merged).toMatchObject({ district: "Kent", schedule: "7", title: source.title, repository: "LMA", publisher_place: "London", page: "12", url: "https://x.org" });
  });

  it("counts a required field with a default as filled", () => {
    expect(missingRequiredFields(template, { page: "1" })).toEqual(["DISTRICT"]);
    expect(missingRequiredFields(template, { page: "1", district: "Kent" })).toEqual([]);
  });

  it("blocks saving until ready, complete and, on the guided tab, identified", () => {
    const context = { ready: true, template, merged: { page: "1", district: "Kent" }, guidedTab: false };
    expect(saveBlocker(draft(), { ...context, ready: false })).toBe(NOT_READY_TEXT);
    expect(saveBlocker(draft({ sourceId: null }), context)).toBe(NOT_READY_TEXT);
    expect(saveBlocker(draft(), { ...context, merged: { page: "1" } })).toBe("Complete template fields: DISTRICT.");
    expect(saveBlocker(draft(), { ...context, guidedTab: true })).toBe(GUIDED_INCOMPLETE_TEXT);
    expect(saveBlocker(draft({ guidance: { ...EMPTY_GUIDANCE, consulted: "index" } }), { ...context, guidedTab: true })).toBeNull();
    expect(saveBlocker(draft(), context)).toBeNull();
  });

  it("sends one save with trimmed texts, the target only for a new citation", () => {
    const args = saveCitationArgs(draft({ page: "  entry 48 ", text: " ", webAddress: " https://x.org ", override: "  ", citationValues: { schedule: "3" } }), template);
    expect(args).toEqual({
      id: null,
      input: { master_source_id: 4, page_number: "entry 48", comment: null, include_comment: false, target: { kind: "fact", id: 7 }, certainty: null },
      templateId: "census",
      fieldValues: { schedule: "3", url: " https://x.org " },
      extra: { web_address: "https://x.org", include_web: true, reference_note: null, guidance: null },
    });
    expect(saveCitationArgs(draft({ id: 12 }), null).input.target).toBeNull();
    expect(saveCitationArgs(draft({ id: 12 }), null).templateId).toBeNull();
  });
});
