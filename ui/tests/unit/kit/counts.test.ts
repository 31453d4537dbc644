// Counts on every screen carry the digit grouping and the noun that agrees
// with the number: "1 person", "2 people".
import { describe, expect, it } from "vitest";
import { formatCount } from "../../../src/kit/counts";
import { countText, missingText } from "../../../src/media/workspace/mediaCollection";
import { mergedSentence } from "../../../src/migration/mergeTexts";
import { exportedLine, previewLine } from "../../../src/export/gedcomExport";
import { locateButtonText } from "../../../src/places/bulkLocate";
import { relationshipsDeceasedInfo } from "../../../src/editors/deathSaveInfo";

describe("counts in texts", () => {
  it("groups the digits of every count", () => {
    const cases: [string, string][] = [
      [formatCount(4683), "4,683"],
      [formatCount(999), "999"],
      [countText(4683, 12040, true), "4,683 items of 12,040"],
      [countText(1, 1, false), "1 item"],
      [missingText(1204), "1,204 files are missing."],
      [locateButtonText(1), "Locate 1 unmapped place"],
      [previewLine({ individuals: 1, families: 1, sources: 1 }), "Will export 1 person, 1 family and 1 source."],
      [exportedLine({ individuals: 1, families: 0, sources: 0, path: "/t/a.ged" }, "/t/a.ged"), "Exported 1 person and 0 families to /t/a.ged."],
      [locateButtonText(2150), "Locate 2,150 unmapped places"],
      [relationshipsDeceasedInfo(1200, "Ann"), "1,200 relationships of Ann are now marked Deceased (Tools → Options → General)."],
      [
        mergedSentence({ individuals: 1, families: 1, sources: 2, media: 1, notes: 1, errors: [] }),
        "Merged 1 person, 1 family, 2 sources, 1 media item and 1 note.",
      ],
      [
        mergedSentence({ individuals: 4683, families: 1570, sources: 1, media: 1002, notes: 0, errors: [] }),
        "Merged 4,683 people, 1,570 families, 1 source, 1,002 media items and 0 notes.",
      ],
    ];
    for (const [text, expected] of cases) expect(text).toBe(expected);
  });
});
