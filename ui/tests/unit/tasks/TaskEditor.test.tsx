import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { TaskEditor } from "../../../src/tasks/TaskEditor";


afterEach(() => uninstallFakeBackend());

const task = { id: 3, text: "Find the will", target: { kind: "person", id: 7 }, priority: 2, due_date: "2026-05-01", complete: false, category: 4 };
const person = { id: 7, name: "Ada Smith" };

describe("the task editor", () => {
  it("clears the due date with an empty text and links a chosen source", async () => {
    const backend = installFakeBackend({
      update_task: () => null,
      list_master_sources: () => [{ id: 11, title: "Parish register" }, { id: 12, title: "" }],
    });
    const onSaved = vi.fn();
    render(<TaskEditor task={task} currentLabel="Ada Smith" person={person} onClose={() => {}} onSaved={onSaved} />);
    fireEvent.change(screen.getByLabelText("Due date"), { target: { value: "" } });
    fireEvent.change(screen.getByRole("combobox", { name: "Linked record" }), { target: { value: "kind:master_source" } });
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    const choose = await screen.findByRole("combobox", { name: "Choose source" });
    await screen.findByRole("option", { name: "Untitled source" });
    fireEvent.change(screen.getByRole("searchbox", { name: "Find source" }), { target: { value: "PARISH" } });
    expect(screen.queryByRole("option", { name: "Untitled source" })).toBeNull();
    fireEvent.change(choose, { target: { value: "master_source:11" } });
    fireEvent.click(save);
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(backend.callsOf("update_task")).toEqual([
      { id: 3, text: "Find the will", priority: 2, dueDate: "", complete: false, category: 4, target: { kind: "master_source", id: 11 } },
    ]);
  });

  it("refuses a category that is not a whole number and a fact choice without a fact", async () => {
    installFakeBackend({ get_person: () => ({ facts: [{ id: 5, name: "Birth", date_raw: "", place: "Oakford" }], spouses: [] }) });
    render(<TaskEditor task={task} currentLabel="Ada Smith" person={person} onClose={() => {}} onSaved={() => {}} />);
    const save = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("Task category"), { target: { value: "2.5" } });
    expect(screen.getByText("The category must be a whole number (0 for none).")).toBeTruthy();
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Task category"), { target: { value: "0" } });
    fireEvent.change(screen.getByRole("combobox", { name: "Linked record" }), { target: { value: "kind:fact" } });
    expect(await screen.findByRole("option", { name: "Birth, Oakford" })).toBeTruthy();
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(save.disabled).toBe(true);
  });
});
