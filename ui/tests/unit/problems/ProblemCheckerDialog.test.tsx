import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { checkerStatus, checkTree } from "../../../src/problems/checkerRows";
import { ProblemCheckerDialog } from "../../../src/problems/ProblemCheckerDialog";
import { REPORT_LIMITS } from "../../../src/reports/problemAnalysis";
import { fact, snapshotOf } from "../reports/snapshotFixture";

afterEach(() => uninstallFakeBackend());

// Tom: an error (born after his death) and a note; Ann: a note only.
const tree = () =>
  snapshotOf([
    { id: 3, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1900"), fact("DEAT", "1890")] },
    { id: 4, given: "Ann", surname: "Ward", sex: "Female", facts: [fact("BIRT", "1850")] },
  ]);

describe("the problem checker", () => {
  it("sums up the problems in the status line", () => {
    const result = checkTree(tree(), REPORT_LIMITS, 2026);
    expect(result.rows.map((row) => row.severity)).toEqual(["error", "note", "note"]);
    expect(result.rows[0]).toMatchObject({ person: "Hale, Tom", life: "b. 1900 – d. 1890" });
    expect(checkerStatus(result, 3)).toBe("Checked 2 people and found 1 error and 2 notes.");
    expect(checkerStatus(result, 1)).toBe("Checked 2 people and found 1 error and 2 notes. Showing 1 of 3.");
    expect(checkerStatus({ personCount: 1, rows: [], counts: { error: 0, warning: 0, note: 0 } }, 0)).toBe(
      "Checked 1 person and found no problems.",
    );
  });

  it("filters the rows, turns a problem into a task and goes to a person", async () => {
    const tasks: unknown[] = [{ id: 1, text: "No parents, spouses or children", target: { kind: "person", id: 4 }, complete: true, priority: 0, due_date: null, category: 0 }];
    const backend = installFakeBackend({
      report_snapshot: () => tree(),
      list_tasks: () => tasks,
      create_task: () => 7,
    });
    const onPerson = vi.fn();
    const onDone = vi.fn();
    const onClose = vi.fn();
    render(<ProblemCheckerDialog revision={1} onClose={onClose} onPerson={onPerson} onDone={onDone} />);
    expect(await screen.findByText("Checked 2 people and found 1 error and 2 notes.")).toBeTruthy();
    expect(await screen.findByText("Task completed")).toBeTruthy();

    const notes = screen.getByRole("checkbox", { name: "Notes (2)" });
    fireEvent.click(notes);
    expect(screen.getByText("Checked 2 people and found 1 error and 2 notes. Showing 1 of 3.")).toBeTruthy();
    expect(screen.getByRole("option", { name: "Relationships (0)" })).toBeTruthy();
    expect(screen.getByRole("option", { name: "Dates (1)" })).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Name or problem"), { target: { value: "ann" } });
    expect(screen.getByText("No problems match these choices.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Name or problem"), { target: { value: "hale birth" } });

    fireEvent.click(screen.getByRole("button", { name: "Add a research task for Hale, Tom: Birth date after death date" }));
    await waitFor(() => expect(backend.callsOf("create_task")).toEqual([
      { text: "Birth date after death date (b. 1900; d. 1890)", target: { kind: "person", id: 3 }, priority: 2 },
    ]));
    expect(await screen.findByText("Task added")).toBeTruthy();
    expect(onDone).toHaveBeenCalledWith("Added a research task for Hale, Tom: Birth date after death date.");

    fireEvent.click(screen.getByRole("button", { name: "Hale, Tom" }));
    expect(onPerson).toHaveBeenCalledWith(3);
    expect(onClose).toHaveBeenCalled();
  });

  it("says when the tree could not be checked and shows the error as it came", async () => {
    installFakeBackend({ report_snapshot: () => Promise.reject("No tree is open."), list_tasks: () => [] });
    render(<ProblemCheckerDialog revision={1} onClose={() => {}} onPerson={() => {}} onDone={() => {}} />);
    expect(await screen.findByText("The tree could not be checked.")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toContain("No tree is open.");
  });
});
