import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { Dialog } from "../../../src/kit/Dialog";
import { ErrorBanner } from "../../../src/kit/ErrorBanner";
import { Icon } from "../../../src/kit/Icon";
import { ICON_PATHS, type IconName } from "../../../src/kit/iconPaths";
import { MenuButton } from "../../../src/kit/MenuButton";
import { PathInput } from "../../../src/kit/PathInput";
import { Silhouette } from "../../../src/kit/Silhouette";
import { SubNav } from "../../../src/kit/SubNav";
import { initPreferences, setPreferences } from "../../../src/prefs/store";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => uninstallFakeBackend());

describe("ErrorBanner", () => {
  it("shows the back end's text exactly, with a dismiss button in either interface's form", async () => {
    const text = "invalid args `personId` for command `get_person`: missing field `personId`";
    const dismiss = vi.fn();
    const { container, rerender } = render(<ErrorBanner error={text} onDismiss={dismiss} />);
    expect(screen.getByRole("alert").textContent?.startsWith(text)).toBe(true);
    expect(container.querySelector(".error-dismiss svg[data-icon='close']")).not.toBeNull();
    await act(() => setPreferences({ "general.interface": "classic" }));
    const button = screen.getByRole("button", { name: "Dismiss message" });
    expect([button.textContent, button.getAttribute("title")]).toEqual(["×", "Dismiss"]);
    fireEvent.click(button);
    expect(dismiss).toHaveBeenCalledOnce();

    rerender(<ErrorBanner error={null}>Nothing chosen yet.</ErrorBanner>);
    expect(screen.getByRole("status").textContent).toBe("Nothing chosen yet.");
    rerender(<ErrorBanner error={null} />);
    expect(container.innerHTML).toBe("");
  });
});

describe("Dialog", () => {
  it("leaves closing to its owner on Escape and gives focus back when it goes", () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    const onClose = vi.fn();
    const { unmount } = render(
      <Dialog title="Save tree as" onClose={onClose} size="wide">
        <input aria-label="Path" />
      </Dialog>,
    );
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(dialog.className).toBe("dialog dialog-wide");
    expect(screen.getByRole("heading", { level: 2, hidden: true }).textContent).toBe("Save tree as");
    fireEvent.keyDown(screen.getByLabelText("Path"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
    expect(dialog.hasAttribute("open")).toBe(true);
    const close = screen.getByRole("button", { name: "Close dialog", hidden: true });
    expect(close.getAttribute("title")).toBe("Close (Escape)");
    fireEvent.click(close);
    expect(onClose).toHaveBeenCalledTimes(2);
    screen.getByLabelText("Path").focus();
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});

describe("Dialog's default action", () => {
  // One dialog holds every kind of field Enter can come from; each case
  // says whether Enter there pressed the dialog's default button.
  function EnterDialog({ disabled = false, onSave, onInner }: { disabled?: boolean; onSave: () => void; onInner: () => void }) {
    return (
      <Dialog title="Edit Repository" onClose={() => {}}>
        <input aria-label="Name" />
        <input aria-label="Web address" type="url" />
        <textarea aria-label="Address" />
        <input aria-label="Private" type="checkbox" />
        <select aria-label="Kind">
          <option>Archive</option>
        </select>
        <input aria-label="Place" role="combobox" aria-expanded="true" />
        <input aria-label="Checked date" onKeyDown={(event) => event.key === "Enter" && event.preventDefault()} />
        <form onSubmit={(event) => event.preventDefault()}>
          <input aria-label="Form field" />
        </form>
        <button type="button">Cancel</button>
        <button type="submit" className="primary" disabled={disabled} onClick={onSave}>
          OK
        </button>
        <Dialog title="Inner" onClose={() => {}}>
          <input aria-label="Inner field" />
          <button type="submit" onClick={onInner}>
            Inner OK
          </button>
        </Dialog>
      </Dialog>
    );
  }

  it.each([
    ["Name", {}, "save"],
    ["Web address", {}, "save"],
    ["Name", { shiftKey: true }, "nothing"],
    ["Address", {}, "nothing"],
    ["Private", {}, "nothing"],
    ["Kind", {}, "nothing"],
    ["Place", {}, "nothing"],
    ["Checked date", {}, "nothing"],
    ["Form field", {}, "nothing"],
    ["Inner field", {}, "inner"],
  ] as const)("Enter in %s %j: %s", (label, modifiers, expected) => {
    const onSave = vi.fn();
    const onInner = vi.fn();
    render(<EnterDialog onSave={onSave} onInner={onInner} />);
    fireEvent.keyDown(screen.getByLabelText(label), { key: "Enter", ...modifiers });
    expect([onSave.mock.calls.length, onInner.mock.calls.length]).toEqual(expected === "save" ? [1, 0] : expected === "inner" ? [0, 1] : [0, 0]);
  });

  it("does nothing while the default button is disabled", () => {
    const onSave = vi.fn();
    render(<EnterDialog disabled onSave={onSave} onInner={() => {}} />);
    fireEvent.keyDown(screen.getByLabelText("Name"), { key: "Enter" });
    expect(onSave).not.toHaveBeenCalled();
  });
});

describe("MenuButton", () => {
  it("runs a chosen item and closes; Escape and a press outside close it; right-click opens it", () => {
    const save = vi.fn();
    render(
      <MenuButton
        label="Tree"
        contextMenu
        align="right"
        items={[{ label: "Save", run: save }, "separator", { label: "Dark", run: () => {}, checked: true }, { label: "Close", run: () => {}, disabled: true }]}
      />,
    );
    const button = screen.getByRole("button", { name: "Tree" });
    fireEvent.click(button);
    expect(screen.getByRole("menu").className).toBe("popup-menu right");
    expect(screen.getByRole("menuitemcheckbox").textContent).toBe("✓Dark");
    expect((screen.getByRole("menuitem", { name: "Close" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("menuitem", { name: "Save" }));
    expect(save).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.click(button);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(button);
    expect(screen.getByRole("menu")).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("PathInput", () => {
  it("asks the back end for a path, hands it over, is disabled meanwhile, and shows a failure", async () => {
    const answer = deferred<unknown>();
    const backend = installFakeBackend({ choose_path: () => answer.promise });
    const chosen = vi.fn();
    render(<PathInput label="Backup file" value="" onChange={() => {}} kind="backup" save onChosen={chosen} />);
    const browse = screen.getByRole("button", { name: "Browse for Backup file" });
    await act(async () => fireEvent.click(browse));
    expect((browse as HTMLButtonElement).disabled).toBe(true);
    await act(async () => answer.resolve("/home/ada/Smith.qvlb"));
    expect(backend.callsOf("choose_path")).toEqual([{ kind: "backup", save: true }]);
    expect(chosen).toHaveBeenCalledWith("/home/ada/Smith.qvlb");
    expect((browse as HTMLButtonElement).disabled).toBe(false);

    backend.handle("choose_path", () => {
      throw "Unknown file category";
    });
    await act(async () => fireEvent.click(browse));
    expect(screen.getByRole("alert").textContent).toBe("Unknown file category");
  });

  it("starts a save dialog on the suggested path in the field, an open dialog on none", async () => {
    const backend = installFakeBackend({ choose_path: () => null });
    const { rerender } = render(
      <PathInput label="Output" value="/home/ada/exports/Smith-1.ged" onChange={() => {}} kind="gedcom" save />,
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse for Output" })));
    rerender(<PathInput label="Output" value="/home/ada/in.ged" onChange={() => {}} kind="gedcom" />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse for Output" })));
    expect(backend.callsOf("choose_path")).toEqual([
      { kind: "gedcom", save: true, defaultName: "/home/ada/exports/Smith-1.ged" },
      { kind: "gedcom", save: false },
    ]);
  });
});

describe("SubNav", () => {
  it("marks the active tab and names its steps", () => {
    const onTab = vi.fn();
    render(
      <SubNav
        label="People views"
        back={{ onClick: () => {}, disabled: true }}
        forward={{ onClick: () => {} }}
        tabs={[
          { id: "tree", label: "Tree" },
          { id: "person", label: "Person" },
        ]}
        active="person"
        onTab={onTab}
      />,
    );
    expect(screen.getByRole("tablist", { name: "People views" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Person" }).getAttribute("aria-selected")).toBe("true");
    fireEvent.click(screen.getByRole("tab", { name: "Tree" }));
    expect(onTab).toHaveBeenCalledWith("tree");
    expect((screen.getByRole("button", { name: "Navigate Back" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("pictures", () => {
  it("draws every named icon, and a silhouette by sex at 1.15 times its width", () => {
    for (const name of Object.keys(ICON_PATHS) as IconName[]) {
      const { container, unmount } = render(<Icon name={name} />);
      expect(container.querySelector("svg.modern-icon path")?.getAttribute("d")).toBe(ICON_PATHS[name]);
      unmount();
    }
    const { container } = render(<Silhouette sex="Female" size={60} />);
    const svg = container.querySelector("svg")!;
    expect([svg.getAttribute("class"), svg.getAttribute("width"), svg.getAttribute("height")]).toEqual([
      "silhouette female",
      "60",
      "69",
    ]);
  });
});
