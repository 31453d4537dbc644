import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { FindDuplicatesDialog, pairPersonDetails } from "../../../../src/people/duplicates/FindDuplicatesDialog";


afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const ada = { id: 4, display_name: "Ada Smith", sex: "Female", birth: "1815", death: null };
const ada2 = { id: 9, display_name: "Ada Smyth", sex: "Female", birth: "1816", death: null };

describe("the duplicate finder", () => {
  it.each([
    [{ id: 12, display_name: "James Whitaker", sex: "Male", birth: "8 JAN 1825/26", death: "ABT 1890" }, "#12 · b. 08 Jan 1825/26 · d. Abt. 1890"],
    [{ id: 13, display_name: "James Whitaker", sex: "Male", birth: null, death: null }, "#13"],
  ])("shows %j as %s beside the name", (person, details) => {
    expect(pairPersonDetails(person as never)).toBe(details);
  });

  it("previews a pair, merges it and looks for pairs again", async () => {
    let merged = false;
    const backend = installFakeBackend({
      find_duplicates: () => (merged ? [] : [{ a: ada, b: ada2, same_birth_year: false }]),
      merge_preview: () => ({
        keep: ada,
        duplicate: ada2,
        duplicate_facts: 3,
        duplicate_notes: 1,
        duplicate_citations: 2,
        conflicts: ["Different birth dates: 1815 and 1816"],
      }),
      merge_persons: () => {
        merged = true;
        return { moved_facts: 2, dropped_duplicate_facts: 1, moved_notes: 1, moved_citations: 2 };
      },
    });
    const onChanged = vi.fn();
    const onSelect = vi.fn();
    render(<FindDuplicatesDialog revision={1} onClose={() => {}} onSelect={onSelect} onChanged={onChanged} />);
    expect(await screen.findByText("±1 year")).toBeTruthy();
    expect(screen.getByText(/^1 possible duplicate pair \(/)).toBeTruthy();
    // Two persons of one name are told apart by their ids and dates.
    expect(screen.getByText("#4 · b. 1815")).toBeTruthy();
    expect(screen.getByText("#9 · b. 1816")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Ada Smyth" }));
    expect(onSelect).toHaveBeenCalledWith(9);

    fireEvent.click(screen.getByRole("button", { name: "Merge…" }));
    expect(await screen.findByText("Keep Ada Smith, merge in Ada Smyth (3 facts, 1 notes, 2 citations).")).toBeTruthy();
    expect(screen.getByText("⚠ Different birth dates: 1815 and 1816")).toBeTruthy();
    expect(backend.callsOf("merge_preview")).toEqual([{ keep: 4, duplicate: 9 }]);

    fireEvent.click(screen.getByRole("button", { name: "Merge" }));
    expect(await screen.findByText("Merged person #9 into #4. Moved 2 facts, 1 note, and 2 citations.")).toBeTruthy();
    expect(backend.callsOf("merge_persons")).toEqual([{ keep: 4, duplicate: 9 }]);
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(await screen.findByText("No likely duplicates found.")).toBeTruthy();
    expect(backend.callsOf("find_duplicates")).toHaveLength(2);
  });

  it("shows a refused merge unchanged and keeps the pair", async () => {
    installFakeBackend({
      find_duplicates: () => [{ a: ada, b: ada2, same_birth_year: null }],
      merge_preview: () => {
        throw "person not found";
      },
    });
    render(<FindDuplicatesDialog revision={1} onClose={() => {}} onSelect={() => {}} onChanged={() => {}} />);
    expect(await screen.findByText("Unknown")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Merge…" }));
    await waitFor(() => expect(screen.getByText("person not found")).toBeTruthy());
    expect(screen.getByText("Unknown")).toBeTruthy();
  });
});
