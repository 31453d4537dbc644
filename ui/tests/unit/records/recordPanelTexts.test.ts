import { describe, expect, it } from "vitest";
import { deleteTaskQuestion, deleteWebLinkQuestion, tasksEmptyHint, webLinksEmptyHint } from "../../../src/records/recordPanelTexts";
import { relationshipsDeceasedInfo } from "../../../src/editors/deathSaveInfo";

describe("record panel texts", () => {
  it("name the record in the empty hints", () => {
    expect(webLinksEmptyHint("media_item")).toEqual({
      title: "Media item web links",
      text: "Type a name and web address above and click New to add a link to this media item.",
    });
    expect(tasksEmptyHint("master_source", true).text).toBe("Every task on this source is completed. Tick Show completed to see them.");
    expect(tasksEmptyHint("weird", false)).toEqual({ title: "Record tasks", text: "Type a task above and click New to add it to this record." });
  });

  it("ask before deleting, naming what goes", () => {
    expect(deleteWebLinkQuestion({ title: "", url: "https://example.org" })).toBe("Delete the web link “https://example.org”? You can undo this with Ctrl+Z.");
    expect(deleteTaskQuestion("Find the will")).toBe("Delete this research task?\n\nFind the will\n\nYou can undo this with Ctrl+Z.");
  });

  it("tell which couples a death marked deceased", () => {
    expect(relationshipsDeceasedInfo(1, "John Smith")).toBe("One relationship of John Smith is now marked Deceased (Tools → Options → General).");
    expect(relationshipsDeceasedInfo(2, "")).toBe("2 relationships of this person are now marked Deceased (Tools → Options → General).");
  });
});
