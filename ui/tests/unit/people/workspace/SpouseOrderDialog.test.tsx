import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { SpouseOrderDialog } from "../../../../src/people/workspace/SpouseOrderDialog";


afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

// Stored in the order of entry, not of marriage; one couple without a date.
const ROWS = [
  { relationship_id: 11, spouse_id: 2, name: "Mary Lund", marriage_date: "1860", marriage_place: "Oslo", marriage_sort: 18600000 },
  { relationship_id: 12, spouse_id: 3, name: "Anne Berg", marriage_date: null, marriage_place: null, marriage_sort: null },
  { relationship_id: 13, spouse_id: 4, name: "Kari Holm", marriage_date: "1851", marriage_place: "", marriage_sort: 18510000 },
];

function names(): string[] {
  const table = screen.getByRole("table", { name: "Spouses" });
  return within(table)
    .getAllByRole("row")
    .slice(1)
    .map((row) => row.querySelector("td")!.textContent ?? "");
}

describe("the spouse order dialog", () => {
  it("reorders by the buttons, the keys and the marriage dates, and saves the new order once", async () => {
    const backend = installFakeBackend({ spouse_order: () => ROWS, set_spouse_order: () => 3 });
    const onSaved = vi.fn();
    const onClose = vi.fn();
    render(<SpouseOrderDialog personId={1} revision={0} onClose={onClose} onSaved={onSaved} />);
    await screen.findByText("Mary Lund");
    expect(names()).toEqual(["Mary Lund", "Anne Berg", "Kari Holm"]);
    expect(screen.getAllByText("Preferred").filter((cell) => cell.tagName === "TD")).toHaveLength(1);
    const ok = screen.getByRole("button", { name: "OK" }) as HTMLButtonElement;
    expect(ok.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Move up" }) as HTMLButtonElement).disabled).toBe(true);

    // Dated couples first, by date; the undated one keeps its place after them.
    fireEvent.click(screen.getByRole("button", { name: "Sort by marriage date" }));
    expect(names()).toEqual(["Kari Holm", "Mary Lund", "Anne Berg"]);
    expect((screen.getByRole("button", { name: "Sort by marriage date" }) as HTMLButtonElement).disabled).toBe(true);

    // The arrow keys move the selection; Preferred Spouse lifts it to the top.
    const table = screen.getByRole("table", { name: "Spouses" });
    fireEvent.keyDown(table, { key: "ArrowDown" });
    fireEvent.keyDown(table, { key: "ArrowDown" });
    fireEvent.click(screen.getByRole("button", { name: "Preferred Spouse" }));
    expect(names()).toEqual(["Anne Berg", "Kari Holm", "Mary Lund"]);
    fireEvent.click(screen.getByRole("button", { name: "Move down" }));
    expect(names()).toEqual(["Kari Holm", "Anne Berg", "Mary Lund"]);

    fireEvent.click(ok);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(backend.callsOf("set_spouse_order")).toEqual([{ personId: 1, relationshipIds: [13, 12, 11] }]);
    expect(onSaved).toHaveBeenCalledTimes(1);
  });

  it("keeps the user's order and shows the refusal when saving fails; OK waits for a change", async () => {
    installFakeBackend({
      spouse_order: () => ROWS.slice(0, 2),
      set_spouse_order: () => {
        throw "relationship 12 does not belong to person 1";
      },
    });
    const onClose = vi.fn();
    render(<SpouseOrderDialog personId={1} revision={0} onClose={onClose} onSaved={() => {}} />);
    await screen.findByText("Mary Lund");
    fireEvent.click(screen.getByRole("button", { name: "Move down" }));
    fireEvent.click(screen.getByRole("button", { name: "Move up" }));
    expect((screen.getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Move down" }));
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(await screen.findByText("relationship 12 does not belong to person 1")).toBeTruthy();
    expect(names()).toEqual(["Anne Berg", "Mary Lund"]);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("says so when the person has no spouse", async () => {
    installFakeBackend({ spouse_order: () => [] });
    render(<SpouseOrderDialog personId={1} revision={0} onClose={() => {}} onSaved={() => {}} />);
    expect(await screen.findByText("No spouses recorded.")).toBeTruthy();
  });
});
