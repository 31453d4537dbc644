import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { uninstallFakeBackend, installFakeBackend } from "../../../src/api/fakeBackend";
import { ModernTopBar } from "../../../src/chrome/ModernTopBar";
import { WelcomePage } from "../../../src/chrome/WelcomePage";
import type { ShellCommand } from "../../../src/menus/menuModel";


afterEach(() => uninstallFakeBackend());

const IDS = ["tree-browser", "new", "open", "backup", "restore", "close", "view-plan", "view-tree", "view-library", "view-publish", "find", "back", "forward"];
const ENABLED_WITHOUT_TREE = new Set(["tree-browser", "new", "open", "restore"]);

function commandsWithoutTree(): Record<string, ShellCommand> {
  return Object.fromEntries(IDS.map((id) => [id, { run: vi.fn(), disabled: !ENABLED_WITHOUT_TREE.has(id) }]));
}

describe("the modern top bar", () => {
  it("reads No tree open with only the file commands that need no tree", () => {
    const commands = commandsWithoutTree();
    render(
      <ModernTopBar
        workspace="plan" subview="tree" personName={null} tree={null} themeBase="dark" theme="slate"
        commands={commands} menus={[]} menuBar={null} platform="other" paletteOpen={false} onPaletteOpen={() => {}}
      />,
    );
    const treeMenu = screen.getByRole("button", { name: "No tree open, tree menu" });
    expect(treeMenu.title).toBe("No family tree is open");
    fireEvent.click(treeMenu);
    const enabled = screen.getAllByRole("menuitem").filter((item) => !(item as HTMLButtonElement).disabled && item.getAttribute("aria-disabled") !== "true");
    expect(enabled.map((item) => item.textContent)).toEqual(["Tree Browser…", "New Tree…", "Open…", "Restore Backup…"]);
    expect(screen.getByRole("button", { name: "Theme: Slate" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Home" }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("button", { name: "Library" }).title).toBe("Library (Ctrl+3–5)");
  });

  it("opens the palette on Ctrl+K unless another dialog is open", () => {
    const onPaletteOpen = vi.fn();
    const { container } = render(
      <ModernTopBar
        workspace="research" subview="tree" personName={null} tree={null} themeBase="light" theme="system"
        commands={commandsWithoutTree()} menus={[]} menuBar={null} platform="other" paletteOpen={false} onPaletteOpen={onPaletteOpen}
      />,
    );
    expect(screen.getByRole("navigation", { name: "Breadcrumb" }).textContent).toBe("HomeResearch tasks");
    const dialog = document.createElement("dialog");
    dialog.setAttribute("open", "");
    container.appendChild(dialog);
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    expect(onPaletteOpen).not.toHaveBeenCalled();
    dialog.remove();
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    expect(onPaletteOpen).toHaveBeenCalledWith(true);
  });

  it("offers the destinations as one menu for a narrow window, with the current one checked", () => {
    const commands = { ...commandsWithoutTree(), "view-tree": { run: vi.fn(), disabled: false }, "view-library": { run: vi.fn(), disabled: false } };
    render(
      <ModernTopBar
        workspace="sources" subview="tree" personName={null} tree={null} themeBase="light" theme="system"
        commands={commands} menus={[]} menuBar={null} platform="other" paletteOpen={false} onPaletteOpen={() => {}}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Go to: Library" }));
    const entries = screen.getAllByRole("menuitemcheckbox");
    expect(entries.map((entry) => [entry.textContent, entry.getAttribute("aria-checked"), (entry as HTMLButtonElement).disabled])).toEqual([
      ["Home", "false", true],
      ["Tree", "false", false],
      ["✓Library", "true", false],
      ["Publish", "false", true],
    ]);
    fireEvent.click(screen.getByRole("menuitemcheckbox", { name: "Tree" }));
    expect(commands["view-tree"].run).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
  });

});

describe("the welcome page", () => {
  it("marks a missing recent tree and offers the ways to start", () => {
    installFakeBackend();
    const openRecent = vi.fn();
    render(
      <WelcomePage
        commands={commandsWithoutTree()}
        recentTrees={[{ path: "/t/a.qvl", name: "A", exists: true }, { path: "/t/b.qvl", name: "", exists: false }]}
        openRecent={openRecent}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: /^A/ }));
    expect(openRecent).toHaveBeenCalledWith("/t/a.qvl");
    expect((screen.getByRole("button", { name: /File not found/ }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "New tree…" }) as HTMLButtonElement).className).toBe("primary");
  });
});
