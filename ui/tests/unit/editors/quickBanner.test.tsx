// The quick editor's banner: where the person stands to the home person,
// and the Person options that change the home person and the bookmarks.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import type { EditedPerson } from "../../../src/editors/person/editedPerson";
import { renderQuickEditor } from "./quickEditorRender";

afterEach(() => uninstallFakeBackend());

const person: EditedPerson = {
  id: 1,
  sex: "Female",
  names: [{ given: "Ada", surname: "Berg", preferred: true }],
  facts: [{ id: 4, owner: { kind: "person", id: 1 }, tag: "BIRT", name: "Birth", date_raw: "1850", preferred: true, citation_count: 2 }],
  parents: [],
  spouses: [],
  children: [],
};

function banner(lists: { homeId: number | null; bookmarked: boolean }, onEditPerson?: () => void) {
  const setHome = vi.fn(async () => {});
  const toggleBookmark = vi.fn(async () => {});
  renderQuickEditor(person, { homeId: lists.homeId, isBookmarked: () => lists.bookmarked, setHome, toggleBookmark }, onEditPerson);
  return { setHome, toggleBookmark };
}

describe("the quick editor's banner", () => {
  it("marks the home person and offers only what can change", async () => {
    installFakeBackend({ ui_setting_get: () => null, person_portraits: () => [] });
    const { toggleBookmark } = banner({ homeId: 1, bookmarked: true });
    expect(screen.getByText("Home person")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Person options" }));
    expect((screen.getByRole("menuitem", { name: "Set As Home Person" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("menuitem", { name: "Edit Person…" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("menuitem", { name: "Remove Bookmark" }));
    await waitFor(() => expect(toggleBookmark).toHaveBeenCalledWith({ id: 1, name: "Ada Berg" }));
    expect(screen.getByRole("button", { name: "Birth source citations, 2" }).title).toBe("Source citations (2 attached)");
  });

  it("makes another person home and opens Edit Person where the shell has it", async () => {
    installFakeBackend({ ui_setting_get: () => null, person_portraits: () => [] });
    const edit = vi.fn();
    const { setHome } = banner({ homeId: 9, bookmarked: false }, edit);
    fireEvent.click(screen.getByRole("button", { name: "Person options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Set As Home Person" }));
    await waitFor(() => expect(setHome).toHaveBeenCalledWith(1));
    fireEvent.click(screen.getByRole("button", { name: "Person options" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Edit Person…" }));
    expect(edit).toHaveBeenCalledTimes(1);
  });
});
