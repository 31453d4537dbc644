import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import type { TreeInfo } from "../../../src/api/windowTree";
import { PlanView } from "../../../src/plan/PlanView";
import { setPreferences } from "../../../src/prefs/store";
import { autoBackupStatusText, backupHealth, backupRecordText, treeSummary, unverifiedText } from "../../../src/treeFiles/planTexts";


afterEach(() => uninstallFakeBackend());

const stats = { persons: 3, relationships: 1, marriages: 1, facts: 12, master_sources: 2, citations: 5, notes: 0, media: 0, places: 4, tasks: 0 };
const tree: TreeInfo = { path: "/trees/smith.qvl", name: "Smith family", tree_id: "t1", privatized: false, stats };

function changes(count: number) {
  return Array.from({ length: count }, (_, index) => ({
    id: count - index,
    timestamp: "2026-03-01 10:00:00",
    action: index === 0 ? "undo" : "edit",
    label: index === 1 ? "" : "Edit fact",
    person_id: index === 0 ? 7 : null,
    person_name: index === 0 ? "Ada Smith" : null,
  }));
}

function planBackend(overrides: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return installFakeBackend({
    home_person: () => null,
    tree_file_info: () => ({ path: tree.path, size: 2_097_152, created_at: "2026-01-02 08:00:00", modified_at: "2026-03-01 10:00:00" }),
    backup_status: () => {
      throw "backup_status is not available yet";
    },
    document_paths: () => ({ folder: "/trees", media: "/trees/media", backup: "", export: "" }),
    list_tasks: () => [],
    change_log: (args) => changes(Math.min(args.limit as number, 60)),
    get_person: () => ({ id: 7, names: [{ kind: "birth", given: "Ada", surname: "Smith", preferred: true }], facts: [] }),
    ...overrides,
  });
}

describe("the Plan page of an open tree", () => {
  it("sums the tree up, shows the change log, and the text of a missing back end", async () => {
    const backend = planBackend();
    const onFileAction = vi.fn();
    render(<PlanView tree={tree} revision={1} onFileAction={onFileAction} onPerson={() => {}} selectedPersonId={7} personName="Ada Smith" recentPeople={[{ id: 7, name: "Ada Smith" }]} />);
    expect(screen.getByRole("heading", { name: "Smith family" })).toBeTruthy();
    expect(screen.getByText(/^3 people, 1 marriage and 12 facts, with 2 sources, 5 citations and 4 places\./)).toBeTruthy();
    expect((await screen.findByRole("alert")).textContent).toBe("backup_status is not available yet");
    expect(await screen.findByText("Undid: Edit fact")).toBeTruthy();
    expect(screen.getAllByRole("listitem").filter((item) => item.closest("[aria-label='Recent changes']"))).toHaveLength(6);
    expect(backend.callsOf("change_log")[0]).toEqual({ limit: 51, offset: 0, treePath: tree.path });
    expect(screen.getByText("Edit")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Show older changes" })).toBeNull();
    expect(screen.getAllByRole("button", { name: "Ada Smith" })).toHaveLength(2);

    fireEvent.click(screen.getByRole("button", { name: "Show all" }));
    expect(screen.getByRole("button", { name: "Show older changes" })).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox", { name: "Filter changes" }), { target: { value: "zz" } });
    expect(screen.getByText("No changes match “zz”.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show older changes" }));
    await waitFor(() => expect(backend.callsOf("change_log").at(-1)).toEqual({ limit: 101, offset: 0, treePath: tree.path }));

    fireEvent.click(screen.getByRole("button", { name: "Save As…" }));
    expect(onFileAction).toHaveBeenCalledWith("save-as");
  });

  it("backs up now and says where", async () => {
    const now = Math.floor(Date.now() / 1000);
    const record = { time: now, ok: true, kind: "manual", reason: "", path: "/trees/backups/smith.qvlb", error: "", pruned: 0 };
    let status = { prefs: { enabled: true, on_close: true, interval_minutes: 0, after_edits: 25, keep: 5 }, folder: "/trees/backups", last: null as unknown, last_success: null as unknown, auto_backups: [], unverified_backups: [] };
    const backend = planBackend({
      backup_status: () => status,
      auto_backup_now: () => {
        status = { ...status, last: record, last_success: record };
        return record;
      },
      change_log: () => [],
    });
    render(<PlanView tree={tree} revision={1} onFileAction={() => {}} />);
    expect(await screen.findByText("Never backed up.")).toBeTruthy();
    expect(screen.getByText("Automatic backups: when the tree is closed, after 25 changes; keeping 5.")).toBeTruthy();
    expect(screen.getByText("No changes yet. Edits you make to this tree are listed here.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back up now" }));
    expect(await screen.findByText("Backed up to /trees/backups/smith.qvlb")).toBeTruthy();
    await waitFor(() => expect(backend.callsOf("backup_status")).toHaveLength(2));
    expect(await screen.findByText(/^Backup .+\.$/)).toBeTruthy();
  });
});

describe("the classic Plan page", () => {
  it("opens on Current Tree with the tree's figures, and New Tree lists the recent trees", async () => {
    const backend = planBackend({ recent_trees: () => [], set_user_preferences: () => null });
    await setPreferences({ "general.interface": "classic" });
    try {
      render(<PlanView tree={tree} revision={1} onFileAction={() => {}} />);
      expect(screen.getByRole("tab", { name: "Current Tree" }).getAttribute("aria-selected")).toBe("true");
      expect(screen.getByRole("heading", { name: "About This Family Tree" })).toBeTruthy();
      expect(await screen.findByText("2.0 MB")).toBeTruthy();
      expect((await screen.findByRole("alert", {}, { timeout: 5000 })).textContent).toBe("backup_status is not available yet");
      fireEvent.click(screen.getByRole("tab", { name: "Change Log" }));
      expect(await screen.findByRole("table", { name: "Change log" })).toBeTruthy();
      fireEvent.click(screen.getByRole("tab", { name: "New Tree" }));
      expect(await screen.findByText("Opened trees appear here.")).toBeTruthy();
      expect(backend.callsOf("recent_trees")).toHaveLength(1);
    } finally {
      await setPreferences({ "general.interface": "modern" });
    }
  });
});

describe("the home person", () => {
  it("is chosen in its dialog, saved with the tree and asked again", async () => {
    let home: number | null = null;
    const backend = planBackend({
      home_person: () => home,
      list_persons: () => [{ id: 7, display_name: "Ada Smith" }],
      ui_setting_set: (args) => {
        home = Number(args.value);
        return null;
      },
      change_log: () => [],
    });
    render(<PlanView tree={tree} revision={1} onFileAction={() => {}} onPerson={() => {}} />);
    fireEvent.click(await screen.findByRole("button", { name: "Change…" }));
    const ok = screen.getByRole("button", { name: "OK" }) as HTMLButtonElement;
    expect(ok.disabled).toBe(true);
    await screen.findByRole("option", { name: "Ada Smith" });
    fireEvent.change(screen.getByRole("combobox", { name: "Choose person" }), { target: { value: "person:7" } });
    fireEvent.click(ok);
    expect(await screen.findByRole("button", { name: "Go to the home person, Ada Smith" })).toBeTruthy();
    expect(backend.callsOf("ui_setting_set")).toEqual([{ name: "home_person", value: "7" }]);
  });
});

describe("the Plan page's wording", () => {
  it("judges backup health by the last attempt and the age of the last success", () => {
    const now = 1_000_000_000;
    const at = (hours: number, ok = true) => ({ time: now - hours * 3600, ok, kind: "auto", reason: "", path: "", error: "", pruned: 0 });
    expect(backupHealth({ last: at(1, false), last_success: at(2) }, now)).toBe("danger");
    expect(backupHealth({ last: at(144), last_success: at(144) }, now)).toBe("success");
    expect(backupHealth({ last: at(192), last_success: at(192) }, now)).toBe("warning");
    expect(backupHealth({ last: null, last_success: null }, now)).toBe("warning");
    expect(backupRecordText(null)).toBe("No backup yet");
    expect(backupRecordText({ ...at(1, false), error: "disk full" })).toMatch(/^Automatic backup failed .+: disk full$/);
    expect(autoBackupStatusText(at(0))).toBe("Automatic backup saved");
    expect(autoBackupStatusText({ ...at(0, false), error: "No space left on device" })).toMatch(/^Automatic backup failed .+: No space left on device$/);
  });

  it("words unverified backups and an empty tree", () => {
    expect(unverifiedText([{ path: "a", reason: "the file is locked." }])).toBe(
      "1 automatic backup could not be verified and was kept; it will be checked again. The file is locked.",
    );
    expect(unverifiedText([{ path: "a", reason: "x" }, { path: "b", reason: "y" }])).toMatch(/^2 automatic backups could not be verified and were kept; they will/);
    expect(treeSummary({ ...stats, persons: 0 })).toBe("No one has been added to this tree yet.");
    expect(treeSummary({ ...stats, persons: 1, marriages: 0, places: 0, media: 2 })).toBe("1 person, 0 marriages and 12 facts, with 2 sources, 5 citations and 2 media items.");
  });
});
