import { describe, expect, it } from "vitest";
import { prepareReportDataset, type DatasetOptions } from "../../../src/reports/reportDataset";
import { ReportRecordLabels, visibleMedia } from "../../../src/reports/reportRecordLabel";
import type { MediaRow } from "../../../src/reports/reportSnapshot";
import { fact, snapshotOf } from "./snapshotFixture";

const birth = fact("BIRT", "1830", { place: "Leeds" });
const snapshot = () =>
  snapshotOf(
    [
      { id: 1, given: "John", surname: "Hale", facts: [birth, fact("DEAT", "1890")] },
      { id: 2, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1835"), fact("DEAT", "1900")] },
      { id: 3, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1990")] },
      { id: 4, given: "Sue", surname: "Ward", sex: "Female", facts: [fact("BIRT", "1800"), fact("DEAT", "1850")] },
    ],
    [{ id: 10, partners: [1, 2], children: [3] }],
  );

const media: MediaRow[] = [
  { id: 1, file_name: "john.jpg", caption: "John", private: false, links: [{ kind: "person", id: 1 }] },
  { id: 2, file_name: "tom.jpg", caption: null, private: false, links: [{ kind: "person", id: 1 }, { kind: "person", id: 3 }] },
  { id: 3, file_name: "loose.jpg", caption: null, private: false, links: [] },
  { id: 4, file_name: "secret.jpg", caption: null, private: true, links: [{ kind: "person", id: 1 }] },
];
const sources = [
  { id: 5, title: "Census", links: [{ kind: "fact", id: birth.id, citation_id: 50 }] },
  { id: 6, title: "Letters", links: [] },
];

function labels(options: Partial<DatasetOptions> = {}, root: number | null = null) {
  const dataset = prepareReportDataset(snapshot(), root, { includePrivate: false, privatizeLiving: true, ...options }, 2026);
  return { dataset, labels: new ReportRecordLabels(dataset, { sources, media }) };
}

describe("report record labels", () => {
  it.each([
    [{ kind: "person", id: 1 }, "John Hale"],
    [{ kind: "person", id: 3 }, null],
    [{ kind: "relationship", id: 10 }, "John Hale & Mary Ross"],
    [{ kind: "fact", id: birth.id }, "John Hale — Birth: 1830 in Leeds"],
    [{ kind: "citation", id: 50 }, "Census"],
    [{ kind: "master_source", id: 6 }, "Letters"],
    [{ kind: "media_item", id: 1 }, "John"],
    [{ kind: "media_item", id: 2 }, null],
    [{ kind: "media_item", id: 4 }, null],
    [{ kind: "repository", id: 8 }, "Repository #8"],
    [{ kind: "place", id: 9 }, "Place #9"],
  ])("labels %j as %j for the whole tree", (target, label) => expect(labels().labels.label(target)).toBe(label));

  it("requires inclusion in a scoped report where asked", () => {
    const { labels: scoped } = labels({ scope: "ancestors" }, 2);
    expect(scoped.label({ kind: "person", id: 1 })).toBe("John Hale");
    expect(scoped.label({ kind: "person", id: 1 }, true)).toBeNull();
    expect(scoped.label({ kind: "relationship", id: 10 }, true)).toBe("John Hale & Mary Ross");
    expect(scoped.label({ kind: "citation", id: 50 })).toBeNull();
    expect(scoped.label({ kind: "master_source", id: 6 })).toBeNull();
    expect(scoped.label({ kind: "place", id: 9 })).toBeNull();
  });

  it("shows media linked only to persons it may show, and unlinked media only for the whole tree without privatizing", () => {
    const whole = labels({ privatizeLiving: false });
    expect(visibleMedia(whole.labels, media, whole.dataset, false).map((item) => item.id)).toEqual([1, 2, 3]);
    const masked = labels();
    expect(visibleMedia(masked.labels, media, masked.dataset, true).map((item) => item.id)).toEqual([1]);
  });
});
