// The Tools dialogs against a stand-in back end: what each sends, when it
// can act, and the one-line result it hands the shell.
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import { setPreferences } from "../../../src/prefs/store";
import { buildShellCommands, type ShellActions, type ShellFacts } from "../../../src/shell/shellCommands";
import { TOOL_DIALOGS, ToolDialog, type ToolId } from "../../../src/tools/ToolDialog";

afterEach(() => {
  uninstallFakeBackend();
  vi.restoreAllMocks();
});

// Strict mode runs each effect twice, as the page's own development build does.
function open(tool: ToolId, handlers: Record<string, FakeHandler>) {
  const backend = installFakeBackend({ ui_setting_set: () => null, set_user_preferences: () => null, ...handlers });
  const props = { onClose: vi.fn(), onDone: vi.fn(), onPerson: vi.fn() };
  const view = render(
    <StrictMode>
      <ToolDialog tool={tool} revision={1} {...props} />
    </StrictMode>,
  );
  return { backend, view, ...props };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const check = (name: string) => screen.getByRole("checkbox", { name }) as HTMLInputElement;

const hits = [
  { field: "surname", field_label: "Surname", id: 4, record: "Ann Smyth", person_id: 1, before: "Smyth", after: "Smith" },
  { field: "surname", field_label: "Surname", id: 5, record: "Bob Smyth", person_id: 2, before: "Smyth", after: "Smith" },
  { field: "place", field_label: "Place", id: 9, record: "Smythfield", person_id: null, before: "Smythfield", after: "Smithfield" },
];

describe("Find and Replace", () => {
  it("cannot search without a find text or with every field cleared", () => {
    open("find-replace", {});
    expect(button("Find").disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Find"), { target: { value: "Smyth" } });
    expect(button("Find").disabled).toBe(false);
    for (const name of ["Given names", "Surnames", "Places", "Fact descriptions", "Notes"]) fireEvent.click(check(name));
    expect(check("Source titles").checked).toBe(false);
    expect(button("Find").disabled).toBe(true);
  });

  it("replaces only the rows left chosen, and the preview goes when an input changes", async () => {
    const { backend, onDone, onClose } = open("find-replace", { find_replace_preview: () => hits, find_replace_apply: () => 2 });
    fireEvent.change(screen.getByLabelText("Find"), { target: { value: "Smyth" } });
    fireEvent.change(screen.getByLabelText("Replace with"), { target: { value: "Smith" } });
    fireEvent.click(check("Whole words only"));
    fireEvent.click(button("Find"));
    expect(
      await screen.findByText("3 matches — clear a row to leave it unchanged. Double-click a person's row to go to them."),
    ).toBeTruthy();
    expect(backend.callsOf("find_replace_preview")).toEqual([
      {
        request: {
          find: "Smyth",
          replace: "Smith",
          match_case: false,
          whole_word: true,
          fields: ["given", "surname", "place", "description", "note"],
        },
      },
    ]);
    expect(check("Replace all matches").checked).toBe(true);
    fireEvent.click(check("Replace in Bob Smyth"));
    expect(check("Replace all matches").checked).toBe(false);
    fireEvent.click(button("Replace Selected"));
    await waitFor(() =>
      expect(onDone).toHaveBeenCalledWith("Replaced “Smyth” in 2 records. Undo reverses the whole replacement."),
    );
    expect(backend.callsOf("find_replace_apply")[0]?.only).toEqual([
      { field: "surname", id: 4 },
      { field: "place", id: 9 },
    ]);
    expect(onClose).toHaveBeenCalled();
  });

  it("drops a preview when an input changes, even one still on its way, and goes to a person's row", async () => {
    const late = deferred<unknown>();
    const { backend, onPerson } = open("find-replace", { find_replace_preview: () => late.promise });
    fireEvent.change(screen.getByLabelText("Find"), { target: { value: "Smyth" } });
    fireEvent.click(button("Find"));
    fireEvent.click(check("Match case"));
    late.resolve(hits);
    await waitFor(() => expect(button("Find").disabled).toBe(false));
    expect(screen.queryByRole("listbox", { name: "Matches" })).toBeNull();
    expect(button("Replace All").disabled).toBe(true);

    backend.handle("find_replace_preview", () => hits);
    fireEvent.click(button("Find"));
    const rows = within(await screen.findByRole("listbox", { name: "Matches" })).getAllByRole("option");
    fireEvent.doubleClick(rows[2] as HTMLElement);
    expect(onPerson).not.toHaveBeenCalled();
    fireEvent.doubleClick(rows[1] as HTMLElement);
    expect(onPerson).toHaveBeenCalledWith(2);

    backend.handle("find_replace_preview", () => []);
    fireEvent.click(button("Find"));
    expect(await screen.findByText("No matches for “Smyth”.")).toBeTruthy();
  });
});

describe("Manage Historical Events", () => {
  const events = [
    { id: 1, name: "Great War", start_year: 1914, end_year: 1918, place: "Europe", description: "The war of 1914.", hidden: false },
    { id: 2, name: "Great Fire", start_year: 1666, end_year: null, place: "London", description: "", hidden: true },
  ];

  it("lists the events and hides one from timelines with the rest of it unchanged", async () => {
    const { backend, onDone } = open("historical-events", { list_historical_events: () => events, save_historical_event: () => 1 });
    // The table stands while the list loads; the rows come with the answer.
    await screen.findByRole("row", { name: /Great War/ });
    const table = screen.getByRole("table");
    expect(within(table).getAllByRole("row").map((row) => row.textContent)).toEqual([
      "YearsEventPlaceOn timelines",
      "1914–1918Great WarEuropeShown",
      "1666Great FireLondonHidden",
    ]);
    fireEvent.click(screen.getByRole("row", { name: /Great War/ }));
    expect(screen.getByText("The war of 1914.")).toBeTruthy();
    fireEvent.click(button("Hide from Timelines"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Hiding “Great War” on timelines."));
    expect(backend.callsOf("save_historical_event")).toEqual([
      { id: 1, input: { name: "Great War", start_year: 1914, end_year: 1918, place: "Europe", description: "The war of 1914.", hidden: true } },
    ]);
    fireEvent.click(screen.getByRole("row", { name: /Great Fire/ }));
    expect(button("Show on Timelines")).toBeTruthy();
    expect(screen.getByText("Events appear on a person's timeline when they fall within the person's lifetime.")).toBeTruthy();
  });

  it("saves a new event only with years in order", async () => {
    const { backend, onDone } = open("historical-events", { list_historical_events: () => [], save_historical_event: () => 7 });
    fireEvent.click(button("New…"));
    const editor = screen.getByRole("dialog", { name: "New Historical Event" });
    const field = (label: string) => within(editor).getByLabelText(new RegExp(`^${label}`));
    fireEvent.change(field("Name"), { target: { value: "  Armistice " } });
    fireEvent.change(field("Start year"), { target: { value: "1914" } });
    fireEvent.change(field("End year"), { target: { value: "1913" } });
    expect(within(editor).getByRole("alert").textContent).toBe("The end year must be the same as or after the start year.");
    const ok = within(editor).getByRole("button", { name: "OK" }) as HTMLButtonElement;
    expect(ok.disabled).toBe(true);
    fireEvent.change(field("End year"), { target: { value: "" } });
    fireEvent.click(ok);
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Saved historical event “Armistice”."));
    expect(backend.callsOf("save_historical_event")).toEqual([
      { id: null, input: { name: "Armistice", start_year: 1914, end_year: null, place: "", description: "", hidden: false } },
    ]);
  });
});

describe("the one-step tools", () => {
  it("converts surnames to the chosen case", async () => {
    const { backend, onDone } = open("convert-names", {
      convert_names_preview: ({ case: chosen }) => (chosen === "title" ? [] : [{ name_id: 3, person: "Ann Lee", before: "Lee", after: "LEE" }]),
      convert_names_apply: () => 1,
    });
    expect(await screen.findByText("Every surname already matches.")).toBeTruthy();
    expect(button("Convert").disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "Upper case (SMITH)" }));
    expect(await screen.findByText("1 name will change:")).toBeTruthy();
    fireEvent.click(button("Convert"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Converted 1 surname."));
    expect(backend.callsOf("convert_names_apply")).toEqual([{ case: "upper" }]);
  });

  it("sorts at once without asking when the confirmation is off", async () => {
    installFakeBackend({ set_user_preferences: () => null, ui_setting_set: () => null });
    await setPreferences({ "warnings.sortChildren": false });
    const families = [{ relationship_id: 1, parents: "", before: ["Cid", "Dan"], after: ["Dan", "Cid"] }];
    const { backend, onDone, onClose } = open("sort-children", { sort_children_preview: () => families, sort_children_apply: () => 1 });
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Sorted the children of 1 family by birth."));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect([backend.callsOf("sort_children_apply"), onDone.mock.calls.length]).toEqual([[{}], 1]);
  });

  it("asks to sort when the confirmation is on, and shows unknown parents", async () => {
    const families = [{ relationship_id: 1, parents: "", before: ["Cid", "Dan"], after: ["Dan", "Cid"] }];
    const { backend } = open("sort-children", { sort_children_preview: () => families, sort_children_apply: () => 1 });
    expect(await screen.findByText(/^1 family will be reordered\./)).toBeTruthy();
    expect(screen.getByRole("option").textContent).toBe("(unknown parents)Cid, DanDan, Cid");
    expect(backend.callsOf("sort_children_apply")).toEqual([]);
  });

  it("compacts the file and then offers to close", async () => {
    const { onDone } = open("compact-file", { compact_file: () => ({ bytes_before: 3 * 1024 * 1024, bytes_after: 500, integrity: "ok" }) });
    expect(button("Cancel")).toBeTruthy();
    fireEvent.click(button("Compact"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Compacted the tree: 3.0 MB → 1 KB."));
    expect(screen.getByRole("status").textContent).toBe("3.0 MB → 1 KB");
    expect(button("Close")).toBeTruthy();
  });

  it("keeps the user information as JSON in the tree's setting", async () => {
    const { backend, onDone } = open("user-information", { ui_setting_get: () => '{"name":"Ada","email":7}' });
    await waitFor(() => expect((screen.getByLabelText("Name") as HTMLInputElement).value).toBe("Ada"));
    fireEvent.change(screen.getByLabelText("Phone"), { target: { value: "555 0100" } });
    fireEvent.click(button("OK"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Saved your user information."));
    expect(backend.callsOf("ui_setting_set")).toEqual([
      { name: "user.info", value: '{"name":"Ada","address":"","phone":"555 0100","email":""}' },
    ]);
  });

  it("keeps what is typed while the stored user information is read, and fills the other fields from it", async () => {
    const answer = deferred<string>();
    const { backend, onDone } = open("user-information", { ui_setting_get: () => answer.promise });
    const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
    expect(document.activeElement).toBe(field("Name"));
    fireEvent.change(field("Name"), { target: { value: "Bea Typed" } });
    // Saving now would write blanks over the stored address, phone and email.
    expect(button("OK").disabled).toBe(true);
    answer.resolve('{"name":"Ada","address":"1 High Street","phone":"555 0100","email":"ada@example.org"}');
    await waitFor(() => expect(field("Email").value).toBe("ada@example.org"));
    expect([field("Name").value, field("Address").value, field("Phone").value]).toEqual(["Bea Typed", "1 High Street", "555 0100"]);
    fireEvent.click(button("OK"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Saved your user information."));
    expect(backend.callsOf("ui_setting_set")).toEqual([
      { name: "user.info", value: '{"name":"Bea Typed","address":"1 High Street","phone":"555 0100","email":"ada@example.org"}' },
    ]);
  });

  it("asks before switching reference numbers off and saves nothing when refused", async () => {
    const stored = {
      individual: { enabled: true, format: "prefix", affix: "P" },
      relationship: { enabled: false, format: "number", affix: "" },
    };
    const { backend, onDone } = open("references", { reference_options: () => stored, set_reference_options: () => null });
    expect(await screen.findByText("Example: P1, P2…")).toBeTruthy();
    expect(screen.getByText("No automatic relationship numbers")).toBeTruthy();
    const [individual] = screen.getAllByRole("checkbox", { name: "Use reference numbers" });
    fireEvent.click(individual as HTMLElement);
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    fireEvent.click(button("OK"));
    expect(confirm).toHaveBeenCalledWith(
      "Turning off automatic numbering removes the automatic Person IDs from every record. Manual IDs are kept. Continue?",
    );
    expect(backend.callsOf("set_reference_options")).toEqual([]);
    fireEvent.click(button("OK"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Saved the reference number options."));
    expect(backend.callsOf("set_reference_options")).toEqual([
      { options: { ...stored, individual: { enabled: false, format: "prefix", affix: "P" } } },
    ]);
  });
});

describe("Spell Check", () => {
  const note = "Teh ship sailed; teh crew and Teh captain.";
  const hit = (start: number, word: string, id = 7) => ({
    field: "note",
    id,
    text: note,
    start,
    end: start + word.length,
    word,
    found_in: "a note of Ann Lee",
    person_id: 1,
  });
  const found = [hit(0, "Teh"), hit(17, "teh"), hit(30, "Teh"), { ...hit(0, "Lee"), field: "fact_description", id: 3, text: "Lee" }];
  const spelling = (more: Record<string, FakeHandler> = {}) => ({
    spell_languages: () => ({ available: true, languages: ["en_US", "de-DE"], current: "en_US" }),
    spell_check_scan: () => found,
    spell_suggestions: (args: Record<string, unknown>) => (args.start === 0 && (args.text as string).startsWith("Teh") ? ["The", "Tea"] : []),
    ...more,
  });
  const begin = async () => {
    await waitFor(() => expect(button("Begin Checking…").disabled).toBe(false));
    fireEvent.click(button("Begin Checking…"));
    await screen.findByText("a note of Ann Lee");
  };
  const context = () => screen.getByRole("group", { name: "Suspected misspelling in context" });
  const replaceWith = () => screen.getByLabelText("Replace with") as HTMLInputElement;

  it("changes a word, moves the later words of the same text, and reports the corrections on closing", async () => {
    const changed = "The ship sailed; teh crew and Teh captain.";
    const { backend, onDone, onClose } = open("spell-check", spelling({ spell_check_change: () => changed }));
    await begin();
    expect(backend.callsOf("spell_check_scan")).toEqual([{ areas: ["facts", "notes", "media", "tasks", "sources"], language: "en_US" }]);
    expect(within(context()).getByText("Teh").tagName).toBe("MARK");
    await waitFor(() => expect(replaceWith().value).toBe("The"));
    fireEvent.submit(replaceWith());
    await waitFor(() => expect(within(context()).getByText("teh").tagName).toBe("MARK"));
    expect(backend.callsOf("spell_check_change")).toEqual([{ field: "note", id: 7, start: 0, end: 3, word: "Teh", replacement: "The" }]);
    expect(context().textContent).toBe(changed);
    // The word kept as it is only moves on.
    fireEvent.change(replaceWith(), { target: { value: "teh" } });
    fireEvent.click(button("Change"));
    await waitFor(() => expect(backend.callsOf("spell_suggestions").at(-1)).toMatchObject({ start: 30, end: 33 }));
    expect(backend.callsOf("spell_check_change")).toHaveLength(1);
    fireEvent.click(button("Find Next"));
    await waitFor(() => expect(context().textContent).toBe("Lee"));
    fireEvent.click(button("Close"));
    expect(onDone).toHaveBeenCalledWith("Corrected 1 spelling.");
    expect(onClose).toHaveBeenCalled();
  });

  it("keeps what the user typed when the suggestions arrive after it", async () => {
    let answer: (words: string[]) => void = () => undefined;
    const late = new Promise<string[]>((resolve) => (answer = resolve));
    open("spell-check", spelling({ spell_suggestions: () => late }));
    await begin();
    // The field takes the word on show once the dialog has asked for its
    // suggestions; the user types after that.
    await waitFor(() => expect(replaceWith().value).toBe("Teh"));
    fireEvent.change(replaceWith(), { target: { value: "Thee" } });
    answer(["The", "Tea"]);
    await screen.findByRole("option", { name: "The" });
    expect(replaceWith().value).toBe("Thee");
  });

  it("ignores a word for this dialog only, and learns another into the dictionary", async () => {
    const { backend, onDone } = open("spell-check", spelling({ spell_learn: () => null }));
    await begin();
    // Ignoring "Teh" drops its later occurrence too, but not "teh".
    fireEvent.click(button("Ignore"));
    await waitFor(() => expect(within(context()).getByText("teh").tagName).toBe("MARK"));
    fireEvent.click(button("Find Next"));
    await waitFor(() => expect(context().textContent).toBe("Lee"));
    expect(backend.callsOf("spell_learn")).toEqual([]);
    fireEvent.click(button("Learn"));
    await screen.findByRole("alertdialog", { name: "Spell check complete." });
    expect(backend.callsOf("spell_learn")).toEqual([{ word: "Lee", language: "en_US" }]);
    fireEvent.click(button("OK"));
    expect(onDone).not.toHaveBeenCalled();
  });

  it("keeps the word on show when learning fails, with the back end's text", async () => {
    open("spell-check", spelling({ spell_learn: () => Promise.reject("The dictionary is read-only.") }));
    await begin();
    fireEvent.click(button("Learn"));
    expect((await screen.findByRole("alert")).textContent).toContain("The dictionary is read-only.");
    expect(within(context()).getByText("Teh").tagName).toBe("MARK");
  });

  it("cannot begin without a checker or without an area", async () => {
    open("spell-check", { spell_languages: () => ({ available: false, languages: [], current: null }) });
    await screen.findByText(/Global Spell Check uses the system spell checker/);
    expect(button("Begin Checking…").disabled).toBe(true);
    uninstallFakeBackend();
    cleanup();
    open("spell-check", spelling());
    await waitFor(() => expect(button("Begin Checking…").disabled).toBe(false));
    for (const name of ["Fact descriptions", "Notes", "Media", "Tasks", "Sources"]) fireEvent.click(check(name));
    expect(button("Begin Checking…").disabled).toBe(true);
    expect(screen.getByRole("option", { name: "American English" })).toBeTruthy();
  });
});

describe("the Tools menu", () => {
  const facts: ShellFacts = {
    busy: false,
    hasTree: true,
    privatized: false,
    backendAvailable: true,
    interfaceKind: "modern",
    selectedPerson: null,
    coupleOnShow: null,
    depths: { undo: 0, redo: 0 },
    canGoBack: false,
    canGoForward: false,
  };
  const enabledTools = (changes: Partial<ShellFacts>, tool = vi.fn()) => {
    const commands = buildShellCommands({ ...facts, ...changes }, { tool } as unknown as ShellActions);
    return Object.keys(TOOL_DIALOGS).filter((id) => commands[id] && !commands[id].disabled);
  };

  it("opens each tool by its id, and only Find and Replace on a privatized tree", () => {
    const tool = vi.fn();
    expect(enabledTools({}, tool)).toEqual(Object.keys(TOOL_DIALOGS));
    buildShellCommands(facts, { tool } as unknown as ShellActions)["sort-children"]?.run();
    expect(tool).toHaveBeenCalledWith("sort-children");
    expect(enabledTools({ privatized: true })).toEqual(["find-replace"]);
    expect([enabledTools({ hasTree: false }), enabledTools({ busy: true })]).toEqual([[], []]);
  });

  it("offers Edit Relationship only for a person with a couple to edit", () => {
    const recordDialog = vi.fn();
    const editRelationship = (changes: Partial<ShellFacts>) =>
      buildShellCommands({ ...facts, ...changes }, { recordDialog } as unknown as ShellActions)["edit-relationship"]?.disabled;
    expect(editRelationship({ selectedPerson: 4, coupleOnShow: null })).toBe(true);
    expect(editRelationship({ selectedPerson: 4, coupleOnShow: 21 })).toBe(false);
    expect(editRelationship({ selectedPerson: 4, coupleOnShow: 21, privatized: true })).toBe(true);
  });

  it("offers Resolve All Place Names as a tool, and no problem checker on a privatized tree", () => {
    const tool = vi.fn();
    const problemChecker = vi.fn();
    const commands = buildShellCommands(facts, { tool, problemChecker } as unknown as ShellActions);
    expect(commands["resolve-places"]?.disabled).toBe(false);
    commands["resolve-places"]?.run();
    expect(tool).toHaveBeenCalledWith("resolve-places");
    expect(commands["problem-checker"]?.disabled).toBe(false);
    expect(buildShellCommands({ ...facts, privatized: true }, { tool, problemChecker } as unknown as ShellActions)["problem-checker"]?.disabled).toBe(true);
  });
});
