import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { backgroundReadsMayRun } from "../../../src/api/backgroundReads";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { SearchDialog } from "../../../src/dialogs/SearchDialog";


afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const answer = {
  people: [
    { id: 3, display_name: "Ada Smith", birth: "1815", death: null },
  ],
  sources: [{ id: 5, title: "Parish register" }],
  places: [{ id: 8, name: "Smithfield" }],
};

describe("the search dialog", () => {
  it("sends nothing for one character and searches two after the pause", async () => {
    const backend = installFakeBackend({ search: () => answer });
    const onPerson = vi.fn();
    const onRecord = vi.fn();
    render(<SearchDialog revision={1} onClose={() => {}} onPerson={onPerson} onRecord={onRecord} />);
    const field = screen.getByPlaceholderText("Enter two or more characters");
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "s" } });
    await new Promise((resolve) => setTimeout(resolve, 250));
    expect(backend.callsOf("search")).toHaveLength(0);
    expect(screen.queryByText(/People \(/)).toBeNull();

    fireEvent.change(field, { target: { value: "sm" } });
    expect(await screen.findByText("People (1)")).toBeTruthy();
    expect(backend.callsOf("search")).toEqual([{ query: "sm", limit: 100 }]);
    expect(screen.getByRole("button", { name: /Ada Smith/ }).textContent).toBe("Ada Smith 1815 — Death unknown");
    fireEvent.click(screen.getByRole("button", { name: "Parish register" }));
    fireEvent.click(screen.getByRole("button", { name: "Smithfield" }));
    fireEvent.click(screen.getByRole("button", { name: /Ada Smith/ }));
    expect(onRecord.mock.calls).toEqual([["sources", 5], ["places", 8]]);
    expect(onPerson).toHaveBeenCalledWith(3);
  });

  it("holds the page's background reads back while it is open", async () => {
    installFakeBackend({ search: () => answer });
    const { unmount } = render(<SearchDialog revision={1} onClose={() => {}} onPerson={() => {}} onRecord={() => {}} />);
    let resumed = false;
    void backgroundReadsMayRun().then(() => (resumed = true));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(resumed).toBe(false);
    unmount();
    await waitFor(() => expect(resumed).toBe(true));
  });

  it("shows a failed search's text and keeps the earlier results", async () => {
    const backend = installFakeBackend({ search: () => answer });
    render(<SearchDialog revision={1} onClose={() => {}} onPerson={() => {}} onRecord={() => {}} />);
    const field = screen.getByPlaceholderText("Enter two or more characters");
    fireEvent.change(field, { target: { value: "sm" } });
    await screen.findByText("People (1)");
    backend.handle("search", () => Promise.reject("fts5: syntax error near \"\""));
    fireEvent.change(field, { target: { value: "sm\"" } });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("fts5: syntax error"));
    expect(screen.getByText("People (1)")).toBeTruthy();
  });
});
