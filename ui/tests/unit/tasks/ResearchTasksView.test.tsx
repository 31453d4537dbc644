import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { setPreferences } from "../../../src/prefs/store";
import { ResearchTasksView } from "../../../src/tasks/ResearchTasksView";
import { categoryChoices, dueText, taskFilter, targetLabel, type ResearchTask } from "../../../src/records/taskView";


afterEach(() => uninstallFakeBackend());

interface Filter {
  target?: { kind: string; id: number };
  untargeted?: boolean;
  complete?: boolean;
  priority?: number;
}

/** A tree's tasks and tags in memory, answering as the program does. */
function researchBackend() {
  const tasks: ResearchTask[] = [];
  const tags: { id: number; name: string; color: number | null; emphasize: boolean; is_system: boolean }[] = [];
  const links = new Set<string>();
  return installFakeBackend({
    list_tasks: (args) => {
      const filter = (args.filter ?? {}) as Filter;
      return tasks.filter(
        (task) =>
          (filter.complete === undefined || task.complete === filter.complete) &&
          (filter.priority === undefined || task.priority === filter.priority) &&
          (!filter.untargeted || task.target === null) &&
          (!filter.target || (task.target?.kind === filter.target.kind && task.target.id === filter.target.id)),
      );
    },
    create_task: (args) => {
      const id = tasks.length + 1;
      tasks.push({
        id,
        text: args.text as string,
        target: (args.target as ResearchTask["target"]) ?? null,
        priority: (args.priority as number) ?? 1,
        due_date: (args.dueDate as string | null) ?? null,
        complete: false,
        category: 0,
      });
      return id;
    },
    update_task: (args) => {
      const task = tasks.find((entry) => entry.id === args.id)!;
      if (typeof args.complete === "boolean") task.complete = args.complete;
      return null;
    },
    resolve_targets: (args) =>
      (args.targets as { kind: string; id: number }[]).map((target) => ({
        target,
        label: "Ada Smith",
        person_id: target.id,
        source_id: null,
        workspace: "people",
        exists: true,
      })),
    list_tags: () => tags,
    tags_for: () => tags.filter((tag) => links.has(`${tag.id}`)),
    create_tag: (args) => {
      if (!(args.name as string)) throw "Tag name is required";
      tags.push({ id: tags.length + 1, name: args.name as string, color: null, emphasize: false, is_system: false });
      return tags.length;
    },
    link_tag: (args) => {
      links.add(`${args.tagId}`);
      return null;
    },
    unlink_tag: (args) => {
      links.delete(`${args.tagId}`);
      return null;
    },
  });
}

const rows = () => within(screen.getByRole("table", { name: "Research tasks" })).getAllByRole("row").slice(1) as HTMLTableRowElement[];

describe("the research tasks workspace", () => {
  it("creates, tags, filters and completes a task", async () => {
    const backend = researchBackend();
    const onChanged = vi.fn();
    render(<ResearchTasksView personId={7} personName="Ada Smith" revision={1} onChanged={onChanged} onPerson={() => {}} />);
    expect(await screen.findByText("No research tasks yet.")).toBeTruthy();
    expect(screen.getByText("Linked to Ada Smith. Task edits and completion can be undone.")).toBeTruthy();

    const add = (text: string) => {
      fireEvent.change(screen.getByRole("textbox", { name: "Description" }), { target: { value: text } });
      fireEvent.click(screen.getByRole("button", { name: "Add task" }));
    };
    add("  Find the baptism  ");
    await waitFor(() => expect(rows()).toHaveLength(1));
    add("Order the census page");
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(backend.callsOf("create_task")[0]).toEqual({ text: "Find the baptism", target: { kind: "person", id: 7 }, priority: 1, dueDate: null });
    expect(within(rows()[0]!).getByRole("button", { name: "Ada Smith" }).title).toBe("Open Ada Smith");
    expect(onChanged).toHaveBeenCalledTimes(2);

    fireEvent.change(screen.getByPlaceholderText("New tag name"), { target: { value: "Emigrant" } });
    fireEvent.click(screen.getByRole("button", { name: "Create and attach tag" }));
    await waitFor(() => expect(screen.getByLabelText("Attached to Ada Smith").textContent).toBe("Attached to Ada Smith: Emigrant."));
    expect(screen.getByLabelText("Other tags").textContent).toBe("Other tags: none.");
    expect(backend.callsOf("link_tag")).toEqual([{ tagId: 1, target: { kind: "person", id: 7 } }]);

    fireEvent.change(screen.getByPlaceholderText("Words in the task"), { target: { value: "CENSUS" } });
    expect(rows().map((row) => row.cells[1]!.textContent)).toEqual(["Order the census page"]);
    fireEvent.change(screen.getByPlaceholderText("Words in the task"), { target: { value: "" } });

    fireEvent.click(screen.getByRole("checkbox", { name: "Complete task: Find the baptism" }));
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(backend.callsOf("update_task")).toEqual([{ id: 1, complete: true }]);

    fireEvent.change(screen.getByRole("combobox", { name: "Status" }), { target: { value: "completed" } });
    await waitFor(() => expect(rows().map((row) => row.cells[1]!.textContent)).toEqual(["Find the baptism"]));
    expect(rows()[0]!.className).toBe("is-complete");
    expect(backend.callsOf("list_tasks").at(-1)).toEqual({ filter: { target: { kind: "person", id: 7 }, complete: true } });

    fireEvent.change(screen.getByRole("combobox", { name: "Show" }), { target: { value: "tree" } });
    expect(await screen.findByText("No tasks match these filters.")).toBeTruthy();
  });
});

describe("the classic research tasks", () => {
  it("names the controls in the classic words and marks attached tags", async () => {
    const backend = researchBackend();
    backend.answer("set_user_preferences", null);
    await setPreferences({ "general.interface": "classic" });
    try {
      render(<ResearchTasksView personId={7} personName="Ada Smith" revision={1} />);
      expect(await screen.findByText("No matching tasks")).toBeTruthy();
      expect(screen.getByRole("combobox", { name: "Task scope" })).toBeTruthy();
      expect(screen.getByRole("heading", { name: "Add research task" })).toBeTruthy();
      fireEvent.change(screen.getByPlaceholderText("New tag name"), { target: { value: "Census" } });
      fireEvent.click(screen.getByRole("button", { name: "Create and attach tag" }));
      expect(await screen.findByRole("button", { name: "✓ Census" })).toBeTruthy();
      expect(screen.getByText("Click a tag to attach it to or remove it from Ada Smith.")).toBeTruthy();
    } finally {
      await setPreferences({ "general.interface": "modern" });
    }
  });
});

describe("the task view rules", () => {
  it("draws a tree-wide task's “General” plainly and only a deleted record's label struck through", async () => {
    const task = (id: number, target: ResearchTask["target"]) => ({ id, text: `Task ${id}`, target, priority: 1, due_date: null, complete: false, category: 0 });
    installFakeBackend({
      list_tasks: () => [task(1, null), task(2, { kind: "place", id: 3 })],
      resolve_targets: () => [{ target: { kind: "place", id: 3 }, label: "Oakford", person_id: null, source_id: null, workspace: null, exists: false }],
      list_tags: () => [],
      tags_for: () => [],
    });
    render(<ResearchTasksView personId={null} personName={null} revision={1} />);
    const general = await screen.findByText("General");
    const gone = await screen.findByText("Oakford");
    expect([general.className, gone.className]).toEqual(["task-target", "task-target is-deleted"]);
  });

  it("falls back to all tasks without a person and sends each filter as a number", () => {
    const choice = { scope: "person", status: "any", priority: "3", category: "" } as const;
    expect(taskFilter(choice, null)).toEqual({ priority: 3 });
    expect(taskFilter({ scope: "kind:place", status: "open", priority: "", category: "4" }, null)).toEqual({
      target_kind: "place",
      complete: false,
      category: 4,
    });
  });

  it("offers a category typed into the filter even when no task has it", () => {
    expect(categoryChoices([{ category: 5 }, { category: 0 }, { category: 2 }] as ResearchTask[], "9")).toEqual([2, 5, 9]);
  });

  it("is overdue only when open and due before today", () => {
    const today = "2026-03-10";
    expect(dueText({ due_date: "2026-03-10", complete: false }, today, "en-GB")).toEqual({ text: "10 Mar 2026", overdue: false });
    expect(dueText({ due_date: "2026-03-09", complete: false }, today, "en-GB").overdue).toBe(true);
    expect(dueText({ due_date: "2026-03-09", complete: true }, today, "en-GB").overdue).toBe(false);
    expect(dueText({ due_date: null, complete: false }, today).text).toBe("No due date");
  });

  it("labels a deleted record without a kind prefix and an unresolved one by its number", () => {
    const current = { id: null, name: null };
    const gone = { target: { kind: "place", id: 3 }, label: "Oakford", person_id: null, source_id: null, workspace: null, exists: false };
    expect(targetLabel({ kind: "place", id: 3 }, gone, current, true)).toMatchObject({ text: "Oakford", exists: false });
    expect(targetLabel({ kind: "place", id: 3 }, { ...gone, exists: true }, current, true).text).toBe("Place: Oakford");
    expect(targetLabel({ kind: "master_source", id: 8 }, undefined, current, true).text).toBe("Source #8");
    expect(targetLabel(null, undefined, current, false).text).toBe("General task");
  });
});
