import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import { OptionsDialog } from "../../../src/options/OptionsDialog";
import { changedPreferences, copyPreferences, restoreDefaults } from "../../../src/options/workingCopy";
import { getPreference, initPreferences } from "../../../src/prefs/store";

// Whether the build has the update service, switched per test.
const updateService = vi.hoisted(() => ({ UPDATES_BUILT: true }));
vi.mock("../../../src/prefs/updateService", () => updateService);

const LAUNCH = {
  reopen_last_tree: true,
  check_for_updates: false,
  share_usage_statistics: false,
  send_crash_reports: false,
  privacy_prompted: false,
  updates_prompted: false,
};

let backend: FakeBackend;
beforeEach(() => {
  localStorage.clear();
  initPreferences();
  backend = installFakeBackend({
    launch_preferences: () => LAUNCH,
    set_launch_preferences: () => null,
    set_user_preferences: () => null,
    ui_setting_set: () => null,
  });
});
afterEach(() => {
  uninstallFakeBackend();
  updateService.UPDATES_BUILT = true;
});

const openPage = (name: string) => fireEvent.click(screen.getByRole("tab", { name: new RegExp(`^${name}`) }));
const typeNumber = (field: HTMLElement, text: string) => {
  fireEvent.change(field, { target: { value: text } });
  fireEvent.blur(field);
};

describe("the options working copy", () => {
  it("restores one page's defaults, leaving the tree keys alone without a tree", () => {
    const copy = {
      ...copyPreferences(),
      "dates.displayOrder": "mdy",
      "dates.doubleDateCutoff": 1582,
      "places.homeCountry": "USA",
      "warnings.maxAge": 150,
      "general.theme": "dark",
    } as const;
    const closed = restoreDefaults(copy, "dates", false);
    expect([closed["dates.displayOrder"], closed["dates.doubleDateCutoff"], closed["places.homeCountry"]]).toEqual(["dmy", 1582, "USA"]);
    expect([closed["warnings.maxAge"], closed["general.theme"]]).toEqual([150, "dark"]);
    const open = restoreDefaults(copy, "dates", true);
    expect([open["dates.doubleDateCutoff"], open["places.homeCountry"]]).toEqual([1752, ""]);
    expect(restoreDefaults(copy, "warnings", false)["warnings.maxAge"]).toBe(120);
    expect(changedPreferences(copy, copyPreferences(), false)).toEqual({
      "dates.displayOrder": "mdy",
      "warnings.maxAge": 150,
      "general.theme": "dark",
    });
  });
});

describe("the options dialog", () => {
  it("writes only what changed, in one call, clamped, with the launch flags", async () => {
    const onSaved = vi.fn();
    const onClose = vi.fn();
    render(<OptionsDialog treeOpen={false} onSaved={onSaved} onClose={onClose} />);
    const updates = await screen.findByRole("checkbox", { name: "Check for updates" });
    fireEvent.click(updates);
    fireEvent.change(screen.getByRole("combobox", { name: "Theme" }), { target: { value: "4" } });
    typeNumber(screen.getByRole("spinbutton", { name: /Keep the newest/ }), "0");
    openPage("Warnings");
    typeNumber(screen.getByRole("spinbutton", { name: /Age at death over/ }), "250");
    openPage("Dates");
    expect(screen.getByRole("spinbutton", { name: "Double dates cutoff year" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByLabelText("Example date").textContent).toBe("05 Mar 2004");
    fireEvent.click(screen.getAllByRole("radio", { name: "Month Day Year" })[0]!);
    expect(screen.getByLabelText("Example date").textContent).toBe("Mar 05 2004");
    expect(getPreference("dates.displayOrder")).toBe("dmy");

    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(backend.callsOf("set_user_preferences")).toEqual([
      { values: { "general.theme": "slate", "backup.keep": 1, "dates.displayOrder": "mdy", "warnings.maxAge": 200 } },
    ]);
    expect(backend.callsOf("set_launch_preferences")).toEqual([
      { preferences: { ...LAUNCH, check_for_updates: true, updates_prompted: true } },
    ]);
    expect(onSaved).toHaveBeenCalledWith("Options saved");
    expect(getPreference("general.theme")).toBe("slate");
  });

  it("restores the page's defaults in the copy only, and Cancel keeps the old theme", async () => {
    const onClose = vi.fn();
    render(<OptionsDialog treeOpen={false} initialPage="warnings" onSaved={() => {}} onClose={onClose} />);
    const maxAge = screen.getByRole("spinbutton", { name: /Age at death over/ });
    typeNumber(maxAge, "90");
    fireEvent.click(screen.getByRole("checkbox", { name: "Show information alerts" }));
    fireEvent.click(screen.getByRole("button", { name: "Restore Defaults" }));
    expect((maxAge as HTMLInputElement).value).toBe("120");
    expect((screen.getByRole("checkbox", { name: "Show information alerts" }) as HTMLInputElement).checked).toBe(true);

    openPage("General");
    expect(screen.queryByRole("button", { name: "Restore Defaults" })).toBeNull();
    fireEvent.change(screen.getByRole("combobox", { name: "Theme" }), { target: { value: "2" } });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalled();
    expect(getPreference("general.theme")).toBe("system");
    expect(backend.callsOf("set_user_preferences")).toEqual([]);
  });

  it("names the default tree location of this system, and no other system", async () => {
    render(<OptionsDialog treeOpen={false} onSaved={() => {}} onClose={() => {}} />);
    expect(await screen.findByText("New trees, Save As and Open start here. Empty: Quorvel Trees in your home folder.")).toBeTruthy();
    expect(document.body.textContent).not.toMatch(/Windows/);
  });

  it("offers no update check in a build without the update service", async () => {
    updateService.UPDATES_BUILT = false;
    render(<OptionsDialog treeOpen={false} onSaved={() => {}} onClose={() => {}} />);
    await screen.findByRole("checkbox", { name: "Reopen the last tree" });
    expect(screen.queryByRole("checkbox", { name: "Check for updates" })).toBeNull();
    expect(screen.queryByText(/Help → Check for Updates…/)).toBeNull();
  });

  it("keeps the dialog open with the refusal's text", async () => {
    backend.handle("set_user_preferences", () => {
      throw "The preferences file could not be written";
    });
    const onClose = vi.fn();
    render(<OptionsDialog treeOpen={false} initialPage="warnings" onSaved={() => {}} onClose={onClose} />);
    fireEvent.click(screen.getByRole("checkbox", { name: "Show information alerts" }));
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect((await screen.findByRole("alert")).textContent).toContain("The preferences file could not be written");
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
