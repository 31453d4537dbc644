// A workspace left for one whose screen is still loading, and shown again
// before that load is done, starts anew: the Media workspace comes back on
// its collection, read again, not on the item it had open with the list it
// had read before.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import type { TreeInfo } from "../../../src/api/windowTree";
import { AppRoot } from "../../../src/shell/AppRoot";
import { freshWindowForEachTest } from "./windowFixture";

// The Plan's screen arrives only when the test lets it, as it does late on a busy machine.
const planLoad = vi.hoisted(() => {
  let release = () => {};
  const loaded = new Promise<void>((resolve) => (release = resolve));
  return { loaded, release };
});
vi.mock("../../../src/plan/PlanView", async () => {
  await planLoad.loaded;
  return { PlanView: () => <p>The Plan</p> };
});

beforeAll(async () => {
  await Promise.all([import("../../../src/people/workspace/PeopleWorkspace"), import("../../../src/media/workspace/MediaWorkspace")]);
}, 60_000);
afterAll(() => planLoad.release());

const stats = { persons: 1, relationships: 0, marriages: 0, facts: 0, master_sources: 0, citations: 0, notes: 0, media: 1, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };
const NONE = { rotation: 0, left: 0, top: 0, right: 0, bottom: 0 };

let backend: FakeBackend;
let harbourExists = true;

function start() {
  backend = installFakeBackend({
    tree_info: () => smith,
    history_depth: () => [0, 0],
    startup_error: () => null,
    user_preferences: () => ({}),
    recent_trees: () => [],
    list_windows: () => [],
    ui_setting_get: () => null,
    ui_setting_set: () => null,
    set_native_menu: () => false,
    home_person: () => null,
    list_persons: () => [],
    existing_persons: ({ ids }) => ids,
    list_media: () => [
      { id: 1, guid: "g1", file_name: "media/harbour.txt", caption: "Harbour", description: null, date_text: null, private: false, exists: harbourExists, size: 10, uses: 0, edits: null },
    ],
    media_presentations: () => [{ id: 1, categories: [], edits: NONE }],
    media_preview: () => ({ edits: null, mime: "text/plain", bytes: [104, 105] }),
    media_usage: () => [],
    get_record_note: () => null,
    list_web_links: () => [],
    list_tasks: () => [],
  });
  render(<AppRoot />);
}

const press = (digit: string) => fireEvent.keyDown(window, { key: digit, code: `Digit${digit}`, ctrlKey: true });
const missingNotice = "1 file is missing. Their records and links are kept.";

freshWindowForEachTest();

describe("a workspace shown again while the one between is still loading", () => {
  it("shows Media on its collection, read again, so a file moved away meanwhile is missing", async () => {
    start();
    await screen.findByRole("region", { name: "People workspace" });
    press("4");
    fireEvent.doubleClick(await screen.findByTitle("Harbour — double-click or press Enter twice to open"));
    await screen.findByRole("button", { name: "‹ Back to the collection" });
    const reads = backend.callsOf("list_media").length;

    press("1");
    await screen.findByRole("region", { name: "Plan workspace" });
    harbourExists = false;
    press("4");
    await screen.findByRole("region", { name: "Media workspace" });
    await waitFor(() => expect(backend.callsOf("list_media").length).toBeGreaterThan(reads));
    expect(await screen.findByText(missingNotice)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "‹ Back to the collection" })).toBeNull();

    // The Plan, once it has come, is drawn when asked for.
    await act(async () => planLoad.release());
    press("1");
    expect(await screen.findByText("The Plan")).toBeTruthy();
  });
});
