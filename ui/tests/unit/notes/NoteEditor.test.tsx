// The note editor and the notes of a person against the fake back end:
// formatting a plain note keeps its literal markers, leaving the editor
// saves, an emptied note is deleted, and Escape puts the stored note back.
import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { NotesArea } from "../../../src/notes/NotePanels";

afterEach(() => uninstallFakeBackend());

const target = { kind: "person", id: 4 };
const stored = { id: 12, text: "Born 5*6 days early", private: false, format: "plain", category: "" };

function leave(element: HTMLElement) {
  fireEvent.blur(element, { relatedTarget: document.body });
}

describe("the notes of a person", () => {
  it("bolds a word of a plain note with the asterisk kept literal, then saves it as markup on leaving", async () => {
    const backend = installFakeBackend({ update_note: () => null });
    render(<NotesArea target={target} notes={[stored]} onChanged={() => {}} />);
    const area = screen.getByRole("textbox", { name: "Person note" }) as HTMLTextAreaElement;
    fireEvent.focus(area);
    area.setSelectionRange(0, 4);
    fireEvent.keyDown(area, { key: "b", ctrlKey: true });
    expect(area.value).toBe("**Born** 5\\*6 days early");
    leave(area);
    await waitFor(() => expect(backend.callsOf("update_note")).toHaveLength(1));
    expect(backend.callsOf("update_note")[0]).toEqual({ id: 12, text: "**Born** 5\\*6 days early", private: false, format: "markup", category: "" });
    fireEvent.click(screen.getAllByRole("button", { name: "Preview" })[0]!);
    expect(screen.getByText("Born").tagName).toBe("STRONG");
    expect(screen.getByText(/5\*6 days early/)).toBeTruthy();
  });

  it("deletes a note whose text was emptied, and adds a new one as its own step", async () => {
    const backend = installFakeBackend({ delete_note: () => null, add_note: () => 13 });
    render(<NotesArea target={target} notes={[stored]} onChanged={() => {}} />);
    const area = screen.getByRole("textbox", { name: "Person note" });
    fireEvent.focus(area);
    fireEvent.change(area, { target: { value: "" } });
    leave(area);
    await waitFor(() => expect(backend.callsOf("delete_note")).toEqual([{ id: 12 }]));

    const fresh = screen.getByRole("textbox", { name: "New person note" });
    expect(fresh.getAttribute("placeholder")).toBe("Person Notes — add general notes about this person here");
    fireEvent.focus(fresh);
    fireEvent.change(fresh, { target: { value: "Check the parish register." } });
    fireEvent.change(screen.getAllByRole("combobox", { name: "Note type" })[1]!, { target: { value: "research" } });
    await waitFor(() => expect(backend.callsOf("add_note")).toHaveLength(1));
    leave(fresh);
    expect(backend.callsOf("add_note")).toEqual([{ target, text: "Check the parish register.", private: false, format: "plain", category: "research" }]);
  });

  it("puts the stored note back on Escape and saves nothing on the blur that follows", async () => {
    const backend = installFakeBackend({ update_note: () => null });
    render(<NotesArea target={target} notes={[stored]} onChanged={() => {}} />);
    const area = screen.getByRole("textbox", { name: "Person note" }) as HTMLTextAreaElement;
    fireEvent.focus(area);
    fireEvent.change(area, { target: { value: "Something else" } });
    fireEvent.keyDown(area, { key: "Escape" });
    leave(area);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(area.value).toBe(stored.text);
    expect(backend.callsOf("update_note")).toEqual([]);
  });
});
