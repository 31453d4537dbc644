import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { TreeBrowserDialog } from "../../../src/plan/TreeBrowserDialog";
import { treeBrowserRows, type TreeBrowserEntry } from "../../../src/plan/treeBrowserRows";


afterEach(() => uninstallFakeBackend());

const entry = (name: string, more: Partial<TreeBrowserEntry> = {}): TreeBrowserEntry => ({
  path: `/trees/${name}.qvl`,
  name,
  folder: "/trees",
  exists: true,
  size: 2048,
  modified: 1_700_000_000,
  opened_at: 1_700_000_000,
  recent: true,
  open: false,
  ...more,
});

describe("the tree browser", () => {
  it("keeps the back end's order of recent trees and sorts the others", () => {
    const list = [entry("b", { size: 10, opened_at: 1 }), entry("a", { size: null, opened_at: 5 }), entry("c", { recent: false, size: 30, opened_at: null, modified: 3 })];
    expect(treeBrowserRows(list, "recent", "", "opened").map((row) => row.name)).toEqual(["b", "a"]);
    expect(treeBrowserRows(list, "all", "", "opened").map((row) => row.name)).toEqual(["a", "c", "b"]);
    expect(treeBrowserRows(list, "all", "", "size").map((row) => row.name)).toEqual(["c", "b", "a"]);
    expect(treeBrowserRows(list, "all", "TREES/C", "name").map((row) => row.name)).toEqual(["c"]);
  });

  it("removes a missing recent tree but neither opens nor reveals it, and opens a present one", async () => {
    const backend = installFakeBackend({
      tree_browser: () => ({ entries: [entry("Gone", { exists: false }), entry("Smith")], folder: "/trees", problems: [] }),
      remove_recent_tree: () => null,
      open_tree: () => ({ path: "/trees/Smith.qvl", name: "Smith" }),
    });
    const onOpened = vi.fn();
    render(<TreeBrowserDialog onClose={() => {}} onNewTree={() => {}} onOpened={onOpened} />);
    const table = await screen.findByRole("table", { name: "Trees" });
    fireEvent.click(within(table).getByText("Gone"));
    expect(within(table).getByText("File not found")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Open Tree" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Show in Files" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Remove from Recent" }));
    await waitFor(() => expect(backend.callsOf("remove_recent_tree")).toEqual([{ path: "/trees/Gone.qvl" }]));

    fireEvent.doubleClick(within(table).getByText("Smith"));
    await waitFor(() => expect(onOpened).toHaveBeenCalledWith({ path: "/trees/Smith.qvl", name: "Smith" }));
  });

  it("shows the text of a back end that lacks the listing", async () => {
    installFakeBackend({ tree_browser: () => Promise.reject("tree_browser is not available yet") });
    render(<TreeBrowserDialog onClose={() => {}} onNewTree={() => {}} onOpened={() => {}} />);
    expect((await screen.findByRole("alert")).textContent).toBe("tree_browser is not available yet");
  });
});
