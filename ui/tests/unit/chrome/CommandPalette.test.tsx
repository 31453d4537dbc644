import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { CommandPalette } from "../../../src/chrome/CommandPalette";
import { buildMenuModel, type ShellCommand } from "../../../src/menus/menuModel";


afterEach(() => uninstallFakeBackend());

function shellCommands(ids: string[], disabled: string[] = []): Record<string, ShellCommand> {
  return Object.fromEntries(ids.map((id) => [id, { run: vi.fn(), disabled: disabled.includes(id) }]));
}

function menusOf(commands: Record<string, ShellCommand>) {
  return buildMenuModel({
    commands,
    platform: "other",
    interfaceKind: "modern",
    density: "comfortable",
    theme: "system",
    privatized: false,
    backendAvailable: true,
    updates: true,
    recentTrees: [],
    windows: [],
    openRecent: () => {},
    clearRecent: () => {},
    focusWindow: () => {},
    about: () => {},
    privacy: () => {},
    checkForUpdates: () => {},
  });
}

const labels = () => screen.queryAllByRole("option").map((option) => option.querySelector(".m-palette__label")!.textContent);

describe("the command palette", () => {
  it("keeps the commands holding every typed word, and says when none does", async () => {
    installFakeBackend();
    const commands = shellCommands(["new", "open", "save", "save-as", "view-plan", "theme-dark", "theme-contrast-dark"]);
    render(<CommandPalette menus={menusOf(commands)} commands={commands} onClose={() => {}} />);
    const field = screen.getByRole("combobox", { name: "Search commands" });
    expect(document.activeElement).toBe(field);
    expect(labels()).toContain("Home");

    fireEvent.change(field, { target: { value: "file save" } });
    expect(labels()).toEqual(["Save", "Save As…"]);

    fireEvent.change(field, { target: { value: "theme dark" } });
    expect(labels()).toEqual(["Theme › Dark", "Theme › High Contrast Dark"]);

    fireEvent.change(field, { target: { value: "zzqx" } });
    expect(screen.getByText("Nothing matches “zzqx”.")).toBeTruthy();
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("lists found people first, skips disabled entries with the arrows, and runs the active one after closing", async () => {
    const backend = installFakeBackend({
      search: () => ({ people: [{ id: 4, display_name: "Ada Smith", birth: "1815", death: "1852" }] }),
    });
    const commands = shellCommands(["save", "save-as"], ["save"]);
    const onClose = vi.fn();
    const onPerson = vi.fn();
    render(<CommandPalette menus={menusOf(commands)} commands={commands} onPerson={onPerson} onClose={onClose} />);
    const field = screen.getByRole("combobox", { name: "Search commands" });
    fireEvent.change(field, { target: { value: "s" } });
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(backend.callsOf("search")).toHaveLength(0);

    fireEvent.change(field, { target: { value: "sa" } });
    await waitFor(() => expect(labels()[0]).toBe("Ada Smith"));
    expect(backend.callsOf("search")).toEqual([{ query: "sa", limit: 8 }]);
    const list = screen.getByRole("listbox", { name: "Commands" });
    expect(within(list).getByText("1815 – 1852")).toBeTruthy();
    expect(within(list).getByText("People")).toBeTruthy();
    const save = screen.getAllByRole("option").find((option) => option.textContent?.startsWith("Save"))!;
    expect(save.textContent).toBe("SaveUnavailable");

    fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(screen.getAllByRole("option")[2]!.getAttribute("aria-selected")).toBe("true");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onClose).toHaveBeenCalled();
    expect(commands["save-as"]!.run).not.toHaveBeenCalled();
    await waitFor(() => expect(commands["save-as"]!.run).toHaveBeenCalled());
    expect(commands.save!.run).not.toHaveBeenCalled();
  });
});
