// Counts on every screen carry the digit grouping and the singular noun
// where the wording has one; a text the screen fixes keeps its noun.
import { describe, expect, it } from "vitest";
import { formatCount } from "../../../src/kit/counts";
import { countText, missingText } from "../../../src/media/workspace/mediaCollection";
import { mergedSentence } from "../../../src/migration/mergeTexts";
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
      [locateButtonText(2150), "Locate 2,150 unmapped places"],
      [relationshipsDeceasedInfo(1200, "Ann"), "1,200 relationships of Ann are now marked Deceased (Tools → Options → General)."],
      [
        mergedSentence({ individuals: 4683, families: 1570, sources: 1, media: 1002, notes: 0, errors: [] }),
        "Merged 4,683 people, 1,570 families, 1 sources, 1,002 media items and 0 notes.",
      ],
    ];
    for (const [text, expected] of cases) expect(text).toBe(expected);
  });
});
