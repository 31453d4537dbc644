// The source and repository editors against the fake back end: the web
// links and tasks folded under a saved record with their counts, and a
// repository that cannot be deleted while a source uses it (or before its
// sources are known).
import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { disclosureLabel } from "../../../src/citations/AttachmentsDisclosure";
import { RepositoryEditorDialog } from "../../../src/citations/RepositoryEditorDialog";
import { SourceEditorDialog } from "../../../src/citations/SourceEditorDialog";

afterEach(() => uninstallFakeBackend());

const census = { id: 5, title: "Census 1851", author: null, publisher_name: null, publisher_location: null, publish_date: null, repository_id: 2, call_number: null, comments: null };
const archive = { id: 2, name: "County Archive", contact: null, address: null, phone: null, email: null };

describe("the web links and tasks of a saved source or repository", () => {
  it.each([
    [false, { links: 0, openTasks: 0 }, "▸ Web links and tasks"],
    [true, { links: 1, openTasks: 0 }, "▾ Web links and tasks (1 web link)"],
    [false, { links: 2, openTasks: 3 }, "▸ Web links and tasks (2 web links, 3 open tasks)"],
  ])("reads, open %s with %j, %j", (open, counts, label) => {
    expect(disclosureLabel(open, counts)).toBe(label);
  });

  it("folds them under the source editor and opens the panels of that source", async () => {
    const fake = installFakeBackend({
      list_source_templates: () => [],
      list_repositories: () => [archive],
      get_source_template: () => ({ template_id: null, field_values: {}, conflicts: [], legacy: [] }),
      source_citations: () => [],
      get_record_note: () => null,
      list_web_links: () => [{ id: 1, target: { kind: "master_source", id: 5 }, title: "Catalogue", url: "https://example.org/cat" }],
      list_tasks: () => [{ id: 3, text: "Order the film", complete: false, priority: 1, due_date: null }],
    });
    render(<SourceEditorDialog source={census} revision={0} onClose={() => {}} onSaved={() => {}} />);
    const toggle = await screen.findByRole("button", { name: "▸ Web links and tasks (1 web link, 1 open task)" });
    expect(fake.callsOf("list_web_links")).toContainEqual({ target: { kind: "master_source", id: 5 } });
    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    expect(screen.getByText("Web links and tasks are saved as you change them; undo with Ctrl+Z.")).toBeTruthy();
    expect(screen.getByRole("tablist", { name: "Source web links and tasks" })).toBeTruthy();
  });

  it("offers none for a source not saved yet", async () => {
    installFakeBackend({ list_source_templates: () => [], list_repositories: () => [] });
    render(<SourceEditorDialog source={null} revision={0} onClose={() => {}} onSaved={() => {}} />);
    await screen.findByRole("dialog", { name: "Add Source" });
    expect(screen.queryByRole("button", { name: /Web links and tasks/ })).toBeNull();
  });
});

describe("the sources a repository lists", () => {
  it("open from inside the source editor: another source in an editor of its own, this one by going back to it", async () => {
    const register = { ...census, id: 4, title: "Parish register" };
    installFakeBackend({
      list_source_templates: () => [],
      list_repositories: () => [archive],
      list_master_sources: () => [register, census],
      get_source_template: () => ({ template_id: null, field_values: {}, conflicts: [], legacy: [] }),
      source_citations: () => [],
      get_record_note: () => null,
      list_web_links: () => [],
      list_tasks: () => [],
    });
    render(<SourceEditorDialog source={census} revision={0} onClose={() => {}} onSaved={() => {}} />);
    const editRepository = await screen.findByRole("button", { name: "Edit…" });
    await waitFor(() => expect(editRepository).toHaveProperty("disabled", false));
    fireEvent.click(editRepository);
    fireEvent.click(await screen.findByRole("button", { name: "Parish register" }));
    const other = await screen.findAllByRole("dialog", { name: "Edit Source" });
    expect(other).toHaveLength(2);
    await waitFor(() => expect(within(other[1]!).getByLabelText("Title")).toHaveProperty("value", "Parish register"));
    fireEvent.click(within(other[1]!).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.getAllByRole("dialog", { name: "Edit Source" })).toHaveLength(1));
    fireEvent.click(screen.getByRole("button", { name: "Census 1851" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Edit Repository" })).toBeNull());
    expect(screen.getAllByRole("dialog", { name: "Edit Source" })).toHaveLength(1);
  });
});

describe("deleting a repository", () => {
  it("waits for the sources it holds and refuses while one uses it", async () => {
    const sources = deferred<unknown>();
    installFakeBackend({ list_master_sources: () => sources.promise, get_record_note: () => null, list_web_links: () => [], list_tasks: () => [] });
    render(<RepositoryEditorDialog repository={archive} revision={0} onClose={() => {}} onSaved={() => {}} onOpenSource={() => {}} />);
    const remove = await screen.findByTitle("A repository can be deleted once no source uses it");
    expect(remove).toHaveProperty("disabled", true);
    sources.resolve([census]);
    await screen.findByText(/Used by 1 source\(s\)/);
    expect(remove).toHaveProperty("disabled", true);
  });

  it("allows it once no source uses it", async () => {
    installFakeBackend({ list_master_sources: () => [{ ...census, repository_id: null }], get_record_note: () => null, list_web_links: () => [], list_tasks: () => [] });
    render(<RepositoryEditorDialog repository={archive} revision={0} onClose={() => {}} onSaved={() => {}} onOpenSource={() => {}} />);
    const remove = await screen.findByTitle("A repository can be deleted once no source uses it");
    await waitFor(() => expect(remove).toHaveProperty("disabled", false));
  });
});

describe("the note of a saved repository", () => {
  it("keeps what is typed before the stored note is read, and saves it", async () => {
    const note = deferred<unknown>();
    const fake = installFakeBackend({
      list_master_sources: () => [],
      get_record_note: () => note.promise,
      list_web_links: () => [],
      list_tasks: () => [],
      save_repository: () => 2,
      set_record_note: () => null,
    });
    render(<RepositoryEditorDialog repository={archive} revision={0} onClose={() => {}} onSaved={() => {}} onOpenSource={() => {}} />);
    const field = await screen.findByLabelText("Notes");
    fireEvent.change(field, { target: { value: "Opened on Tuesdays" } });
    note.resolve({ text: "Stored note", private: true });
    await waitFor(() => expect(fake.callsOf("get_record_note")).toHaveLength(1));
    await new Promise((settle) => setTimeout(settle, 0));
    expect(field).toHaveProperty("value", "Opened on Tuesdays");
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(fake.callsOf("set_record_note")).toEqual([{ kind: "repository", id: 2, text: "Opened on Tuesdays", private: true }]));
  });
});
